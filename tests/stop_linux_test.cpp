// Requests to end (SIGTERM) at the moments where they were once held up: just before the key
// wait, while btndim's terminal output is blocked because nobody reads it, and while a file is
// converted whose line will block. Each must end btndim at once, by that signal, with its copies
// whole and the terminal as it was.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;
using std::chrono::milliseconds;

const fs::path kStrace = "/usr/bin/strace";
// A stop ends btndim within a moment; one that waits for a reader never does.
constexpr milliseconds kPromptly{2000};
// The copies that a stop still names: those of the group at hand, at most this many.
constexpr int kMostInAGroup = 256;

::testing::AssertionResult DiedOf(int signal_number, const std::optional<int>& status) {
  if (!status) return ::testing::AssertionFailure() << "btndim did not end in time";
  if (WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "wait status " << *status;
}

// The system call a process is blocked in, by number, from /proc; -1 if it runs or is unknown.
long BlockedSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return -1;
  return number;
}

// Whether btndim waits for room on its terminal: in its ppoll(), or in a write() that blocks.
bool WaitsOnTheTerminal(pid_t pid) {
  const long call = BlockedSystemCall(pid);
  return call == SYS_ppoll || call == SYS_write;
}

// Whether btndim comes to wait for room on its terminal within 20 s.
bool WaitsOnTheTerminalSoon(pid_t pid) {
  for (int tries = 0; tries < 4000; ++tries) {
    if (WaitsOnTheTerminal(pid)) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

// strace as the program run, with `signal` injected at the `when`-th call of `calls`.
LaunchOptions StopInjectedAt(const std::string& calls, int when,
                             const std::string& signal = "SIGTERM") {
  LaunchOptions options;
  options.executable = kStrace;
  options.args = {"-o",
                  "/dev/null",
                  "-e",
                  "trace=" + calls,
                  "-e",
                  "inject=" + calls + ":signal=" + signal + ":when=" + std::to_string(when),
                  BtndimPath().string()};
  return options;
}

// A folder of many small icons: their lines fill a terminal that nobody reads long before the
// run ends.
class ManyIcons {
 public:
  static constexpr int kCount = 3000;

  ManyIcons() {
    for (int i = 0; i < kCount; ++i) {
      WriteFile(dir_ / ("icon" + std::to_string(10000 + i) + ".tga"), icon_);
    }
  }

  const fs::path& path() const { return dir_.path(); }

  // Checks that every copy is whole; returns how many there are.
  int CheckCopies() const {
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("icon", 0) == 0) continue;
      ++copies;
      EXPECT_EQ(ReadBytes(entry.path()), copy_) << name;
    }
    return copies;
  }

  void RemoveCopies() const {
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().rfind("icon", 0) != 0) fs::remove(entry.path());
    }
  }

  // How many entry lines the terminal takes, nobody reading, before one blocks: counted in a run
  // under strace, as btndim writes them. A copy is named before its line is written, so however
  // the groups fall, every run names more copies than this before a line blocks.
  int LinesBeforeTheTerminalFills() const {
    RemoveCopies();
    const TempDir logs;
    const fs::path log = logs / "writes";
    LaunchOptions options;
    options.executable = kStrace;
    options.args = {"-o", log.string(), "-e", "trace=write", BtndimPath().string()};
    const TerminalSession session(path(), options);
    std::vector<std::string> writes;
    for (int tries = 0;; ++tries) {
      if (tries > 4000) {
        ADD_FAILURE() << "btndim never blocked on its terminal";
        return 0;
      }
      writes.clear();
      std::ifstream in(log);
      bool blocked = false;
      for (std::string call; std::getline(in, call);) {
        writes.push_back(call);
        blocked |= call.find("EAGAIN") != std::string::npos;
      }
      if (blocked) break;
      std::this_thread::sleep_for(milliseconds(5));
    }
    // A line of an icon here is its 13-character name in the 30-column field, and the outcome.
    const std::string whole =
        " = " + std::to_string(30 + std::string(" Successfully Disabled!\n").size());
    int lines = 0;
    for (const std::string& call : writes) {
      if (call.find("\"icon") == std::string::npos) continue;
      if (call.size() < whole.size() ||
          call.compare(call.size() - whole.size(), whole.size(), whole) != 0)
        break;
      ++lines;
    }
    EXPECT_LT(lines, kCount) << "the terminal held every line";
    RemoveCopies();
    return lines;
  }

 private:
  TempDir dir_;
  Bytes icon_ = Icon(16, 16);
  Bytes copy_ = DisabledCopyOf(icon_);
};

// The terminal settings btndim found, back again: canonical mode and echo.
::testing::AssertionResult TerminalAsItWas(const TerminalSession& session) {
  const termios settings = session.Settings();
  if ((settings.c_lflag & ICANON) != 0 && (settings.c_lflag & ECHO) != 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "lflag " << std::oct << settings.c_lflag;
}

// Skips unless strace can trace here; strace dies of the signal its child died of.
bool StraceRefused(TerminalSession& session, const std::optional<int>& status) {
  return status && WIFEXITED(*status) && session.output().find("PTRACE") != std::string::npos;
}

// What /proc and strace see of btndim under emulation is the emulator's own system calls, by the
// host's numbers, so these tests mean nothing there.
class StopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UnderEmulation())
      GTEST_SKIP() << "btndim runs under an emulator: its system calls are not its own";
  }
};

// Runs btndim under strace in `folder`, stopped as `options` say, with nobody reading its
// terminal: it must end by SIGTERM within a moment, the terminal as it was, at most
// `most_copies` copies made, each whole. False where strace cannot trace here.
bool EndsPromptlyOnItsBlockedTerminal(const ManyIcons& folder, const LaunchOptions& options,
                                      int most_copies) {
  folder.RemoveCopies();
  TerminalSession session(folder.path(), options);
  const std::optional<int> status = session.WaitForExitUnread(kPromptly);
  if (StraceRefused(session, status)) return false;
  EXPECT_TRUE(DiedOf(SIGTERM, status));
  EXPECT_TRUE(TerminalAsItWas(session));
  EXPECT_LE(folder.CheckCopies(), most_copies);
  return true;
}

TEST_F(StopTest, ARequestJustBeforeTheKeyWaitEndsTheProgram) {
  // strace delivers SIGTERM as btndim makes its first terminal call (ioctl) of the key wait,
  // after the run's last look at the requests.
  if (!fs::exists(kStrace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  const TempDir dir;
  const Bytes icon = Icon(8, 8);
  WriteFile(dir / "icon.tga", icon);
  LaunchOptions options = StopInjectedAt("ioctl", 1);
  options.timeout = milliseconds(20000);
  TerminalSession session(dir.path(), options);

  // No key is typed: only the request can end it.
  const std::optional<int> status = session.WaitForExit();
  if (StraceRefused(session, status)) GTEST_SKIP() << "strace cannot trace here";
  EXPECT_TRUE(DiedOf(SIGTERM, status)) << session.output();
  EXPECT_TRUE(TerminalAsItWas(session));
  EXPECT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));
}

TEST_F(StopTest, ARequestWhileNobodyReadsTheTerminalEndsTheProgram) {
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall";
  const ManyIcons folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(WaitsOnTheTerminalSoon(session.pid())) << "btndim never blocked on its terminal";

  session.Signal(SIGTERM);

  EXPECT_TRUE(DiedOf(SIGTERM, session.WaitForExitUnread(kPromptly)));
  EXPECT_TRUE(TerminalAsItWas(session));
  EXPECT_LT(folder.CheckCopies(), ManyIcons::kCount);
}

TEST_F(StopTest, ARequestWhileAFileIsConvertedEndsTheRunThoughItsLineBlocks) {
  // The request comes as a copy is named whose line will be the last that fits on the terminal,
  // or the first that does not: it must not wait for a reader. The rest of that copy's group is
  // named, and no more. Named by linkat() (an unnamed file) or renameat2() (a temporary name).
  if (!fs::exists(kStrace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  const ManyIcons folder;
  const int lines = folder.LinesBeforeTheTerminalFills();
  ASSERT_GT(lines, 1);
  for (const int when : {lines, lines + 1}) {
    SCOPED_TRACE(::testing::Message() << "SIGTERM at naming copy " << when);
    if (!EndsPromptlyOnItsBlockedTerminal(folder, StopInjectedAt("linkat,renameat2", when),
                                          when + kMostInAGroup - 1)) {
      GTEST_SKIP() << "strace cannot trace here";
    }
  }
}

TEST_F(StopTest, RequestsAtRandomMomentsOfARunOnABlockedTerminalEachEndIt) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  const ManyIcons folder;
  const int lines = folder.LinesBeforeTheTerminalFills();
  ASSERT_GT(lines, 1);
  // Each of these calls comes at least once a file, so its n-th call, for n up to the lines the
  // terminal takes, comes in every such run: converting, naming, writing a line, looking for a
  // request. The wait itself is the first ppoll(). The group at hand is named, and no more.
  const std::vector<std::string> calls = {"openat", "%fstat", "read",         "write",
                                          "linkat", "close",  "rt_sigpending"};
  std::mt19937 random(20261224);
  for (int stop = 0; stop < 30; ++stop) {
    const bool in_the_wait = stop == 0;
    const std::string call = in_the_wait ? "ppoll" : calls[random() % calls.size()];
    const int when =
        in_the_wait ? 1 : 1 + static_cast<int>(random() % static_cast<unsigned>(lines));
    SCOPED_TRACE(::testing::Message() << "SIGTERM at " << call << " number " << when);
    if (!EndsPromptlyOnItsBlockedTerminal(folder, StopInjectedAt(call, when),
                                          lines + kMostInAGroup)) {
      GTEST_SKIP() << "strace cannot trace here";
    }
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_F(StopTest, AHangUpAsACopyIsWrittenKeepsEveryCopyMadeSoFar) {
  // Between two files, not in the middle of one: the hang-up comes as the sixth copy is written
  // (the banner and the heading are the first two writes), and the copies written by then are
  // named, that one included, before btndim ends by it. Ending at once would leave none.
  if (!fs::exists(kStrace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  const TempDir dir;
  const Bytes icon = Icon(8, 8);
  for (int i = 0; i < 20; ++i) WriteFile(dir / ("icon" + std::to_string(10 + i) + ".tga"), icon);
  TerminalSession session(dir.path(), StopInjectedAt("write", 8, "SIGHUP"));

  const std::optional<int> status = session.WaitForExit();
  if (StraceRefused(session, status)) GTEST_SKIP() << "strace cannot trace here";
  EXPECT_TRUE(DiedOf(SIGHUP, status)) << session.output();
  EXPECT_TRUE(TerminalAsItWas(session));
  int copies = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("DIS", 0) != 0) continue;
    ++copies;
    EXPECT_EQ(ReadBytes(entry.path()), DisabledCopyOf(icon)) << entry.path();
  }
  EXPECT_EQ(copies, 6);
}

TEST_F(StopTest, ATerminalThatTakesPartOfALineGetsTheRestOnceItIsRead) {
  // Nobody reads the terminal until btndim waits for room on it: by then a write has taken part
  // of a line. Read at last, every line is whole, once, and in its place.
  if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall";
  const ManyIcons folder;
  TerminalSession session(folder.path());
  ASSERT_TRUE(WaitsOnTheTerminalSoon(session.pid())) << "btndim never blocked on its terminal";

  ASSERT_TRUE(session.WaitUntilKeyWait());
  session.Type("x");
  ASSERT_TRUE(session.WaitForExit());
  std::vector<std::string> lines;
  std::vector<std::string> copies;
  for (int i = 0; i < ManyIcons::kCount; ++i) {
    const std::string name = "icon" + std::to_string(10000 + i) + ".tga";
    lines.push_back(Line(name, kSucceeded));
    copies.push_back("DIS" + name);
  }
  ExpectListing(session.output(), lines, copies);
}

}  // namespace
}  // namespace btndim
