// The built btndim killed outright (SIGKILL, which nothing can catch) at random moments of a long
// run, with and without a terminal, and where the file system has no unnamed files: the folder
// must never hold anything but the inputs and complete, correct copies (and, on the way of
// temporary names, at most the one temporary file a kill can leave, which no search lists), and
// a run afterwards must make every copy still missing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/run_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unnamed_files.h"
#include "tools/sample_icon.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kIcons = 2000;
constexpr int kKills = 100;

enum class Way { kNoTerminal, kTerminal, kTemporaryNames };

// A folder of kIcons icons of a few kinds, 64 x 64 in several forms, and what their copies are.
class IconFolder {
 public:
  IconFolder() {
    for (const char* name : {"raw32", "raw32", "rle32", "raw24", "rlemapped8x24"}) {
      const auto pixels =
          tools::SampleIconPixels(64, 64, static_cast<unsigned>(kinds_.size()), true);
      kinds_.push_back(tools::TgaFileInForm(tools::FormNamed(name), 64, 64, pixels));
      copies_.push_back(DisabledCopyOf(kinds_.back()));
    }
    for (int i = 0; i < kIcons; ++i) WriteFile(dir_ / Name(i), kinds_[Kind(i)]);
  }

  const fs::path& path() const { return dir_.path(); }

  // How many copies (and temporary files) the folder holds now.
  int Made() const {
    int made = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir_.path(), ignored)) {
      made += entry.path().filename().string().rfind("icon", 0) == 0 ? 0 : 1;
    }
    return made;
  }

  // Returns once the folder holds at least `count` copies, or after `limit`.
  void WaitUntilMade(int count, std::chrono::milliseconds limit) const {
    const auto end = Clock::now() + limit;
    while (Made() < count && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  // Removes every copy and temporary file, so the next run has the whole folder to do.
  void RemoveMade() const {
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().rfind("icon", 0) != 0) fs::remove(entry.path());
    }
  }

  // Returns once no temporary file is left, or after a few seconds.
  void WaitUntilNoTemporaryFile() const {
    for (int tries = 0; tries < 1000; ++tries) {
      bool temporary = false;
      for (const auto& entry : fs::directory_iterator(dir_.path())) {
        temporary = temporary || entry.path().filename().string().rfind(".btndim-", 0) == 0;
      }
      if (!temporary) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Checks every entry: an input as it was, a complete and correct copy, or, where temporary
  // names are allowed, a temporary file. Returns how many copies and temporary files there are.
  std::pair<int, int> Check(bool temporary_allowed) const {
    int copies = 0;
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".btndim-", 0) == 0 && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".tmp") == 0) {
        EXPECT_TRUE(temporary_allowed) << name;
        ++temporaries;
        continue;
      }
      const bool is_copy = name.rfind("DIS", 0) == 0;
      const std::string input = is_copy ? name.substr(3) : name;
      if (input.rfind("icon", 0) != 0) {
        ADD_FAILURE() << "a stray entry: " << name;
        continue;
      }
      const std::size_t kind = Kind(std::stoi(input.substr(4, 5)));
      EXPECT_EQ(ReadBytes(entry.path()), (is_copy ? copies_ : kinds_)[kind]) << name;
      copies += is_copy ? 1 : 0;
    }
    return {copies, temporaries};
  }

 private:
  static std::string Name(int i) { return "icon" + std::to_string(10000 + i) + ".tga"; }
  std::size_t Kind(int i) const { return static_cast<std::size_t>(i) % kinds_.size(); }

  TempDir dir_;
  std::vector<Bytes> kinds_;
  std::vector<Bytes> copies_;
};

bool KilledOutright(const std::optional<int>& status) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

class KillTest : public ::testing::TestWithParam<Way> {};

TEST_P(KillTest, AKillAtAnyMomentLeavesOnlyCompleteCopies) {
  const Way way = GetParam();
  LaunchOptions options;
  options.refuse_unnamed_files = way == Way::kTemporaryNames;
  if (options.refuse_unnamed_files && !CanRefuseUnnamedFiles()) {
    GTEST_SKIP() << "no seccomp filter can be installed to refuse unnamed files";
  }
  // Under Wine a whole run takes several seconds, more on a busy machine.
  if (UnderWine()) options.timeout = std::chrono::milliseconds(120'000);
  const IconFolder folder;

  // Where the kills fall is decided by what the run has done, not by the clock, so a loaded
  // machine moves them with the run: each kill waits for the k-th copy to appear and then up to
  // a few milliseconds more, so it lands while copies are written unnamed as well as while they
  // are named. k stays a group (256 entries) short of the end, so a whole group of the run is
  // still to come however late the watch sees copy k; on a terminal, which this test does not
  // read, below the copies made before the lines fill it.
  constexpr int kMostInAGroup = 256;
  int reach = kIcons - kMostInAGroup;
  if (way == Way::kTerminal) {
    TerminalSession session(folder.path(), options);
    for (int made = -1; made != folder.Made();) {
      made = folder.Made();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    reach = folder.Made();
    ASSERT_GT(reach, 10) << "the terminal held no lines";
    session.Signal(SIGKILL);
    static_cast<void>(session.WaitForExit());
  }

  std::mt19937 random(20261222);
  int killed_in_the_run = 0;
  int temporaries_left = 0;
  // Under Wine each run starts a Windows process, many times slower.
  const int kills = UnderWine() ? kKills / 5 : kKills;
  const auto wait_limit = UnderWine() ? std::chrono::milliseconds(60'000) : kTimeout;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE(kill);
    folder.RemoveMade();
    const int after_copies = static_cast<int>(random() % static_cast<unsigned>(reach));
    const std::chrono::microseconds delay(random() % 5000);
    SCOPED_TRACE(::testing::Message()
                 << "killed " << delay.count() << " us after copy " << after_copies);
    std::optional<int> status;
    if (way == Way::kTerminal) {
      TerminalSession session(folder.path(), options);
      folder.WaitUntilMade(after_copies, wait_limit);
      std::this_thread::sleep_for(delay);
      session.Signal(SIGKILL);
      status = session.WaitForExit();
    } else {
      DetachedRun run(folder.path(), options);
      folder.WaitUntilMade(after_copies, wait_limit);
      std::this_thread::sleep_for(delay);
      run.Signal(SIGKILL);
      status = run.WaitForExit();
    }
    ASSERT_TRUE(status) << "btndim did not end";
    killed_in_the_run += KilledOutright(status) ? 1 : 0;
    // Wine's server closes a killed process's handles after the process is gone, and with them
    // deletes the files marked for it: wait for that.
    if (UnderWine()) folder.WaitUntilNoTemporaryFile();
    // On Windows a kill between creating the temporary file and marking it for deletion
    // leaves that one file.
    const auto [copies, temporaries] = folder.Check(options.refuse_unnamed_files || UnderWine());
    EXPECT_LE(temporaries, 1);
    temporaries_left += temporaries;
    if (::testing::Test::HasFailure()) break;
  }
  // Every kill waited for a copy the run had still to make, with a group to go after it; on a
  // loaded machine the watch itself may see copy k late, and a tenth or so of the kills come
  // after the run (79 to 100 of 100 fell in it in 20 runs under 15 busy loops on 15 cores). Half
  // is what the test needs to show anything.
  EXPECT_GE(killed_in_the_run, kills / 2);

  // A run afterwards makes every copy that is missing.
  {
    DetachedRun run(folder.path(), options);
    ASSERT_TRUE(ExitedWithZero(run.WaitForExit()));
  }
  const auto [copies, temporaries] = folder.Check(options.refuse_unnamed_files || UnderWine());
  EXPECT_EQ(copies, kIcons);
  std::printf("%d of %d kills fell in the run; temporary files left: %d\n", killed_in_the_run,
              kills, temporaries_left);
}

std::string WayName(const ::testing::TestParamInfo<Way>& way) {
  switch (way.param) {
    case Way::kNoTerminal:
      return "WithoutATerminal";
    case Way::kTerminal:
      return "OnATerminal";
    case Way::kTemporaryNames:
      return "ByTemporaryNames";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Ways, KillTest,
                         ::testing::Values(Way::kNoTerminal, Way::kTerminal, Way::kTemporaryNames),
                         WayName);

}  // namespace
}  // namespace btndim
