#include "text/wildcard_match.h"

#include <gtest/gtest.h>

namespace btndim {
namespace {

TEST(WildcardMatchTest, MatchesLikeTheDirectorySearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  constexpr Case kCases[] = {
      {"*.tga", "icon.tga", true},
      {"*.tga", "ICON.TGA", true},
      {"*.tga", "Icon.TgA", true},
      {"*.tga", ".tga", true},  // a star takes the empty run, and a leading dot
      {"*.tga", ".hidden.tga", true},
      {"*.tga", "a.b.tga", true},
      {"*.tga", "x.tga.tga", true},
      {"*.tga", "icon.tgax", false},
      {"*.tga", "icon.tg", false},
      {"*.tga", "icontga", false},
      {"*.tga", "icon.tga ", false},
      {"*.tga", "", false},
      {"*.TGA", "icon.tga", true},
      {"?.tga", "a.tga", true},
      {"?.tga", "ab.tga", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"**", "", true},
      {"", "", true},
      {"", "a", false},
      // Only ASCII letters fold: UTF-8 bytes must match exactly.
      {"\xC3\xA9*", "\xC3\xA9.tga", true},
      {"\xC3\x89*", "\xC3\xA9.tga", false},
      // Bytes that differ from a letter by 0x20 but are not letters don't fold.
      {"@", "`", false},
      {"[", "{", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
        << "pattern '" << c.pattern << "' name '" << c.name << "'";
  }
}

TEST(WildcardMatchTest, ManyStarsStayFast) {
  // Backtracking over every star would take exponential time here.
  const std::string name(2000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
}  // namespace btndim
