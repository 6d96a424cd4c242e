// The pieces Windows writes its console text in: each at most 1,024 bytes, cut between two
// characters, never inside one, wherever a character of two, three or four bytes falls.

#include <gtest/gtest.h>

#include <string>

#include "text/utf8_pieces.h"

namespace btndim {
namespace {

TEST(Utf8PiecesTest, APieceEndsBetweenTwoCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t piece;
  };
  const std::string smile = "\xF0\x9F\x99\x82";  // U+1F642, four bytes
  const Case kCases[] = {
      {"short text, whole", "icon.tga", 8},
      {"exactly the most", std::string(1024, 'a'), 1024},
      {"ASCII, cut anywhere", std::string(2000, 'a'), 1024},
      {"a two-byte character across the cut", std::string(1023, 'a') + "\xC3\xA9" + "b", 1023},
      {"a two-byte character just before it", std::string(1022, 'a') + "\xC3\xA9" + "b", 1024},
      {"a three-byte character across the cut", std::string(1022, 'a') + "\xE6\x97\xA5" + "b",
       1022},
      {"a four-byte character across the cut", std::string(1021, 'a') + smile + "b", 1021},
      {"a four-byte character, its last byte past the cut", std::string(1023, 'a') + smile, 1023},
      {"no UTF-8 there: cut anywhere", std::string(1020, 'a') + std::string(10, '\x80'), 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8PieceSize(c.text, 1024), c.piece);
  }
}

}  // namespace
}  // namespace btndim
