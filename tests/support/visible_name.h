#ifndef BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_
#define BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace btndim::testing {

// The visible form of `name` (see ForEachVisiblePiece) as a string: what its line shows.
[[nodiscard]] std::string VisibleName(std::string_view name);

// The columns of the UTF-8 `text`, character by character; a byte that is not well-formed UTF-8
// takes 1, as the '?' it is shown as does.
[[nodiscard]] std::size_t DisplayColumns(std::string_view text);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_
