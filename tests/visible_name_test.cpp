// A name as its line shows it (the walker the lines are written by), and its columns.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/visible_name.h"

namespace btndim {
namespace {

using testing::DisplayColumns;
using testing::VisibleName;

TEST(VisibleNameTest, ShowsControlsAndBrokenUtf8AsQuestionMarks) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case kCases[] = {
      {"icon.tga", "icon.tga"},
      {"\x1B[31mred.tga", "?[31mred.tga"},
      {"tab\there\nnew\rline.tga", "tab?here?new?line.tga"},
      {std::string("nul\0x", 5), "nul?x"},
      {"\x01\x1F\x20\x7E\x7F", "?? ~?"},
      // UTF-8 names read as they are.
      {"\xC3\xB1"
       "and\xC3\xBA.tga",
       "\xC3\xB1"
       "and\xC3\xBA.tga"},
      {"\xE5\x9B\xBE\xE6\xA0\x87.tga", "\xE5\x9B\xBE\xE6\xA0\x87.tga"},
      // C1 controls (U+0085, U+009B: CSI on some terminals) are controls too, one '?' each.
      {"a\xC2\x85"
       "b\xC2\x9B"
       "c",
       "a?b?c"},
      // Bytes that are not well-formed UTF-8: stray continuation bytes, a cut sequence, an
      // overlong slash, a surrogate, beyond U+10FFFF; one '?' per byte.
      {"\x80\x9B\xFF", "???"},
      {"cut\xE5\x9B", "cut??"},
      {"\xC0\xAF", "??"},
      {"ov\xE0\x81\x81.tga", "ov???.tga"},  // an overlong 'A' in three bytes
      {"\xF0\x80\x80\x80", "????"},         // an overlong NUL in four bytes
      {"\xED\xBF\xBF", "???"},              // the last low surrogate
      {"\xED\xA0\x80", "???"},
      {"\xF4\x90\x80\x80", "????"},
      {"latin1 \xF1.tga", "latin1 ?.tga"},
      // A lead byte followed by another lead byte, which is no continuation though its high bit is
      // set: the second starts a character of its own. Taken for a continuation, E2 C2 9B would
      // pass as one character, and C2 9B is the CSI that would then make "[31m" turn text red.
      {"\xE2\xC2\x9B[31m", "??[31m"},
      {"\xC3\xC3\xB1", "?\xC3\xB1"},
      {"\xF0\x9F\xE2\x82\xAC", "??\xE2\x82\xAC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisibleName(c.name), c.shown);
  }
}

TEST(DisplayColumnsTest, CountsWhatTheTerminalDraws) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
  };
  const Case kCases[] = {
      {"ASCII", "icon.tga", 8},
      {"Cyrillic, 2 bytes a letter", "\xD1\x89\xD0\xB8\xD1\x82.tga", 7},  // щит.tga
      {"accents",
       "\xC3\xB1"
       "and\xC3\xBA.tga",
       9},  // ñandú.tga
      {"CJK, 2 columns a character", "\xE7\x9B\xBE\xE7\x89\x8C\xE5\x9B\xBE\xE6\xA0\x87.tga",
       12},                                                   // 盾牌图标.tga
      {"Hangul", "\xED\x95\x9C", 2},                          // 한
      {"full-width letter", "\xEF\xBC\xA1", 2},               // Ａ
      {"a combining accent takes none", "e\xCC\x81.tga", 5},  // é as e + U+0301
      {"zero-width joiner",
       "a\xE2\x80\x8D"
       "b",
       2},
      {"CJK outside the basic plane", "\xF0\xA0\x80\x80", 2},  // U+20000
      {"a question mark for a broken byte", "?", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DisplayColumns(c.text), c.columns);
  }
}

}  // namespace
}  // namespace btndim
