// The copy's file on Windows: an ordinary file while it is written and once it is named. A file
// marked temporary keeps the mark when renamed, and the system need not write it to disk then.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/output_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// The attributes of the one file in `dir` matching `pattern`, as the folder lists them (the
// listing shows them even for a file marked for deletion), or nothing.
std::optional<DWORD> ListedAttributes(const std::filesystem::path& dir, const wchar_t* pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((dir / pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  const bool more = ::FindNextFileW(search, &found) != 0;
  ::FindClose(search);
  if (more) return std::nullopt;
  return found.dwFileAttributes;
}

TEST(OutputFileWindowsTest, TheCopyIsAnOrdinaryFileBeforeAndAfterItIsNamed) {
  const TempDir dir;
  std::optional<OutputFile> out = OutputFile::CreateNew((dir / "DIScopy.tga").string());
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Write("\x01\x02\x03", 3));

  const std::optional<DWORD> unnamed = ListedAttributes(dir.path(), L".btndim-*.tmp");
  ASSERT_TRUE(unnamed) << "no temporary file while the copy is written";
  EXPECT_EQ(*unnamed & FILE_ATTRIBUTE_TEMPORARY, 0u) << std::hex << *unnamed;

  ASSERT_EQ(out->Commit(), CommitResult::kOk);
  const std::optional<DWORD> named = ListedAttributes(dir.path(), L"DIScopy.tga");
  ASSERT_TRUE(named) << "no copy under its name";
  EXPECT_EQ(*named & FILE_ATTRIBUTE_TEMPORARY, 0u) << std::hex << *named;
  EXPECT_EQ(ReadBytes(dir / "DIScopy.tga"), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace btndim
