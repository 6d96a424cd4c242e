// OutputFile where the file system has no unnamed files (forced with a seccomp filter, in a child
// process): the copy is written under a private temporary name and renamed without replacing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unnamed_files.h"

namespace btndim {
namespace {

using testing::TempDir;

// The names in `dir`, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs in the child: a failure is a line on standard error and exit status 1.
[[noreturn]] void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::_Exit(1);
  }
  std::_Exit(0);
}

bool Expect(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", what);
  return ok;
}

TEST(OutputFileLinuxTest, WithoutUnnamedFilesATemporaryNameIsRenamedWhenWhole) {
  if (!testing::UnnamedFilesCanBeRefused()) GTEST_SKIP() << "no seccomp filter can be installed";
  const TempDir dir;
  testing::WriteFile(dir / "taken.tga", {1});
  EXPECT_EXIT(
      {
        bool ok = testing::RefuseUnnamedFiles();
        {
          std::optional<OutputFile> out = OutputFile::CreateNew((dir / "copy.tga").string());
          ok &= Expect(out.has_value(), "created");
          ok &= Expect(out && out->Write("abc", 3), "written");
          // Whole, but only under a name that no "*.tga" search lists.
          const std::vector<std::string> names = Names(dir.path());
          ok &= Expect(names.size() == 2 && names[0].rfind(".btndim-", 0) == 0 &&
                           names[0].size() > 4 && names[0].substr(names[0].size() - 4) == ".tmp",
                       "a temporary name beside the input");
          ok &= Expect(out && out->Commit() == CommitResult::kOk, "committed");
        }
        {
          std::optional<OutputFile> out = OutputFile::CreateNew((dir / "taken.tga").string());
          ok &= Expect(out && out->Write("new", 3), "written again");
          ok &= Expect(out && out->Commit() == CommitResult::kNotNamed, "name taken");
        }
        {
          std::optional<OutputFile> dropped = OutputFile::CreateNew((dir / "gone.tga").string());
          ok &= Expect(dropped && dropped->Write("x", 1), "written, then dropped");
        }
        ok &= Expect(Names(dir.path()) == std::vector<std::string>{"copy.tga", "taken.tga"},
                     "nothing left but the copy and the file that was there");
        ok &=
            Expect(testing::ReadBytes(dir / "copy.tga") == std::vector<std::uint8_t>{'a', 'b', 'c'},
                   "the copy's content");
        ok &= Expect(testing::ReadBytes(dir / "taken.tga") == std::vector<std::uint8_t>{1},
                     "the file that was there is unchanged");
        Check(ok, "see above");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace btndim
