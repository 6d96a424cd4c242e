#include "tests/support/visible_name.h"

#include <cstddef>

#include "text/visible_name.h"

namespace btndim::testing {

std::string VisibleName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  ForEachVisiblePiece(name, [&shown](std::string_view piece, std::size_t) { shown += piece; });
  return shown;
}

}  // namespace btndim::testing
