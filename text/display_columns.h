#ifndef BTNDIM_TEXT_DISPLAY_COLUMNS_H_
#define BTNDIM_TEXT_DISPLAY_COLUMNS_H_

#include <cstddef>
#include <string_view>

namespace btndim {

// How many columns a terminal takes to draw the character `c`, by the Unicode data as the C
// library's wcwidth reads it: East Asian wide and full-width characters take 2; nonspacing and
// enclosing marks, format characters but the soft hyphen, and the Hangul medial vowels and final
// consonants take 0; every other character 1.
[[nodiscard]] std::size_t CharacterColumns(char32_t c);

}  // namespace btndim

#endif  // BTNDIM_TEXT_DISPLAY_COLUMNS_H_
