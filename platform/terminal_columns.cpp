#include "platform/terminal_columns.h"

#include <algorithm>
#include <iterator>

#include "platform/utf8_decode.h"

namespace btndim {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// kZeroWidth and kWide, ranges in order, made from the Unicode data by tools/make_width_tables.
#include "platform/terminal_width_tables.inc"

template <std::size_t N>
bool In(const CodePointRange (&ranges)[N], char32_t c) {
  const CodePointRange* found =
      std::lower_bound(std::begin(ranges), std::end(ranges), c,
                       [](const CodePointRange& r, char32_t value) { return r.last < value; });
  return found != std::end(ranges) && found->first <= c;
}

}  // namespace

std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    // ASCII, most names: a column each, without decoding or searching.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++columns;
      ++at;
      continue;
    }
    const Utf8Step step = DecodeUtf8(text, at);
    // A byte that is not well-formed UTF-8 is shown as '?': one column.
    if (step.valid && In(kWide, step.character)) {
      columns += 2;
    } else if (!step.valid || !In(kZeroWidth, step.character)) {
      columns += 1;
    }
    at += step.length;
  }
  return columns;
}

}  // namespace btndim
