#ifndef BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_
#define BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_

#include <string>
#include <string_view>

namespace btndim::testing {

// The visible form of `name` (see ForEachVisiblePiece) as a string: what its line shows.
[[nodiscard]] std::string VisibleName(std::string_view name);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_VISIBLE_NAME_H_
