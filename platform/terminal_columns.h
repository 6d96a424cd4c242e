#ifndef BTNDIM_PLATFORM_TERMINAL_COLUMNS_H_
#define BTNDIM_PLATFORM_TERMINAL_COLUMNS_H_

#include <cstddef>
#include <string_view>

namespace btndim {

// How many columns a terminal takes to draw the UTF-8 `text`, as made by VisibleName, by the
// Unicode data as the C library's wcwidth reads it: East Asian wide and full-width characters
// take 2; nonspacing and enclosing marks, format characters but the soft hyphen, and the Hangul
// medial vowels and final consonants take 0; every other character 1, and so does a byte that
// is not well-formed UTF-8.
[[nodiscard]] std::size_t TerminalColumns(std::string_view text);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_TERMINAL_COLUMNS_H_
