// The built btndim on a disk that fills up: a small file system of its own, in a private mount
// namespace, which only Linux gives an unprivileged test (or root in a container) this way.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/outcomes.h"
#include "tests/support/run_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

std::string IconName(int i) { return "icon" + std::to_string(10000 + i) + ".tga"; }

// A folder of its own file system, with `size` bytes of room, for this process and its children
// only: a private mount namespace goes away with the process, so nothing outlives a crash.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& where, const std::string& size) : where_(where) {
    if (::unshare(CLONE_NEWNS) != 0) {
      refusal_ = std::string("unshare: ") + std::strerror(errno);
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      refusal_ = std::string("private mounts: ") + std::strerror(errno);
    } else if (::mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       ("size=" + size + ",mode=0755").c_str()) != 0) {
      refusal_ = std::string("mount tmpfs: ") + std::strerror(errno);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (refusal_.empty()) ::umount2(where_.c_str(), MNT_DETACH);
  }

  // Why the file system could not be made; empty if it was.
  [[nodiscard]] const std::string& refusal() const { return refusal_; }

 private:
  fs::path where_;
  std::string refusal_;
};

TEST(FaultLinuxTest, FullDiskLeavesEveryCopyCompleteOrAbsent) {
  const TempDir dir;
  // 12 icons of 16 KiB and 12 of a few bytes fill about 216 KiB of the 300; the copies can't all
  // fit, and once the big ones stop fitting the small ones still may.
  const SmallFileSystem disk(dir.path(), "300k");
  if (!disk.refusal().empty()) GTEST_SKIP() << "no small file system here: " << disk.refusal();
  Outcomes outcomes;
  for (int i = 0; i < 24; ++i) {
    const Bytes icon = i % 2 == 0 ? Icon(64, 64, static_cast<unsigned>(i)) : Icon(2, 2);
    WriteFile(dir / IconName(i), icon);
    outcomes.Allow(IconName(i), kSucceeded, DisabledCopyOf(icon));
    outcomes.Allow(IconName(i), CannotWrite("DIS" + IconName(i)));
    outcomes.Allow(IconName(i), CannotCreate("DIS" + IconName(i)));
  }
  const Files before = Snapshot(dir.path());

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  const std::vector<std::string> lines = ListingLines(run.output);
  const Outcomes::Seen seen = outcomes.Check(lines, dir.path());
  EXPECT_EQ(seen.inputs.size(), 24u);
  EXPECT_EQ(CopiesIn(dir.path()), seen.copies);
  const auto count = [&](const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != line.npos; });
  };
  EXPECT_GT(count(kSucceeded), 0);
  EXPECT_GT(count("Could not write output file"), 0);
  EXPECT_EQ(NewFiles(before, Snapshot(dir.path())).size(), seen.copies.size());
}

}  // namespace
}  // namespace btndim
