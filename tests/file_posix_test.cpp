// InputFile and OutputFile on what only POSIX file systems hold: symbolic links, FIFOs, devices.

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

TEST(InputFilePosixTest, FollowsLinksToFilesOnlyAndNeverBlocks) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1, 2, 3});
  std::filesystem::create_symlink(dir / "file.tga", dir / "link.tga");
  // The link's text is relative, so it is resolved against the folder that holds the link, where
  // nothing has that name.
  std::filesystem::create_symlink("nowhere", dir / "dangling.tga");
  // /dev/null exists and can be opened for reading, so only a check of the file type behind the
  // link makes this case come out false.
  std::filesystem::create_symlink("/dev/null", dir / "device.tga");
  // A FIFO with no writer: a blocking open would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0644), 0);

  struct Case {
    const char* name;
    bool opens;
  };
  constexpr Case kCases[] = {
      {"link.tga", true}, {"dangling.tga", false}, {"device.tga", false}, {"pipe.tga", false}};
  for (const Case& c : kCases) {
    EXPECT_EQ(InputFile::Open((dir / c.name).string()).has_value(), c.opens) << c.name;
  }
}

TEST(OutputFilePosixTest, RefusesLinksAndFifosWithoutFollowingThem) {
  const TempDir dir;
  WriteFile(dir / "file.tga", {1});
  std::filesystem::create_symlink(dir / "file.tga", dir / "link.tga");
  // The target lies inside the test's folder, so a write that followed the link would create
  // nowhere.tga, which is looked for at the end.
  std::filesystem::create_symlink(dir / "nowhere.tga", dir / "dangling.tga");
  ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0644), 0);

  for (const char* name : {"link.tga", "dangling.tga", "pipe.tga"}) {
    SCOPED_TRACE(name);
    std::optional<OutputFile> out = OutputFile::CreateNew((dir / name).string());
    // A name that is taken does not show yet: creating and writing succeed, and only Commit
    // reports it.
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write("new", 3));
    EXPECT_EQ(out->Commit(), CommitResult::kNotNamed);
  }
  EXPECT_EQ(ReadBytes(dir / "file.tga"), (Bytes{1}));
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.tga"));
  // The one file counted is file.tga; the links and the FIFO are still in the folder, but Snapshot
  // does not count them.
  EXPECT_EQ(testing::Snapshot(dir.path()).size(), 1u) << "a temporary file was left";
}

TEST(OutputFilePosixTest, TheCopyTakesItsPermissionsFromTheUmask) {
  // A copy is an ordinary file: 0666 less the umask, as any program's new file. Under 027 alone
  // a copy made 0644 would pass too.
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  // 0666 & ~002 is 0664 and 0666 & ~027 is 0640. A file made 0644 would also give 0640 under 027,
  // but 0644 under the other two, which fails there.
  for (const Case c : {Case{0, 0666}, Case{002, 0664}, Case{027, 0640}}) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
    const TempDir dir;
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early. Write and Commit then run under the old umask, so the mode must
    // come from the creation.
    const mode_t saved = ::umask(c.umask);
    std::optional<OutputFile> out = OutputFile::CreateNew((dir / "copy.tga").string());
    ::umask(saved);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->Write("x", 1));
    ASSERT_EQ(out->Commit(), CommitResult::kOk);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "copy.tga").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.mode) << std::oct << (info.st_mode & 0777);
  }
}

}  // namespace
}  // namespace btndim
