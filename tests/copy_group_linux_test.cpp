// The pipeline of copies, in one process, with the syncing threads held at a gate: this file's
// fdatasync() and sync_file_range() stand in for the system's (a program's own definition comes
// before the C library's), and wait while the gate is shut. The group's lines go to a console of
// the test's own. So the moments that a disk's pace decides elsewhere are the test's to choose:
// a group still being synced while the next fills, and the run of entries that comes then.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/copy_group.h"
#include "image/size_limit.h"
#include "platform/console.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace {

// The gate the syncing threads pass, and what the test sees of them: each field under `mutex`.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool shut = false;
  int arrived = 0;  // syncs that came to the gate
  int passed = 0;   // syncs done
  std::string console;
};
Gate g_gate;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void Pass() {
  std::unique_lock<std::mutex> lock(g_gate.mutex);
  ++g_gate.arrived;
  g_gate.changed.notify_all();
  g_gate.changed.wait(lock, [] { return !g_gate.shut; });
}

void Passed() {
  const std::lock_guard<std::mutex> lock(g_gate.mutex);
  ++g_gate.passed;
  g_gate.changed.notify_all();
}

}  // namespace

extern "C" int fdatasync(int fd) {
  Pass();
  const int result = Real<int (*)(int)>("fdatasync")(fd);
  Passed();
  return result;
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags) {
  const bool waits = (flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0;
  if (waits) Pass();
  const int result =
      Real<int (*)(int, off64_t, off64_t, unsigned)>("sync_file_range")(fd, offset, count, flags);
  if (waits) Passed();
  return result;
}

// Linked in place of the terminal's console, whose object file is then never taken from the
// platform library.
namespace btndim {
void ConsolePrint(std::string_view text) {
  const std::lock_guard<std::mutex> lock(g_gate.mutex);
  g_gate.console.append(text);
}
}  // namespace btndim

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers

// Room for 16 open copies: a group's share is 8, one a syncing thread.
constexpr std::size_t kMostOpen = 16;
constexpr int kShare = 8;

class CopyGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::lock_guard<std::mutex> lock(g_gate.mutex);
    g_gate.shut = true;
    g_gate.arrived = 0;
    g_gate.passed = 0;
    g_gate.console.clear();
  }
  void TearDown() override { Open(); }

  static void Open() {
    const std::lock_guard<std::mutex> lock(g_gate.mutex);
    g_gate.shut = false;
    g_gate.changed.notify_all();
  }
  // Waits until `count` syncs came to the gate, or passed it; false after `limit`.
  static bool WaitFor(int count, bool passed,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(g_gate.mutex);
    return g_gate.changed.wait_for(
        lock, limit, [&] { return (passed ? g_gate.passed : g_gate.arrived) >= count; });
  }
  static std::string Console() {
    const std::lock_guard<std::mutex> lock(g_gate.mutex);
    return g_gate.console;
  }

  // An icon that makes a copy, and one too big to, in the folder.
  std::string Icon(const std::string& name) {
    WriteFile(dir_ / name, testing::Icon(4, 4));
    return name;
  }
  std::string TooBig(const std::string& name) {
    WriteFile(dir_ / name, testing::Icon(kSizeLimit + 1, 2));
    return name;
  }

  const TempDir dir_;
  const ScopedChdir in_dir_{dir_.path()};
};

// How many descriptors this process holds open.
int OpenDescriptors() {
  std::error_code error;
  const auto count = std::distance(std::filesystem::directory_iterator("/proc/self/fd", error),
                                   std::filesystem::directory_iterator());
  return static_cast<int>(count);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(CopyGroupTest, LinesWithoutACopyWaitForTheGroupBeingSyncedAndThoseQueuedBeforeThem) {
  std::vector<std::string> expected;
  CopyGroup group(kMostOpen);
  for (int i = 0; i < kShare; ++i) {
    group.Add(Icon("icon" + std::to_string(i) + ".tga"));
    expected.push_back(Line("icon" + std::to_string(i) + ".tga", kSucceeded));
  }
  // The share is full: the group is handed over, and held at the gate.
  ASSERT_TRUE(WaitFor(kShare, false));
  group.Add(TooBig("bigA.tga"));
  group.Add(TooBig("bigB.tga"));
  EXPECT_EQ(Console(), "") << "a line came while the group before it was still being synced";

  Open();
  ASSERT_TRUE(WaitFor(kShare, true));
  // The threads mark the group done just after their last sync; the next entry sees it so.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  group.Add(TooBig("bigC.tga"));
  group.Close();
  for (const char* name : {"bigA.tga", "bigB.tga", "bigC.tga"}) {
    expected.push_back(Line(name, kTooBig));
  }
  EXPECT_EQ(Console(), Lines(expected));
}

TEST_F(CopyGroupTest, TheNextGroupWaitsForTheOneBeingSynced) {
  std::vector<std::string> expected;
  const int before = OpenDescriptors();
  // The run, on a thread of its own: its second group's hand-over waits at the gate too.
  std::thread run([&] {
    CopyGroup group(kMostOpen);
    for (int i = 0; i < 2 * kShare + 1; ++i) {
      group.Add(Icon("icon" + std::to_string(10 + i) + ".tga"));
    }
    group.Close();
  });
  for (int i = 0; i < 2 * kShare + 1; ++i) {
    expected.push_back(Line("icon" + std::to_string(10 + i) + ".tga", kSucceeded));
  }
  ASSERT_TRUE(WaitFor(kShare, false));
  // The second group is full once both groups' copies are open, each on a descriptor of its own;
  // a hand-over that did not wait would bring its syncs to the gate right after.
  for (int tries = 0; OpenDescriptors() < before + 2 * kShare && tries < 10'000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(OpenDescriptors(), before + 2 * kShare) << "the second group was never made";
  EXPECT_FALSE(WaitFor(kShare + 1, false, std::chrono::seconds(1)))
      << "a second group was synced while the first was in hand";
  EXPECT_EQ(Console(), "");
  Open();
  run.join();
  EXPECT_EQ(Console(), Lines(expected));
  for (int i = 0; i < 2 * kShare + 1; ++i) {
    const std::string name = "icon" + std::to_string(10 + i) + ".tga";
    EXPECT_EQ(ReadBytes(dir_ / ("DIS" + name)), DisabledCopyOf(testing::Icon(4, 4))) << name;
  }
}

}  // namespace
}  // namespace btndim
