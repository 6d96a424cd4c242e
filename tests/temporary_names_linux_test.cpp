// The built btndim where the file system has no unnamed files (a seccomp filter, or under an
// emulator a library loaded into btndim, makes O_TMPFILE fail): each copy is written under a
// temporary name and renamed once whole. Every form is copied right, an existing copy stays as
// it was, and no temporary file is left. And each lower way of naming a copy, taken where the
// ones above it are refused with each error that means "not here".

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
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

TEST(TemporaryNamesLinuxTest, CopiesMadeSeveralAtOnceThatNeedATemporaryNameAreMadeAgainAlone) {
  // Copies are made several at once only with no name (a folder on ext4, in name only); should
  // unnamed files give out after the first copy, each copy the threads could not make is made
  // again alone, under a temporary name, and named before the next: every copy comes, in the
  // order of the listing, and no temporary file stays.
  if (!CanStageRaces()) GTEST_SKIP() << "races cannot be staged here";
  const TempDir dir;
  const Bytes icon = Icon(4, 4);
  std::vector<std::string> names;
  for (int i = 10; i < 50; ++i) {
    names.push_back("icon" + std::to_string(i) + ".tga");
    WriteFile(dir / names.back(), icon);
  }
  std::vector<std::string> expected;
  for (const std::string& name : IconsInListingOrder(dir.path())) {
    expected.push_back(Line(name, kSucceeded));
  }
  LaunchOptions options;
  options.races.folder_on_ext4 = true;
  options.races.unnamed_files = 1;

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  std::vector<std::string> lines;
  for (const std::string& line : ListingLines(run.output)) {
    if (line.rfind("DIS", 0) != 0) lines.push_back(line);  // not a copy the search came upon
  }
  EXPECT_EQ(lines, expected);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(dir / ("DIS" + name)), DisabledCopyOf(icon)) << name;
  }
  EXPECT_EQ(Snapshot(dir.path()).size(), 2 * names.size()) << "a temporary file stayed";
}

TEST(TemporaryNamesLinuxTest, EachWayOfNamingACopyIsTakenWhereTheOnesAboveItAreRefused) {
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  struct Case {
    const char* way;  // the way the copies must take
    Refusals refused;
    bool made;
  };
  const Case cases[] = {
      {"a temporary name, renameat2", {EOPNOTSUPP, 0, 0}, true},
      {"a temporary name, renameat2 (an old kernel's O_TMPFILE)", {EISDIR, 0, 0}, true},
      {"a temporary name, renameat2", {EINVAL, 0, 0}, true},
      {"a temporary name, link", {EOPNOTSUPP, EINVAL, 0}, true},
      {"a temporary name, link", {EOPNOTSUPP, ENOSYS, 0}, true},
      {"a temporary name, a look, rename", {EOPNOTSUPP, EINVAL, EPERM}, true},
      {"a temporary name, a look, rename", {EOPNOTSUPP, ENOSYS, EOPNOTSUPP}, true},
      {"a temporary name, a look, rename", {EINVAL, EINVAL, ENOSYS}, true},
      // An error that means something else is a failure, not a reason to take a way that
      // promises less.
      {"none: renameat2 fails", {EOPNOTSUPP, EACCES, 0}, false},
      {"none: link fails", {EOPNOTSUPP, EINVAL, EACCES}, false},
  };
  const Bytes icon = Icon(4, 4);
  const Bytes copy = DisabledCopyOf(icon);
  // Group write allowed, so the copy's mode shows that it comes from the umask.
  const mode_t previous_umask = ::umask(002);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.way << "; refused with " << c.refused.unnamed_files << ", "
                 << c.refused.rename_without_replacing << ", " << c.refused.links);
    const TempDir dir;
    Files expected;
    for (const char* name : {"a.tga", "b.tga", "c.tga"}) {
      WriteFile(dir / name, icon);
      expected.emplace_back(name, icon);
      if (c.made) expected.emplace_back(std::string("DIS") + name, copy);
    }
    // Nothing is ever replaced, on the last way either: not a file, and not a link that leads
    // nowhere, which a look that follows links would take for a free name.
    WriteFile(dir / "kept.tga", icon);
    WriteFile(dir / "DISkept.tga", {1, 2, 3});
    expected.emplace_back("kept.tga", icon);
    expected.emplace_back("DISkept.tga", Bytes{1, 2, 3});
    WriteFile(dir / "linked.tga", icon);
    expected.emplace_back("linked.tga", icon);
    fs::create_symlink("nowhere", dir / "DISlinked.tga");
    LaunchOptions options;
    options.refuse_unnamed_files = true;
    options.refusals = c.refused;

    const RunResult run = RunAndPress(dir.path(), options);

    ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Snapshot(dir.path()), expected);  // no temporary file either
    std::error_code not_a_link;
    EXPECT_EQ(fs::read_symlink(dir / "DISlinked.tga", not_a_link), "nowhere") << not_a_link;
    for (const std::string& line : ListingLines(run.output)) {
      if (line.rfind("DIS", 0) == 0) continue;
      const bool kept_line = line.rfind("kept.tga", 0) == 0;
      const bool linked_line = line.rfind("linked.tga", 0) == 0;
      const std::string outcome = kept_line                ? kCopyExists
                                  : c.made && !linked_line ? kSucceeded
                                                           : "Could not create output file: DIS";
      EXPECT_NE(line.find(outcome), std::string::npos) << line;
    }
    if (!c.made) continue;
    for (const char* name : {"DISa.tga", "DISb.tga", "DISc.tga"}) {
      struct stat status {};
      ASSERT_EQ(::stat((dir / name).c_str(), &status), 0) << name;
      EXPECT_EQ(status.st_mode & 0777, 0664u) << name;
    }
  }
  ::umask(previous_umask);
}

}  // namespace
}  // namespace btndim
