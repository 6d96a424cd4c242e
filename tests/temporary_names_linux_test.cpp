// The built btndim where the file system has no unnamed files (a seccomp filter, or under an
// emulator a library loaded into btndim, makes O_TMPFILE fail): each copy is written under a
// temporary name and renamed once whole. Every form is copied right, an existing copy stays as
// it was, and no temporary file is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/run_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"
#include "tools/sample_icon.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

TEST(TemporaryNamesLinuxTest, WithoutUnnamedFilesEveryFormIsCopiedAndNoTemporaryFileStays) {
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  const TempDir dir;
  const TempDir logs;
  Files expected;
  const auto pixels = tools::SampleIconPixels(8, 8, 1, true);
  for (const tools::TgaForm& form : tools::EveryForm()) {
    const std::string name = std::string(form.name) + ".tga";
    const Bytes icon = tools::TgaFileInForm(form, 8, 8, pixels);
    WriteFile(dir / name, icon);
    expected.emplace_back(name, icon);
    expected.emplace_back("DIS" + name, DisabledCopyOf(icon));
  }
  // A copy that is there already is never replaced, by a rename either.
  const Bytes kept = Icon(4, 4);
  WriteFile(dir / "kept.tga", kept);
  WriteFile(dir / "DISkept.tga", {1, 2, 3});
  expected.emplace_back("kept.tga", kept);
  expected.emplace_back("DISkept.tga", Bytes{1, 2, 3});
  LaunchOptions options;
  options.refuse_unnamed_files = true;
  options.refusals_log = logs / "refusals";

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  std::sort(expected.begin(), expected.end());
  // Every copy whole under its name, nothing else: no temporary file is left.
  EXPECT_EQ(Snapshot(dir.path()), expected);
  for (const std::string& line : ListingLines(run.output)) {
    if (line.rfind("DIS", 0) == 0) continue;  // a copy the search came upon
    const bool kept_line = line.rfind("kept.tga", 0) == 0;
    EXPECT_NE(line.find(kept_line ? kCopyExists : kSucceeded), std::string::npos) << line;
  }
  // Under an emulator the loaded library says how often it refused; one per copy at least.
  if (UnderEmulation()) {
    const std::optional<Bytes> refusals = ReadBytes(logs / "refusals");
    ASSERT_TRUE(refusals) << "the library refused nothing";
    EXPECT_GE(refusals->size(), tools::EveryForm().size());
  }
}

}  // namespace
}  // namespace btndim
