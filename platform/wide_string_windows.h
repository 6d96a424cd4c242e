#ifndef BTNDIM_PLATFORM_WIDE_STRING_WINDOWS_H_
#define BTNDIM_PLATFORM_WIDE_STRING_WINDOWS_H_

#include <string>
#include <string_view>

namespace btndim {

// Names and text are UTF-8 inside btndim and UTF-16 in the wide Windows API; these convert at
// that boundary, so names outside the ANSI code page work. Invalid sequences become U+FFFD.
[[nodiscard]] std::wstring WideFromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8FromWide(std::wstring_view text);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_WIDE_STRING_WINDOWS_H_
