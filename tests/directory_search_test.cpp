/*
 * Runs directory searches to their end in temporary folders and compares the names found with
 * those expected. The pattern has no path, so each test first makes its folder the working
 * directory.
 */
#include "platform/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using testing::ScopedChdir;
using testing::TempDir;
using testing::WriteFile;

std::multiset<std::string> AllMatches(const char* pattern) {
  // A multiset keeps repeats, so an entry yielded twice fails the comparison, whatever order the
  // search uses.
  std::multiset<std::string> names;
  std::optional<DirectorySearch> search = DirectorySearch::Start(pattern);
  EXPECT_TRUE(search.has_value());
  if (!search) return names;
  while (std::optional<std::string> name = search->Next()) names.insert(*name);
  EXPECT_FALSE(search->Next().has_value()) << "a finished search started again";
  return names;
}

TEST(DirectorySearchTest, YieldsEveryMatchingEntryOnceIgnoringCase) {
  const TempDir dir;
  // In ".tga" the star matches nothing; "x.tgax" has a character too many and "tga" lacks the dot.
  for (const char* name : {"a.tga", "B.TGA", "c.TgA", ".tga", "notes.txt", "x.tgax", "tga"}) {
    WriteFile(dir / name, {});
  }
  std::filesystem::create_directory(dir / "folder.tga");

  const ScopedChdir in_dir(dir.path());
  EXPECT_EQ(AllMatches("*.tga"),
            (std::multiset<std::string>{".tga", "B.TGA", "a.tga", "c.TgA", "folder.tga"}));
}

TEST(DirectorySearchTest, EmptyFolderYieldsNothing) {
  const TempDir dir;
  const ScopedChdir in_dir(dir.path());
  // Start must return a search even when nothing matches.
  EXPECT_TRUE(AllMatches("*.tga").empty());
}

}  // namespace
}  // namespace btndim
