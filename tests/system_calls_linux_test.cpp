// The system calls of the usual icon, as strace sees them: its file read in one call, its copy
// written in one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/run_checks.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many calls of `call` the strace log at `log` shows on the descriptor that the open call
// matching `opened` returned, up to that descriptor's close.
int CallsOnOpenedFile(const fs::path& log, const std::regex& opened, const std::string& call) {
  std::ifstream in(log);
  std::string line;
  std::string fd;
  int calls = 0;
  const std::regex returned(R"(= (\d+)$)");
  while (std::getline(in, line)) {
    std::smatch match;
    if (fd.empty()) {
      if (std::regex_search(line, opened) && std::regex_search(line, match, returned)) {
        fd = match[1];
      }
      continue;
    }
    if (line.rfind("close(" + fd + ")", 0) == 0) break;
    if (line.rfind(call + "(" + fd + ",", 0) == 0) ++calls;
  }
  return fd.empty() ? -1 : calls;
}

TEST(SystemCallLinuxTest, TheUsualIconIsReadInOneCallAndItsCopyWrittenInOne) {
  const fs::path strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "needs strace (apt-get install strace)";
  if (UnderEmulation()) GTEST_SKIP() << "strace would see the emulator's system calls";
  if (kSanitized) GTEST_SKIP() << "LeakSanitizer does not work under ptrace";
  const TempDir dir;
  const TempDir logs;
  const Bytes icon = Icon(64, 64);  // uncompressed 32-bit, 64 x 64: the usual button icon
  WriteFile(dir / "icon.tga", icon);
  const fs::path log = logs / "strace.log";
  LaunchOptions options;
  options.executable = strace;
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

}  // namespace
}  // namespace btndim
