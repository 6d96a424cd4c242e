#ifndef BTNDIM_TEXT_WILDCARD_MATCH_H_
#define BTNDIM_TEXT_WILDCARD_MATCH_H_

#include <string_view>

namespace btndim {

// True if `name` matches `pattern`, where '*' stands for any run of bytes (the empty one and a
// leading dot included) and '?' for any one byte. ASCII letters match regardless of case; every
// other byte matches only itself, so every operating system agrees on what matches.
[[nodiscard]] bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace btndim

#endif  // BTNDIM_TEXT_WILDCARD_MATCH_H_
