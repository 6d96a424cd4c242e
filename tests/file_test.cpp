#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteFile;

TEST(InputFileTest, OpensOnlyRegularFiles) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1, 2, 3});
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
  Bytes buffer(4);
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 4u);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 1u);
  EXPECT_EQ(file->Read(buffer.data(), buffer.size()), 0u);
}

TEST(OutputFileTest, KeepsOnlyCommittedFiles) {
  const TempDir dir;
  const Bytes content = {9, 8, 7};
  {
    std::optional<OutputFile> kept = OutputFile::CreateNew((dir / "kept.tga").string());
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->Write(content.data(), content.size()));
    ASSERT_TRUE(kept->Commit());
  }
  {
    std::optional<OutputFile> dropped = OutputFile::CreateNew((dir / "dropped.tga").string());
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->Write(content.data(), content.size()));
    // Moving hands the duty to remove on to the new owner, once.
    OutputFile moved = std::move(*dropped);
    dropped.reset();
    EXPECT_TRUE(std::filesystem::exists(dir / "dropped.tga"));
  }
  EXPECT_EQ(ReadBytes(dir / "kept.tga"), content);
  EXPECT_FALSE(std::filesystem::exists(dir / "dropped.tga"));
}

TEST(OutputFileTest, RefusesAnExistingFileOrFolder) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1});
  std::filesystem::create_directory(dir / "folder.tga");

  for (const char* name : {"file.tga", "folder.tga"}) {
    EXPECT_FALSE(OutputFile::CreateNew((dir / name).string()).has_value()) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "file.tga"), (Bytes{1}));
}

}  // namespace
}  // namespace btndim
