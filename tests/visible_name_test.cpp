#include "platform/visible_name.h"

#include <gtest/gtest.h>

#include <string>

namespace btndim {
namespace {

TEST(VisibleNameTest, ShowsControlBytesAsQuestionMarks) {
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
      // From 0x80 up everything stays, so UTF-8 names read as they are.
      {"\xC3\xB1"
       "and\xC3\xBA.tga",
       "\xC3\xB1"
       "and\xC3\xBA.tga"},
      {"\x80\x9B\xFF", "\x80\x9B\xFF"},
  };
  for (const Case& c : kCases) EXPECT_EQ(VisibleName(c.name), c.shown);
}

}  // namespace
}  // namespace btndim
