#include "text/display_columns.h"

#include <algorithm>
#include <iterator>

#include "text/utf8_decode.h"

namespace btndim {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// kZeroWidth and kWide, ranges in order, made from the Unicode data by tools/make_width_tables.
#include "text/column_tables.inc"

template <std::size_t N>
bool In(const CodePointRange (&ranges)[N], char32_t c) {
  const CodePointRange* found =
      std::lower_bound(std::begin(ranges), std::end(ranges), c,
                       [](const CodePointRange& r, char32_t value) { return r.last < value; });
  return found != std::end(ranges) && found->first <= c;
}

}  // namespace

std::size_t CharacterColumns(char32_t c) {
  // ASCII, most names: a column each, without searching.
  if (c < 0x80) return 1;
  if (In(kWide, c)) return 2;
  return In(kZeroWidth, c) ? 0 : 1;
}

}  // namespace btndim
