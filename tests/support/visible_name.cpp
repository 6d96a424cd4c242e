/*
 * Joins the pieces of a name's visible form into one string, and adds up a text's terminal columns
 * by decoding it one step at a time.
 */
#include "tests/support/visible_name.h"

#include <cstddef>

#include "text/display_columns.h"
#include "text/utf8_decode.h"
#include "text/visible_name.h"

namespace btndim::testing {

std::string VisibleName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  ForEachVisiblePiece(name, [&shown](std::string_view piece, std::size_t) { shown += piece; });
  return shown;
}

std::size_t DisplayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = DecodeUtf8(text, at);
    columns += step.valid ? CharacterColumns(step.character) : 1;
    // The loop ends only if each step is longer than 0, malformed bytes included.
    at += step.length;
  }
  return columns;
}

}  // namespace btndim::testing
