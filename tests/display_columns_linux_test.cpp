// The columns btndim gives every code point, against the C library's wcwidth in C.UTF-8: an
// implementation of the same rules over the Unicode data that is not ours. Only the code points
// that the C library knows are compared: those of a later Unicode version than its own it calls
// unprintable. With Debian 12's data (Unicode 15.0.0) and C library (glibc 2.36) none differ.

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "tests/support/visible_name.h"

namespace btndim {
namespace {

using testing::DisplayColumns;

std::string Utf8(char32_t c) {
  std::string text;
  if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (c & 0x3F));
  return text;
}

TEST(DisplayColumnsLinuxTest, EveryCodePointTakesTheColumnsTheCLibrarySays) {
  const char* const previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous == nullptr ? "C" : previous;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  int compared = 0;
  int differ = 0;
  for (char32_t c = 0xA0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no characters
    const int expected = ::wcwidth(static_cast<wchar_t>(c));
    if (expected < 0) continue;  // not printable for the C library: unassigned, say
    ++compared;
    const std::size_t columns = DisplayColumns(Utf8(c));
    if (columns == static_cast<std::size_t>(expected)) continue;
    if (++differ <= 40) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c) << ": " << columns
                    << " columns, wcwidth " << expected;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(differ, 0) << "of " << compared << " printable code points";
}

}  // namespace
}  // namespace btndim
