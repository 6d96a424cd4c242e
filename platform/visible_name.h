#ifndef BTNDIM_PLATFORM_VISIBLE_NAME_H_
#define BTNDIM_PLATFORM_VISIBLE_NAME_H_

#include <string>
#include <string_view>

namespace btndim {

// `name` as it may be written to the console: each control byte (0x00 to 0x1F and 0x7F) becomes
// '?', so a file name can't drive the terminal. Bytes from 0x80 up stay, so UTF-8 names stay
// readable. The result has as many bytes as `name`.
[[nodiscard]] std::string VisibleName(std::string_view name);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_VISIBLE_NAME_H_
