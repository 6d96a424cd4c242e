// The copy's file on Windows: an ordinary file while it is written and once it is named. A file
// marked temporary keeps the mark when renamed, and the system need not write it to disk then.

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

using testing::ReadBytes;
using testing::TempDir;

// The attributes of the one file in `dir` whose name matches `pattern`, or nothing.
std::optional<DWORD> AttributesOf(const std::filesystem::path& dir, const wchar_t* pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((dir / pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  const bool more = ::FindNextFileW(search, &found) != 0;
  ::FindClose(search);
  if (more) return std::nullopt;
  // A handle for the attributes alone conflicts with no sharing mode.
  const HANDLE file = ::CreateFileW((dir / found.cFileName).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  if (!known) return std::nullopt;
  return information.dwFileAttributes;
}

TEST(OutputFileWindowsTest, TheCopyIsAnOrdinaryFileBeforeAndAfterItIsNamed) {
  const TempDir dir;
  std::optional<OutputFile> out = OutputFile::CreateNew((dir / "DIScopy.tga").string());
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Write("\x01\x02\x03", 3));

  const std::optional<DWORD> unnamed = AttributesOf(dir.path(), L".btndim-*.tmp");
  ASSERT_TRUE(unnamed) << "no temporary file while the copy is written";
  EXPECT_EQ(*unnamed & FILE_ATTRIBUTE_TEMPORARY, 0u) << std::hex << *unnamed;

  ASSERT_EQ(out->Commit(), CommitResult::kOk);
  const std::optional<DWORD> named = AttributesOf(dir.path(), L"DIScopy.tga");
  ASSERT_TRUE(named) << "no copy under its name";
  EXPECT_EQ(*named & FILE_ATTRIBUTE_TEMPORARY, 0u) << std::hex << *named;
  EXPECT_EQ(ReadBytes(dir / "DIScopy.tga"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(OutputFileWindowsTest, ACopyNotNamedGoesWhetherOrNotItWasMarkedForDeletion) {
  // Wine always takes the mark; where a file system refuses it, the copy must go by its name.
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "the mark refused");
    const TempDir dir;
    const std::filesystem::path temporary = dir / ".btndim-1-0.tmp";
    UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    if (marked) {
      FILE_DISPOSITION_INFO disposition{};
      disposition.DeleteFile = TRUE;
      ASSERT_TRUE(::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                               sizeof disposition));
    }

    DiscardTemporary(file, temporary.string());

    EXPECT_FALSE(file.valid());
    EXPECT_FALSE(std::filesystem::exists(temporary));
  }
}

TEST(OutputFileWindowsTest, TheRenameRequestCountsTheNameInBytes) {
  // Wine takes the name up to its terminating zero; Windows takes FileNameLength bytes of it.
  struct Case {
    std::string path;
    DWORD units;  // UTF-16 units of the name
  };
  const Case kCases[] = {
      {"DIScopy.tga", 11},
      {"DIS\xE6\x97\xA5.tga", 8},      // one unit for U+65E5
      {"DIS\xF0\x9F\x99\x82.tga", 9},  // two, a surrogate pair, for U+1F642
  };
  static RenameRequest request;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(PrepareRename(c.path, request));
    EXPECT_EQ(request.info.FileNameLength, c.units * sizeof(wchar_t));
    EXPECT_EQ(request.size, sizeof(FILE_RENAME_INFO) + c.units * sizeof(wchar_t));
    EXPECT_EQ(request.info.ReplaceIfExists, FALSE);
    EXPECT_EQ(request.info.FileName[c.units], L'\0');
  }
  EXPECT_FALSE(PrepareRename("", request));
}

}  // namespace
}  // namespace btndim
