// btndim's system calls as strace sees and steers them: the usual icon read in one call and its
// copy written in one; a close that fails leaves nothing under the copy's name; when lines come.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What an strace log shows of the file that the first open call matching a pattern opened.
struct TracedFile {
  bool found = false;
  std::vector<std::string> calls;  // the calls on its descriptor after the open, up to its close
  int close_number = 0;            // its close's place among all close calls; 0 if none
};

TracedFile FollowOpenedFile(const fs::path& log, const std::regex& opened) {
  std::ifstream in(log);
  std::string line;
  std::string fd;
  TracedFile file;
  int closes = 0;
  const std::regex returned(R"(= (\d+)$)");
  while (std::getline(in, line)) {
    const bool close = line.rfind("close(", 0) == 0;
    closes += close ? 1 : 0;
    std::smatch match;
    if (fd.empty()) {
      if (std::regex_search(line, opened) && std::regex_search(line, match, returned)) {
        fd = match[1];
        file.found = true;
      }
      continue;
    }
    if (close && line.rfind("close(" + fd + ")", 0) == 0) {
      file.close_number = closes;
      break;
    }
    const std::size_t arguments = line.find('(');
    if (arguments != std::string::npos &&
        line.compare(arguments + 1, fd.size() + 1, fd + ",") == 0) {
      file.calls.push_back(line);
    }
  }
  return file;
}

// How many calls of `call` the strace log at `log` shows on the file that the first open call
// matching `opened` opened; -1 if there is no such open.
int CallsOnOpenedFile(const fs::path& log, const std::regex& opened, const std::string& call) {
  const TracedFile file = FollowOpenedFile(log, opened);
  if (!file.found) return -1;
  return static_cast<int>(std::count_if(file.calls.begin(), file.calls.end(), [&](const auto& c) {
    return c.rfind(call + "(", 0) == 0;
  }));
}

const fs::path kStrace = "/usr/bin/strace";

// After a run over a.tga and b.tga (`icons`, in that order; `before`, the folder then) whose first
// copy in listing order failed: its line says it was not written, the other copy was made as
// usual, and nothing else is in the folder.
void ExpectTheFirstCopyNotWritten(const RunResult& run, const fs::path& dir, const Files& before,
                                  const Bytes (&icons)[2]) {
  const std::vector<std::string> lines = ListingLines(run.output);
  ASSERT_EQ(lines.size(), 2u) << run.output;
  const std::string failed = lines[0].substr(0, 5);
  const std::string copied = lines[1].substr(0, 5);
  EXPECT_EQ(lines[0], Line(failed, CannotWrite("DIS" + failed)));
  EXPECT_EQ(lines[1], Line(copied, kSucceeded));
  Files expected = before;
  expected.emplace_back("DIS" + copied, DisabledCopyOf(icons[copied == "a.tga" ? 0 : 1]));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Snapshot(dir), expected);
}

// Why btndim cannot be traced here, or empty if it can.
std::string WhyNotTraceable() {
  if (!fs::exists(kStrace)) return "needs strace (apt-get install strace)";
  if (UnderEmulation()) return "strace would see the emulator's system calls";
  if (kSanitized) return "LeakSanitizer does not work under ptrace";
  return {};
}

TEST(SystemCallLinuxTest, TheUsualIconIsReadInOneCallAndItsCopyWrittenInOne) {
  if (const std::string why = WhyNotTraceable(); !why.empty()) GTEST_SKIP() << why;
  const TempDir dir;
  const TempDir logs;
  const Bytes icon = Icon(64, 64);  // uncompressed 32-bit, 64 x 64: the usual button icon
  WriteFile(dir / "icon.tga", icon);
  const fs::path log = logs / "strace.log";
  LaunchOptions options;
  options.executable = kStrace;
  options.args = {"-o", log.string(), "-e", "trace=openat,read,write,close", BtndimPath().string()};

  TerminalSession session(dir.path(), options);
  ASSERT_TRUE(session.WaitUntilKeyWait()) << session.output();
  session.Type("x");
  const std::optional<int> status = session.WaitForExit();

  // strace says on the terminal what went wrong, if anything did.
  ASSERT_TRUE(ExitedWithZero(status)) << session.output() << ReadText(log);
  ASSERT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));
  EXPECT_EQ(CallsOnOpenedFile(log, std::regex(R"(^openat\(AT_FDCWD, "icon\.tga")"), "read"), 1);
  // An unnamed file in the folder, or a temporary name where the file system has none.
  const std::regex copy(
      R"re(^openat\(AT_FDCWD, "(\.|\./\.btndim-[^"]*)", .*(O_TMPFILE|O_CREAT))re");
  EXPECT_EQ(CallsOnOpenedFile(log, copy, "write"), 1);
}

// A close can fail after all the writes went well (a write-back error, on NFS say), and the copy
// is then not whole: its line says so, nothing stays under its name nor under a temporary one,
// and the run goes on. A first run finds which close is the first copy's; strace makes that one
// fail in a second.
TEST(SystemCallLinuxTest, ACopyWhoseCloseFailsIsReportedAndLeavesNothing) {
  if (const std::string why = WhyNotTraceable(); !why.empty()) GTEST_SKIP() << why;
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  const std::regex copy(
      R"re(^openat\(AT_FDCWD, "(\.|\./\.btndim-[^"]*)", .*(O_TMPFILE|O_CREAT))re");
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "an unnamed file, named before its close"
                         : "a temporary name, renamed after its close");
    const TempDir dir;
    const TempDir logs;
    const Bytes icons[] = {Icon(64, 64), Icon(2, 2)};
    WriteFile(dir / "a.tga", icons[0]);
    WriteFile(dir / "b.tga", icons[1]);
    const Files before = Snapshot(dir.path());
    const fs::path log = logs / "strace.log";
    LaunchOptions options;
    options.executable = kStrace;
    options.refuse_unnamed_files = !unnamed;
    options.args = {"-o", log.string(), "-e", "trace=openat,close", BtndimPath().string()};
    const RunResult calibration = RunAndPress(dir.path(), options);
    ASSERT_TRUE(ExitedWithZero(calibration.status)) << calibration.output << ReadText(log);
    const int close_number = FollowOpenedFile(log, copy).close_number;
    ASSERT_GT(close_number, 0) << ReadText(log);
    // The copies took the way this case is about.
    ASSERT_EQ(ReadText(log).find(".btndim-") == std::string::npos, unnamed) << ReadText(log);
    fs::remove(dir / "DISa.tga");
    fs::remove(dir / "DISb.tga");

    options.args = {"-o",
                    log.string(),
                    "-e",
                    "trace=openat,close",
                    "-e",
                    "inject=close:error=EIO:when=" + std::to_string(close_number),
                    BtndimPath().string()};
    const RunResult run = RunAndPress(dir.path(), options);

    ASSERT_TRUE(ExitedWithZero(run.status)) << run.output << ReadText(log);
    ASSERT_NE(ReadText(log).find("(INJECTED)"), std::string::npos) << ReadText(log);
    // The first file's close failed; the second was copied as usual.
    ExpectTheFirstCopyNotWritten(run, dir.path(), before, icons);
  }
}

// A run over `count` icons under strace with `trace` (and "-s 4096 -y": whole strings, and each
// descriptor with its path), more strace arguments in `more`; its log.
std::string TracedRun(const fs::path& dir, const fs::path& log, int count,
                      const std::vector<std::string>& more) {
  const Bytes icon = Icon(4, 4);
  for (int i = 0; i < count; ++i)
    WriteFile(dir / ("icon" + std::to_string(100 + i) + ".tga"), icon);
  LaunchOptions options;
  options.executable = kStrace;
  options.args = {"-o", log.string(), "-s", "4096", "-y"};
  options.args.insert(options.args.end(), more.begin(), more.end());
  options.args.push_back(BtndimPath().string());
  const RunResult run = RunAndPress(dir, options);
  EXPECT_TRUE(ExitedWithZero(run.status)) << run.output << ReadText(log);
  EXPECT_EQ(ListingLines(run.output).size(), static_cast<std::size_t>(count)) << run.output;
  return ReadText(log);
}

// A copy named by linkat() in a traced line, or nothing.
const std::regex kNamed(R"re(^linkat\(.*, "(DIS[^"]*)", AT_SYMLINK_FOLLOW\) = 0)re");
// The line of an entry whose copy was made, written to the terminal: its name.
const std::regex kSucceededLine(R"re(^write\(\d+</dev/tty>, "(\S+) +Successfully Disabled!\\n")re");

TEST(SystemCallLinuxTest, NoLineTellsOfACopyBeforeItsNameIsOnTheDisk) {
  // The names of a group are given, then the folder is synced, then the group's lines come: a
  // power cut after a line never takes away the copy it told of.
  if (const std::string why = WhyNotTraceable(); !why.empty()) GTEST_SKIP() << why;
  const TempDir dir;
  const TempDir logs;
  const std::string log =
      TracedRun(dir.path(), logs / "strace.log", 300, {"-e", "trace=linkat,fsync,write"});
  std::set<std::string> named_not_synced;
  std::set<std::string> told;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, kNamed)) {
      named_not_synced.insert(match[1]);
    } else if (line.rfind("fsync(", 0) == 0 &&
               line.find("<" + dir.path().string() + ">") != std::string::npos) {
      named_not_synced.clear();
    } else if (std::regex_search(line, match, kSucceededLine)) {
      const std::string copy = "DIS" + match[1].str();
      EXPECT_EQ(named_not_synced.count(copy), 0u) << copy << " told of before the folder's sync";
      told.insert(copy);
    }
  }
  EXPECT_EQ(told.size(), 300u) << log;
}

TEST(SystemCallLinuxTest, OnASlowDiskTheFirstLinesComeLongBeforeAFullGroup) {
  // A copy waits for its name about a tenth of a second at most, besides the sync: where each
  // copy takes long to make (each read slowed here by 3 ms, as a slow disk would), a group closes
  // after a few dozen copies (about 33), not after the 128 that would fill its share of open
  // files, so lines keep coming. However loaded the machine, slower copies only close a group
  // sooner.
  if (const std::string why = WhyNotTraceable(); !why.empty()) GTEST_SKIP() << why;
  const TempDir dir;
  const TempDir logs;
  const std::string log =
      TracedRun(dir.path(), logs / "strace.log", 300,
                {"-e", "trace=linkat,write,read", "-e", "inject=read:delay_exit=3000"});
  std::size_t named = 0;
  bool line_seen = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line) && !line_seen;) {
    if (std::regex_search(line, kNamed)) ++named;
    line_seen = std::regex_search(line, kSucceededLine);
  }
  ASSERT_TRUE(line_seen) << log;
  EXPECT_LE(named, 64u) << "copies named before the first line";
}

}  // namespace
}  // namespace btndim
