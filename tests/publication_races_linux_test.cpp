// The built btndim where another program gets in its way at the worst moment, made exact by a
// library loaded into btndim: a temporary name that a killed run left behind, the copy's name
// taken between the look for it and the naming, an input cut short between its size and its
// read. Nothing is ever replaced or made from bytes that are not there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/size_limit.h"
#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/run_checks.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

class PublicationRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanStageRaces()) GTEST_SKIP() << "no library can be loaded into btndim here";
    // AddressSanitizer must be the first library a program loads.
    if (kSanitized) GTEST_SKIP() << "a library loaded first and AddressSanitizer do not mix";
  }
};

TEST_F(PublicationRaceTest, ATemporaryNameLeftByAKilledRunIsPassedOverAndKept) {
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  const TempDir dir;
  const Bytes icon = Icon(4, 4);
  WriteFile(dir / "a.tga", icon);
  WriteFile(dir / "b.tga", icon);
  // The names this run would take first, with its process number known.
  WriteFile(dir / ".btndim-4242-0.tmp", {9, 9, 9});
  LaunchOptions options;
  options.refuse_unnamed_files = true;
  options.races.pid = 4242;

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  ExpectListing(run.output, {Line("a.tga", kSucceeded), Line("b.tga", kSucceeded)},
                {"DISa.tga", "DISb.tga"});
  EXPECT_EQ(ReadBytes(dir / ".btndim-4242-0.tmp"), (Bytes{9, 9, 9}));
  EXPECT_EQ(ReadBytes(dir / "DISa.tga"), DisabledCopyOf(icon));
  EXPECT_EQ(ReadBytes(dir / "DISb.tga"), DisabledCopyOf(icon));
  const auto entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(entries, 5) << "a temporary file of this run was left";
}

TEST_F(PublicationRaceTest, ANameTakenJustBeforeTheCopyGetsItIsNotReplaced) {
  // On every way of naming that can refuse to replace: the unnamed file's link, and a temporary
  // name's renameat2 or link. (The last way, a look and then rename(), cannot; see the manual.)
  struct Case {
    const char* way;
    bool unnamed;
    Refusals refused;
  };
  const Case cases[] = {
      {"an unnamed file, linkat", true, {}},
      {"a temporary name, renameat2", false, {EOPNOTSUPP, 0, 0}},
      {"a temporary name, link", false, {EOPNOTSUPP, EINVAL, 0}},
  };
  const Bytes icon = Icon(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    if (!c.unnamed && !CanRefuseUnnamedFiles()) continue;
    const TempDir dir;
    WriteFile(dir / "a.tga", icon);
    WriteFile(dir / "b.tga", icon);
    LaunchOptions options;
    options.refuse_unnamed_files = !c.unnamed;
    options.refusals = c.refused;
    options.races.taken_name = "DISa.tga";

    const RunResult run = RunAndPress(dir.path(), options);

    ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
    ExpectListing(run.output, {Line("a.tga", kCopyExists), Line("b.tga", kSucceeded)},
                  {"DISa.tga", "DISb.tga"});
    EXPECT_EQ(ReadBytes(dir / "DISa.tga"), (Bytes{'t', 'a', 'k', 'e', 'n'}));
    EXPECT_EQ(ReadBytes(dir / "DISb.tga"), DisabledCopyOf(icon));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DISa.tga", "DISb.tga", "a.tga", "b.tga"}));
  }
}

TEST_F(PublicationRaceTest, AnInputCutShortAfterItsSizeWasTakenIsTruncated) {
  // The usual icon, cut to 786 bytes once btndim has its size but before it reads: the copy is
  // made of the bytes read, never of the size it was told, so there is none.
  const TempDir dir;
  const Bytes icon = Icon(64, 64);
  WriteFile(dir / "a.tga", icon);
  LaunchOptions options;
  options.races.shrunk_name = "a.tga";
  options.races.shrunk_to = 786;

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  ASSERT_EQ(ReadBytes(dir / "a.tga")->size(), 786u) << "the file was not cut short";
  ExpectListing(run.output, {Line("a.tga", kTruncated)});
  EXPECT_FALSE(fs::exists(dir / "DISa.tga"));
}

TEST_F(PublicationRaceTest, ACopyWhoseSyncFailsIsNeverNamed) {
  // A sync can fail (a failing disk), and a copy whose bytes may not be on the disk never gets a
  // name: its line says it was not written, nothing is left of it, and the other copy is named
  // as usual. The tests' folders lie on tmpfs, where each copy is synced by itself; the first
  // sync to come fails, whichever copy's it is.
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files, a group" : "temporary names, one copy at a time");
    const TempDir dir;
    const Bytes icons[] = {Icon(64, 64), Icon(2, 2)};
    WriteFile(dir / "a.tga", icons[0]);
    WriteFile(dir / "b.tga", icons[1]);
    LaunchOptions options;
    options.refuse_unnamed_files = !unnamed;
    options.races.failing_sync = true;

    const RunResult run = RunAndPress(dir.path(), options);

    ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
    const std::vector<std::string> lines = ListingLines(run.output);
    ASSERT_EQ(lines.size(), 2u) << run.output;
    const std::string first = lines[0].substr(0, 5);
    const std::string second = lines[1].substr(0, 5);
    const bool first_failed = lines[0] == Line(first, CannotWrite("DIS" + first));
    const std::string failed = first_failed ? first : second;
    const std::string copied = first_failed ? second : first;
    EXPECT_EQ(lines[first_failed ? 0 : 1], Line(failed, CannotWrite("DIS" + failed)));
    EXPECT_EQ(lines[first_failed ? 1 : 0], Line(copied, kSucceeded));
    Files expected = {{"a.tga", icons[0]}, {"b.tga", icons[1]}};
    expected.emplace_back("DIS" + copied, DisabledCopyOf(icons[copied == "a.tga" ? 0 : 1]));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Snapshot(dir.path()), expected);  // nothing of the failed copy, no temporary file
  }
}

TEST_F(PublicationRaceTest, ACopyWhoseSyncFailsIsNeverNamedWhereverItIsInItsShare) {
  // The syncing threads take a share of a group each; a copy's own result must be its alone.
  // 20 copies on 8 threads, shares of two and three: the copy whose sync fails is the second of
  // the second share, neither its first nor its last.
  const TempDir dir;
  const Bytes icon = Icon(4, 4);
  for (int i = 10; i < 30; ++i) WriteFile(dir / ("icon" + std::to_string(i) + ".tga"), icon);
  const std::string failing = IconsInListingOrder(dir.path())[3];
  // The one copy of its size, so the library can tell its sync from the others'.
  const Bytes odd = Icon(5, 5);
  WriteFile(dir / failing, odd);
  LaunchOptions options;
  options.races.failing_sync_of_size = static_cast<long>(DisabledCopyOf(odd).size());

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  int made = 0;
  for (const std::string& line : ListingLines(run.output)) {
    if (line.rfind("DIS", 0) == 0) continue;  // a copy the search came upon
    const std::string name = line.substr(0, line.find(' '));
    if (name == failing) {
      EXPECT_EQ(line, Line(name, CannotWrite("DIS" + name)));
      EXPECT_FALSE(fs::exists(dir / ("DIS" + name)));
    } else {
      EXPECT_EQ(line, Line(name, kSucceeded));
      EXPECT_EQ(ReadBytes(dir / ("DIS" + name)), DisabledCopyOf(icon)) << name;
      ++made;
    }
  }
  EXPECT_EQ(made, 19) << run.output;
  EXPECT_EQ(Snapshot(dir.path()).size(), 39u) << "a temporary file was left";
}

TEST_F(PublicationRaceTest, CopiesWhoseBytesOrNamesDidNotReachTheDiskAreNotNamed) {
  // On a file system whose journal carries the copies with the folder (xfs, here in name only),
  // each copy's write-back is waited for, then the folder's sync commits bytes and names
  // together. Should either fail (a disk that failed to write), no copy may keep a name or be
  // told of as made, since its bytes may never reach the disk.
  // Where one sync of the whole file system puts a group on the disk (ext4 without a journal,
  // here in name only, on a quiet system), either of its two syncs, before the names and after,
  // may fail too.
  struct Case {
    const char* what;
    bool failing_disk;
    bool failing_folder_sync;
    int failing_file_system_sync;
    bool temporary_names;
  };
  const Case kCases[] = {
      {"the copies' write-back fails", true, false, 0, false},
      {"the folder's sync fails", false, true, 0, false},
      {"the folder's sync fails, temporary names", false, true, 0, true},
      {"the file system's sync before the names fails", false, false, 1, false},
      {"the file system's sync after the names fails", false, false, 2, false},
  };
  // Each also where the folder looks like one on ext4 (statfs), where copies are made several at
  // once and each group is named on a thread of its own.
  for (const Case& c : kCases) {
    for (const bool apart : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (apart ? ", named apart" : ""));
      if (c.temporary_names && !CanRefuseUnnamedFiles()) continue;
      const TempDir dir;
      const Bytes icon = Icon(4, 4);
      for (int i = 10; i < 30; ++i) WriteFile(dir / ("icon" + std::to_string(i) + ".tga"), icon);
      LaunchOptions options;
      options.races.failing_disk = c.failing_disk;
      options.races.failing_folder_sync = c.failing_folder_sync;
      options.races.failing_file_system_sync = c.failing_file_system_sync;
      options.races.unwritten_kb = 0;
      options.races.folder_on_ext4 = apart;
      options.refuse_unnamed_files = c.temporary_names;

      const RunResult run = RunAndPress(dir.path(), options);

      ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
      int not_written = 0;
      for (const std::string& line : ListingLines(run.output)) {
        if (line.rfind("DIS", 0) == 0) continue;  // a copy the search came upon
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_EQ(line, Line(name, CannotWrite("DIS" + name)));
        EXPECT_FALSE(fs::exists(dir / ("DIS" + name))) << line;
        not_written += line == Line(name, CannotWrite("DIS" + name)) ? 1 : 0;
      }
      EXPECT_EQ(not_written, 20) << run.output;
      // Nothing else is left: no temporary file.
      EXPECT_EQ(Snapshot(dir.path()).size(), 20u);
    }
  }
}

TEST_F(PublicationRaceTest, ALineWithoutACopyWaitsForTheGroupBeingSynced) {
  // With room for few copies open, groups are small and handed over often; on a slow disk the
  // group before is still being synced when the next entries come. A line of an entry that
  // makes no copy must still come after that group's lines, in the order of the listing.
  const TempDir dir;
  const Bytes icon = Icon(4, 4);
  const Bytes big = Icon(kSizeLimit + 1, 2);
  std::map<std::string, std::string> outcomes;
  for (int i = 100; i < 300; ++i) {
    const std::string n = std::to_string(i);
    WriteFile(dir / ("icon" + n + ".tga"), icon);
    outcomes["icon" + n + ".tga"] = kSucceeded;
    WriteFile(dir / ("big" + n + ".tga"), big);
    outcomes["big" + n + ".tga"] = kTooBig;
  }
  std::vector<std::string> expected;
  for (const std::string& name : IconsInListingOrder(dir.path())) {
    expected.push_back(Line(name, outcomes[name]));
  }
  LaunchOptions options;
  options.open_files_limit = 24;
  options.races.slow_syncs_ms = 20;

  const RunResult run = RunAndPress(dir.path(), options);

  ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
  std::vector<std::string> lines;
  for (const std::string& line : ListingLines(run.output)) {
    if (line.rfind("DIS", 0) != 0) lines.push_back(line);  // not a copy made in this run
  }
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace btndim
