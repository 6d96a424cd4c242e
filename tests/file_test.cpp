#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST(InputFileTest, OpensOnlyRegularFilesAndNeverBlocks) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1, 2, 3});
  std::filesystem::create_symlink(dir / "file.tga", dir / "link.tga");
  std::filesystem::create_symlink("nowhere", dir / "dangling.tga");
  std::filesystem::create_symlink("/dev/null", dir / "device.tga");
  std::filesystem::create_directory(dir / "folder.tga");
  // A FIFO with no writer: a blocking open would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0644), 0);

  struct Case {
    const char* name;
    bool opens;
  };
  constexpr Case kCases[] = {
      {"file.tga", true},    {"link.tga", true},  {"dangling.tga", false}, {"device.tga", false},
      {"folder.tga", false}, {"pipe.tga", false}, {"missing.tga", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(InputFile::Open((dir / c.name).string()).has_value(), c.opens) << c.name;
  }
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

TEST(OutputFileTest, RefusesEveryExistingName) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1});
  std::filesystem::create_symlink(dir / "file.tga", dir / "link.tga");
  std::filesystem::create_symlink(dir / "nowhere.tga", dir / "dangling.tga");
  std::filesystem::create_directory(dir / "folder.tga");
  ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0644), 0);

  for (const char* name : {"file.tga", "link.tga", "dangling.tga", "folder.tga", "pipe.tga"}) {
    EXPECT_FALSE(OutputFile::CreateNew((dir / name).string()).has_value()) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "file.tga"), (Bytes{1}));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.tga"));
}

}  // namespace
}  // namespace btndim
