// Requests to end (SIGTERM) that come at the moments where they were once held up: just before
// the key wait, and while btndim's terminal output is blocked because nobody reads it. Each must
// end btndim at once, by that signal, with its copies whole.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
using std::chrono::milliseconds;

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

TEST(StopTest, ARequestJustBeforeTheKeyWaitEndsTheProgram) {
  // strace delivers SIGTERM as btndim makes its first terminal call (ioctl) of the key wait,
  // after the run's last look at the requests and before the key wait's own handlers are in.
  const std::filesystem::path strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  const TempDir dir;
  const Bytes icon = Icon(8, 8);
  WriteFile(dir / "icon.tga", icon);
  LaunchOptions options;
  options.executable = strace;
  options.args = {"-f",
                  "-o",
                  "/dev/null",
                  "-e",
                  "trace=ioctl",
                  "-e",
                  "inject=ioctl:signal=SIGTERM:when=1",
                  BtndimPath().string()};
  options.timeout = milliseconds(20000);
  TerminalSession session(dir.path(), options);

  // No key is typed: only the request can end it. strace dies of the signal its child died of.
  const std::optional<int> status = session.WaitForExit();
  if (status && WIFEXITED(*status) && session.output().find("PTRACE") != std::string::npos) {
    GTEST_SKIP() << "strace cannot trace here: " << session.output();
  }
  EXPECT_TRUE(DiedOf(SIGTERM, status)) << session.output();
  EXPECT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));
}

TEST(StopTest, ARequestWhileNobodyReadsTheTerminalEndsTheProgram) {
  if (!std::filesystem::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall";
  constexpr int kCount = 2000;
  const TempDir dir;
  const Bytes icon = Icon(16, 16);
  for (int i = 0; i < kCount; ++i) {
    WriteFile(dir / ("icon" + std::to_string(10000 + i) + ".tga"), icon);
  }
  LaunchOptions options;
  options.timeout = milliseconds(20000);
  TerminalSession session(dir.path(), options);
  ASSERT_TRUE(session.WaitForOutput("\nListing of .tga files\n\nicon"));
  // Ctrl-S: the terminal stops its output, so btndim's next line blocks in write(), which /proc
  // shows.
  session.Type("\x13");
  for (int tries = 0; BlockedSystemCall(session.pid()) != SYS_write; ++tries) {
    ASSERT_LT(tries, 4000) << "btndim never blocked on its terminal";
    std::this_thread::sleep_for(milliseconds(5));
  }

  session.Signal(SIGTERM);

  EXPECT_TRUE(DiedOf(SIGTERM, session.WaitForExit()));
  // It stopped early, with whole copies only.
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("DIS", 0) != 0) continue;
    ++copies;
    EXPECT_EQ(ReadBytes(entry.path()), DisabledCopyOf(icon)) << name;
  }
  EXPECT_LT(copies, kCount);
}

}  // namespace
}  // namespace btndim
