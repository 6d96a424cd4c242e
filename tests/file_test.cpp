/*
 * Checks reading through InputFile and writing through OutputFile on plain files and folders, each
 * test in a temporary folder of its own. An input is opened, which yields nothing on refusal, and
 * then read in pieces until a read returns 0. An output is created, written and committed in that
 * order; its name appears only with the commit, and one destroyed without it leaves nothing
 * behind. The tests therefore let the OutputFile go out of scope before they compare the folder's
 * whole content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Files = std::vector<std::pair<std::string, Bytes>>;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteFile;

TEST(InputFileTest, OpensOnlyRegularFiles) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1, 2, 3});
  // The name ends like an icon's, so only the file type can tell it apart; on POSIX a folder can
  // be opened for reading.
  std::filesystem::create_directory(dir / "folder.tga");

  EXPECT_TRUE(InputFile::Open((dir / "file.tga").string()).has_value());
  EXPECT_FALSE(InputFile::Open((dir / "folder.tga").string()).has_value());
  EXPECT_FALSE(InputFile::Open((dir / "missing.tga").string()).has_value());
}

TEST(InputFileTest, ReadsUpToTheEndAndKnowsItsSize) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1, 2, 3, 4, 5});
  std::optional<InputFile> file = InputFile::Open((dir / "file.tga").string());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 5u);
  // One byte less than the file holds, so the reads must return 4, then 1, then 0 at the end.
  Bytes buffer(4);
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 4u);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 1u);
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 0u);
}

// The names in `dir` that a "*.tga" search would list.
std::vector<std::string> TgaNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The size is tested first because size() - 4 would wrap round for a shorter name, and compare
    // throws when its start lies past the end.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tga") == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFileTest, NamesTheFileOnlyOnceItIsCommitted) {
  const TempDir dir;
  const Bytes content = {9, 8, 7};
  {
    std::optional<OutputFile> kept = OutputFile::CreateNew((dir / "kept.tga").string());
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->Write(content.data(), content.size()));
    // Written in full, and still no file under the name, nor one a search would list.
    EXPECT_TRUE(TgaNames(dir.path()).empty());
    ASSERT_EQ(kept->Commit(), CommitResult::kOk);
  }
  {
    std::optional<OutputFile> dropped = OutputFile::CreateNew((dir / "dropped.tga").string());
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->Write(content.data(), content.size()));
    // Moving hands the duty to remove on to the new owner, once.
    OutputFile moved = std::move(*dropped);
    // Destroys the moved-from object while the new owner still lives; the uncommitted file itself
    // goes when moved leaves the scope.
    dropped.reset();
  }
  EXPECT_EQ(ReadBytes(dir / "kept.tga"), content);
  // Nothing else is left, not even a temporary file.
  EXPECT_EQ(Snapshot(dir.path()), (Files{{"kept.tga", content}}));
}

TEST(OutputFileTest, NeverReplacesAnExistingFileOrFolderAndLeavesNothing) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1});
  std::filesystem::create_directory(dir / "folder.tga");

  for (const char* name : {"file.tga", "folder.tga"}) {
    SCOPED_TRACE(name);
    std::optional<OutputFile> out = OutputFile::CreateNew((dir / name).string());
    ASSERT_TRUE(out);
    // These bytes differ from the {1} already in file.tga, so a replacement would show in the
    // snapshot below.
    ASSERT_TRUE(out->Write("new", 3));
    EXPECT_EQ(out->Commit(), CommitResult::kNotNamed);
  }
  EXPECT_EQ(Snapshot(dir.path()), (Files{{"file.tga", {1}}}));
  // Checked apart because the snapshot lists file.tga alone and says nothing of folders.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.tga"));
}

TEST(OutputFileTest, FailsWhereTheFolderIsMissing) {
  const TempDir dir;
  // A missing folder is refused at creation, unlike a taken name, which is reported only by
  // Commit.
  EXPECT_FALSE(OutputFile::CreateNew((dir / "missing" / "copy.tga").string()).has_value());
}

}  // namespace
}  // namespace btndim
