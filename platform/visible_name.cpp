/*
 * Joins the pieces from ForEachVisiblePiece into one string.
 */
#include "platform/visible_name.h"

namespace btndim {

std::string VisibleName(std::string_view name) {
  std::string shown;
  // Enough room: a '?' replaces one or two bytes.
  shown.reserve(name.size());
  ForEachVisiblePiece(name, [&shown](std::string_view piece) { shown += piece; });
  return shown;
}

}  // namespace btndim
