// The built btndim when the world misbehaves: inputs that change under it, no permission, too
// little memory, a terminal that hangs up (a full disk: fault_injection_linux_test.cpp). It must go
// on, say what happened, and leave every copy either complete and correct or absent.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/outcomes.h"
#include "tests/support/run_checks.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

std::string IconName(int i) { return "icon" + std::to_string(10000 + i) + ".tga"; }

TEST(FaultTest, InputsThatVanishOrChangeDuringTheRunGetOneLineEach) {
  // One in four inputs stays; the others are deleted, cut short, or replaced by a smaller icon,
  // in random order, while btndim runs.
  constexpr int kCount = 3000;
  enum Fate { kStays, kDeleted, kCut, kReplaced };
  const auto fate = [](int i) { return static_cast<Fate>(i % 4); };
  const auto original = [](int i) { return Icon(8, 8, static_cast<unsigned>(i)); };
  const auto replacement = [](int i) { return Icon(4, 4, static_cast<unsigned>(i)); };
  const TempDir dir;
  Outcomes outcomes;  // for all but the replaced inputs, checked apart
  std::vector<int> disturbed;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = IconName(i);
    WriteFile(dir / name, original(i));
    if (fate(i) != kReplaced) outcomes.Allow(name, kSucceeded, DisabledCopyOf(original(i)));
    if (fate(i) == kDeleted) outcomes.Allow(name, CannotOpen(name));
    // A read that meets the cut may see the kernel zero the cut page's tail before the size
    // drops: the header then reads as zeros, a form not supported.
    if (fate(i) == kCut) {
      outcomes.Allow(name, kTruncated);
      outcomes.Allow(name, kUnsupported);
    }
    if (fate(i) == kReplaced) WriteFile(dir / (name + ".new"), replacement(i));
    if (fate(i) != kStays) disturbed.push_back(i);
  }
  std::shuffle(disturbed.begin(), disturbed.end(), std::mt19937(7));

  TerminalSession session(dir.path());
  ASSERT_TRUE(session.WaitForOutput(kHeading));
  std::thread disturber([&] {
    for (const int i : disturbed) {
      const fs::path path = dir / IconName(i);
      if (fate(i) == kDeleted) ::unlink(path.c_str());
      if (fate(i) == kCut) {
        EXPECT_EQ(::truncate(path.c_str(), 10), 0) << path;
      }
      if (fate(i) == kReplaced) ::rename((path.string() + ".new").c_str(), path.c_str());
    }
  });
  const bool waited = session.WaitUntilKeyWait();
  disturber.join();
  ASSERT_TRUE(waited);
  session.Type("x");
  EXPECT_TRUE(ExitedWithZero(session.WaitForExit()));

  // A replaced input is read in one version or the other, never in a mix of both.
  std::vector<std::string> lines;
  for (const std::string& line : ListingLines(session.output())) {
    const int i = line.rfind("icon", 0) == 0 ? std::stoi(line.substr(4, 5)) - 10000 : -1;
    if (i < 0 || fate(i) != kReplaced) {
      lines.push_back(line);
      continue;
    }
    EXPECT_EQ(line, Line(IconName(i), kSucceeded));
    const std::optional<Bytes> copy = ReadBytes(dir / ("DIS" + IconName(i)));
    EXPECT_TRUE(copy == DisabledCopyOf(original(i)) || copy == DisabledCopyOf(replacement(i)))
        << IconName(i);
  }
  const Outcomes::Seen seen = outcomes.Check(lines, dir.path());
  // An input that stayed is always seen; the others may or may not be.
  for (int i = 0; i < kCount; i += 4) EXPECT_EQ(seen.inputs.count(IconName(i)), 1u) << IconName(i);
  // No copy without a line that announced it.
  for (const std::string& copy : CopiesIn(dir.path())) {
    const int i = std::stoi(copy.substr(7, 5)) - 10000;
    EXPECT_TRUE(seen.copies.count(copy) == 1 || fate(i) == kReplaced) << "unannounced " << copy;
  }
}

// Whether a user other than the owner can reach `dir`: every folder above it lets others pass.
bool OthersCanReach(const fs::path& dir) {
  for (fs::path folder = fs::canonical(dir).parent_path();; folder = folder.parent_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (folder == folder.root_path()) return true;
  }
}

TEST(FaultTest, WithoutPermissionTheLinesSaySoAndNothingElseChanges) {
  const TempDir root;
  if (::geteuid() == 0 && !OthersCanReach(root.path())) {
    GTEST_SKIP() << "the user nobody cannot reach " << root.path().parent_path()
                 << "; give TMPDIR a folder that others may enter to run this test";
  }
  // The unprivileged user must reach the program and the folders.
  fs::permissions(root.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  fs::create_directory(root / "bin");
  fs::copy_file(BtndimPath(), root / "bin" / "btndim");
  const fs::path open = root / "open";
  const fs::path shut = root / "shut";
  fs::create_directory(open);
  fs::create_directory(shut);
  const Bytes icon = Icon(8, 8);
  for (const fs::path& file : {open / "locked.tga", open / "icon.tga", shut / "a.tga"}) {
    WriteFile(file, icon);
  }
  fs::permissions(open / "locked.tga", fs::perms::none);
  fs::permissions(open, fs::perms::all);
  fs::permissions(shut, fs::perms::all & ~fs::perms::owner_write & ~fs::perms::group_write &
                            ~fs::perms::others_write);
  LaunchOptions options;
  options.executable = root / "bin" / "btndim";
  options.unprivileged = true;

  const RunResult in_open = RunAndPress(open, options);
  const RunResult in_shut = RunAndPress(shut, options);

  EXPECT_TRUE(ExitedWithZero(in_open.status));
  EXPECT_TRUE(ExitedWithZero(in_shut.status));
  ExpectListing(in_open.output,
                {Line("locked.tga", CannotOpen("locked.tga")), Line("icon.tga", kSucceeded)},
                {"DISicon.tga"});
  ExpectListing(in_shut.output, {Line("a.tga", CannotCreate("DISa.tga"))});
  fs::permissions(open / "locked.tga", fs::perms::owner_read);
  EXPECT_EQ(
      Snapshot(open),
      (Files{{"DISicon.tga", DisabledCopyOf(icon)}, {"icon.tga", icon}, {"locked.tga", icon}}));
  EXPECT_EQ(Snapshot(shut), (Files{{"a.tga", icon}}));
}

TEST(FaultTest, AnAddressSpaceLimitNeverKillsTheRun) {
  if (kSanitized) GTEST_SKIP() << "an address-space limit and AddressSanitizer do not mix";
  const TempDir dir;
  const Bytes icon = Icon(64, 64);
  WriteFile(dir / "a.tga", icon);
  WriteFile(dir / "b.tga", Icon(16, 16, 1));
  // From limits where not even the C library loads, through those where btndim starts but memory
  // runs out on the way, to one where the whole run fits.
  bool whole_run = false;
  // Finely where a libc-sized program starts, coarsely above.
  for (rlim_t kib = 4096; kib <= 16384; kib += kib < 8192 ? 32 : 1024) {
    SCOPED_TRACE(::testing::Message() << kib << " KiB");
    for (const char* copy : {"DISa.tga", "DISb.tga"}) fs::remove(dir / copy);
    LaunchOptions options;
    options.address_space_limit = kib * 1024;
    TerminalSession session(dir.path(), options);
    const bool waited = session.WaitUntilKeyWait(/*may_exit=*/true);
    if (waited) session.Type("x");
    const std::optional<int> status = session.WaitForExit();
    ASSERT_TRUE(status) << "btndim did not end";
    ASSERT_FALSE(WIFSIGNALED(*status)) << "died of signal " << WTERMSIG(*status) << ":\n"
                                       << session.output();
    const std::string output = session.output();
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 127) {
      // The dynamic loader's failure ("error while loading shared libraries", "out of memory"),
      // before any of btndim runs: btndim itself never exits with 127.
      EXPECT_EQ(output.find("This executive"), std::string::npos) << output;
      continue;
    }
    ASSERT_TRUE(ExitedWithZero(status)) << output;
    EXPECT_TRUE(waited) << "no key wait: " << output;
    EXPECT_EQ(output.rfind(kBanner, 0), 0u) << output;
    if (fs::exists(dir / "DISa.tga")) {
      EXPECT_EQ(ReadBytes(dir / "DISa.tga"), DisabledCopyOf(icon));
    }
    whole_run = whole_run || output.find(Line("b.tga", kSucceeded)) != std::string::npos;
  }
  EXPECT_TRUE(whole_run) << "not even 16 MiB sufficed for a whole run";
}

::testing::AssertionResult DiedOfHangUp(const std::optional<int>& status) {
  if (!status) return ::testing::AssertionFailure() << "btndim did not end in time";
  if (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wait status " << *status;
}

TEST(FaultTest, HangUpDuringTheRunStopsBetweenTwoFiles) {
  // Hung up at a random point of a long run, several times over: each time the run must stop,
  // and never in the middle of a copy.
  constexpr int kCount = 2000;
  constexpr std::size_t kKinds = 7;
  std::vector<Bytes> icons;
  std::vector<Bytes> copies;
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    icons.push_back(Icon(64, 64, static_cast<unsigned>(kind)));
    copies.push_back(DisabledCopyOf(icons.back()));
  }
  const auto kind_of = [](const std::string& name) {
    return static_cast<std::size_t>(std::stoi(name.substr(name.rfind("icon") + 4, 5)) - 10000) %
           kKinds;
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const TempDir dir;
    for (int i = 0; i < kCount; ++i)
      WriteFile(dir / IconName(i), icons[static_cast<std::size_t>(i) % kKinds]);
    TerminalSession session(dir.path());
    ASSERT_TRUE(session.WaitForOutput(kHeading + "icon"));
    // Ctrl-S holds the terminal's output, so the run can't finish before the hang-up however
    // fast it is: its next line waits.
    session.Type("\x13");
    const std::string reported = session.output();

    session.HangUp();

    EXPECT_TRUE(DiedOfHangUp(session.WaitForExit()));
    EXPECT_TRUE(session.ProcessGroupGone());
    // Every copy there is complete, every input is as it was, and the run stopped early.
    std::size_t copy_count = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      const bool is_copy = name.rfind("DIS", 0) == 0;
      copy_count += is_copy ? 1 : 0;
      EXPECT_EQ(ReadBytes(entry.path()), (is_copy ? copies : icons)[kind_of(name)]) << name;
    }
    EXPECT_LT(copy_count, static_cast<std::size_t>(kCount)) << "the run did not stop";
    // Each copy reported before the hang-up is among them.
    const std::string whole_lines = reported.substr(0, reported.rfind('\n') + 1);
    for (const std::string& line : ListingLines(whole_lines)) {
      ASSERT_EQ(line, Line(line.substr(0, line.find(' ')), kSucceeded));
      EXPECT_TRUE(fs::exists(dir / ("DIS" + line.substr(0, line.find(' '))))) << line;
    }
  }
}

TEST(FaultTest, HangUpDuringTheKeyWaitEndsTheProgram) {
  // The kernel wakes the terminal's readers and signals the session's leader in an order of its
  // own; under a leader of the tests' own btndim never gets the signal at all, only a terminal
  // that is gone, so each order is taken every time. A hang-up that is not btndim's to take
  // (ignored or blocked by its parent) ends the wait as any lost terminal does, with status 0.
  struct Case {
    const char* what;
    bool under_a_session_leader;
    std::vector<int> ignored;
    std::vector<int> blocked;
    bool dies_of_hang_up;
  };
  const Case kCases[] = {
      {"btndim leads the session: the kernel's SIGHUP", false, {}, {}, true},
      {"under a leader: the terminal goes away, no SIGHUP", true, {}, {}, true},
      {"under a leader, SIGHUP ignored", true, {SIGHUP}, {}, false},
      {"under a leader, SIGHUP blocked", true, {}, {SIGHUP}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const Bytes icon = Icon(8, 8);
    WriteFile(dir / "icon.tga", icon);
    LaunchOptions options;
    options.under_a_session_leader = c.under_a_session_leader;
    options.ignored_signals = c.ignored;
    options.blocked_signals = c.blocked;
    TerminalSession session(dir.path(), options);
    ASSERT_TRUE(session.WaitUntilKeyWait());

    session.HangUp();

    const std::optional<int> status = session.WaitForExit();
    if (c.dies_of_hang_up) {
      EXPECT_TRUE(DiedOfHangUp(status));
    } else {
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    }
    EXPECT_TRUE(session.ProcessGroupGone());
    EXPECT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));
  }
}

}  // namespace
}  // namespace btndim
