// A copy whose flush to the disk fails on Windows is neither written nor named. Wine's flush never
// fails, so this test links a FlushToDisk() of its own in place of the system's one, which it
// fails or passes on to FlushFileBuffers as each case needs.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/output_file.h"
#include "platform/output_file_steps_windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace btndim {

namespace {
bool g_flush_fails = false;
int g_flushes = 0;
}  // namespace

bool FlushToDisk(HANDLE file) {
  ++g_flushes;
  if (!g_flush_fails) return ::FlushFileBuffers(file) != 0;
  ::SetLastError(ERROR_IO_DEVICE);
  return false;
}

namespace {

using testing::ReadBytes;
using testing::TempDir;

std::size_t EntriesIn(const std::filesystem::path& dir) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
  return count;
}

TEST(FlushFailureWindowsTest, ACopyIsNamedOnlyOnceItsFlushSucceeded) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the flush fails" : "the flush succeeds");
    g_flush_fails = fails;
    g_flushes = 0;
    const TempDir dir;
    std::optional<OutputFile> first = OutputFile::CreateNew((dir / "DISa.tga").string());
    std::optional<OutputFile> second = OutputFile::CreateNew((dir / "DISb.tga").string());
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Write("\x01\x02\x03", 3));
    ASSERT_TRUE(second->Write("\x04", 1));

    // A copy synced with its group, then one synced as it is named.
    OutputFile* group[] = {&*first};
    OutputFile::SyncAll(group, 1);
    const CommitResult grouped = first->Commit();
    const CommitResult alone = second->Commit();

    EXPECT_EQ(g_flushes, 2);
    if (fails) {
      EXPECT_EQ(grouped, CommitResult::kNotWritten);
      EXPECT_EQ(alone, CommitResult::kNotWritten);
      EXPECT_EQ(EntriesIn(dir.path()), 0u) << "a copy, or its temporary file, was left";
    } else {
      EXPECT_EQ(grouped, CommitResult::kOk);
      EXPECT_EQ(alone, CommitResult::kOk);
      EXPECT_EQ(ReadBytes(dir / "DISa.tga"), (std::vector<std::uint8_t>{1, 2, 3}));
      EXPECT_EQ(ReadBytes(dir / "DISb.tga"), (std::vector<std::uint8_t>{4}));
    }
  }
}

}  // namespace
}  // namespace btndim
