#ifndef BTNDIM_PLATFORM_VISIBLE_NAME_H_
#define BTNDIM_PLATFORM_VISIBLE_NAME_H_

#include <string>
#include <string_view>

namespace btndim {

// `name` as it may be written to the console: each control character (U+0000 to U+001F, U+007F,
// and the C1 controls U+0080 to U+009F that some terminals obey) becomes '?', and so does each
// byte that is not part of well-formed UTF-8, so a file name can't drive the terminal. Every
// other UTF-8 character stays, so names in any script read as they are; ASCII names come out
// byte for byte.
[[nodiscard]] std::string VisibleName(std::string_view name);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_VISIBLE_NAME_H_
