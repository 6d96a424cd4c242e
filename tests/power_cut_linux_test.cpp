// The built btndim on disk file systems of their own (ext4, xfs and btrfs, each on a loop device)
// that are stopped as a power cut leaves them: the shutdown ioctl without a flush of the log
// throws away whatever the file system had not yet put on its disk, which is what a machine that
// loses power keeps. Mounted again, the folder must hold every input as it was and each copy
// complete or absent, never empty or short; after a run that ended, every copy, since its line
// said so. Cut mid-run (without a terminal, and on one, where every line read before the cut
// must tell of a copy that is there after it), at the end, and 10 s and 30 s after, when an
// unsynced name is on the disk long before its data. The trials run side by side, each on its
// own file system; whatever happens in one, its file system is unmounted at the end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/unique_fd_posix.h"
#include "tests/support/btndim_process.h"
#include "tests/support/command.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/loop_device_linux.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The shutdown ioctl of ext4, xfs and btrfs (also called EXT4_IOC_SHUTDOWN, XFS_IOC_GOINGDOWN and
// BTRFS_IOC_SHUTDOWN), and its flag that drops the log instead of writing it out.
constexpr unsigned long kShutDown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kWithoutLogFlush = 2;

constexpr int kIcons = 1000;

// A file system of `type` made afresh in an image file and mounted on a loop device of its own,
// taken without a race and freed once unmounted, unmounted again at the end.
class LoopFileSystem {
 public:
  LoopFileSystem(const std::string& type, const fs::path& dir)
      : type_(type), image_(dir / "disk.img"), mount_point_(dir / "mnt") {
    fs::create_directory(mount_point_);
    // xfs takes 300 MB at the least; the image is sparse, in memory like the rest of the tests.
    {
      std::FILE* image = std::fopen(image_.c_str(), "w");
      if (image) std::fclose(image);
    }
    fs::resize_file(image_, 320u << 20);
    const std::string mkfs = "mkfs." + type;
    if (RunCommand({mkfs, type == "ext4" ? "-F" : "-f", "-q", image_.string()}) != 0) {
      refusal_ = mkfs + " failed or is missing";
    } else if (!Mount()) {
      refusal_ = "a loop device cannot be mounted here: " + error_;
    }
  }
  LoopFileSystem(const LoopFileSystem&) = delete;
  LoopFileSystem& operator=(const LoopFileSystem&) = delete;
  ~LoopFileSystem() { static_cast<void>(Unmount()); }

  const std::string& refusal() const { return refusal_; }
  const std::string& error() const { return error_; }
  const fs::path& path() const { return mount_point_; }

  bool Mount() {
    std::optional<LoopDevice> device = LoopDevice::Attach(image_, false, error_);
    if (!device) return false;
    std::optional<testing::Mount> mounted =
        testing::Mount::At(device->path(), mount_point_, type_, "", error_);
    if (!mounted) return false;
    device_.emplace(std::move(*device));
    mounted_.emplace(std::move(*mounted));
    return true;
  }
  // False if it stays mounted: something still holds it (the system probing the device it
  // just saw change, say) for longer than a few tries. The loop device goes with the mount.
  bool Unmount() {
    if (mounted_ && !mounted_->Unmount()) return false;
    mounted_.reset();
    device_.reset();
    return true;
  }
  // What a power cut leaves: the file system stops at once, and what its log held but had not
  // written is gone.
  bool CutThePower() const {
    const UniqueFd root(::open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::uint32_t flags = kWithoutLogFlush;
    return root.valid() && ::ioctl(root.get(), kShutDown, &flags) == 0;
  }

 private:
  std::string type_;
  fs::path image_;
  fs::path mount_point_;
  std::optional<LoopDevice> device_;
  std::optional<testing::Mount> mounted_;
  std::string refusal_;
  std::string error_;
};

enum class Moment { kMidRun, kMidRunOnATerminal, kAtTheEnd, kTenSecondsAfter, kThirtySecondsAfter };

const char* Named(Moment moment) {
  switch (moment) {
    case Moment::kMidRun:
      return "mid-run";
    case Moment::kMidRunOnATerminal:
      return "mid-run, on a terminal";
    case Moment::kAtTheEnd:
      return "at the end";
    case Moment::kTenSecondsAfter:
      return "10 s after";
    case Moment::kThirtySecondsAfter:
      return "30 s after";
  }
  return "";
}

struct Trial {
  std::string type;
  bool temporary_names = false;
  Moment moment = Moment::kAtTheEnd;
  // What it found.
  std::string refusal;
  std::string failure;
  bool run_ended = false;
  int complete = 0;
  int empty = 0;
  int damaged = 0;  // neither complete nor empty
  int temporaries = 0;
  // On a terminal: the copies that the lines read before the cut told of, and those of them
  // that are not complete after it.
  int told = 0;
  std::vector<std::string> told_but_not_there;
};

std::string IconName(int i) { return "icon" + std::to_string(10000 + i) + ".tga"; }

// The kinds of icon in the folder, and what their copies hold.
struct Kinds {
  Kinds() {
    for (unsigned seed = 0; seed < 4; ++seed) {
      icons.push_back(Icon(64, 64, seed));
      copies.push_back(DisabledCopyOf(icons.back()));
    }
  }
  std::vector<Bytes> icons;
  std::vector<Bytes> copies;
};

int CopiesIn(const fs::path& dir) {
  int copies = 0;
  std::error_code ignored;
  for (fs::directory_iterator it(dir, ignored), end; it != end; it.increment(ignored)) {
    copies += it->path().filename().string().rfind("DIS", 0) == 0 ? 1 : 0;
  }
  return copies;
}

// The inputs of the folder in the order the system lists them, which btndim's search takes.
std::vector<std::string> InputsInListingOrder(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (fs::directory_iterator it(dir, ignored), end; it != end; it.increment(ignored)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("icon", 0) == 0) names.push_back(name);
  }
  return names;
}

// The copies that the "Successfully Disabled!" lines of `output` tell of.
std::vector<std::string> CopiesToldOf(const std::string& output) {
  std::vector<std::string> copies;
  const std::string succeeded = "Successfully Disabled!\n";
  for (std::size_t at = output.find(succeeded); at != std::string::npos;
       at = output.find(succeeded, at + 1)) {
    const std::size_t line = output.rfind('\n', at);
    const std::size_t begin = line == std::string::npos ? 0 : line + 1;
    copies.push_back("DIS" + output.substr(begin, output.find(' ', begin) - begin));
  }
  return copies;
}

// btndim run in `icons` on a terminal, cut as a third of the lines have been read; the copies the
// lines read before the cut told of.
std::vector<std::string> RunOnATerminalAndCut(Trial& trial, const LoopFileSystem& disk,
                                              const fs::path& icons, const LaunchOptions& options) {
  const std::vector<std::string> order = InputsInListingOrder(icons);
  if (order.size() != static_cast<std::size_t>(kIcons)) {
    trial.failure = "the inputs are not all listed";
    return {};
  }
  TerminalSession session(icons, options);
  if (!session.WaitForOutput(order[kIcons / 3] + " ")) trial.failure = "no line came";
  const std::string read_before_the_cut = session.output();
  if (!disk.CutThePower()) trial.failure = "the shutdown ioctl is refused";
  // The rest of the run goes to a file system that has stopped; its lines are not on trial.
  static_cast<void>(session.WaitUntilKeyWait(true));
  session.Type("x");
  static_cast<void>(session.WaitForExit());
  return CopiesToldOf(read_before_the_cut);
}

// RunTrial() but for what it throws.
void RunTrialOrThrow(Trial& trial, const Kinds& kinds) {
  const TempDir dir;
  LoopFileSystem disk(trial.type, dir.path());
  if (!disk.refusal().empty()) {
    trial.refusal = disk.refusal();
    return;
  }
  const fs::path icons = disk.path() / "icons";
  fs::create_directory(icons);
  for (int i = 0; i < kIcons; ++i)
    WriteFile(icons / IconName(i), kinds.icons[static_cast<std::size_t>(i % 4)]);
  {
    // The inputs on the disk before the run: only the copies are on trial.
    const UniqueFd folder(::open(icons.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || ::syncfs(folder.get()) != 0) trial.failure = "the inputs did not sync";
  }
  LaunchOptions options;
  options.refuse_unnamed_files = trial.temporary_names;
  options.timeout = milliseconds(120'000);
  std::vector<std::string> told;
  if (trial.moment == Moment::kMidRunOnATerminal) {
    told = RunOnATerminalAndCut(trial, disk, icons, options);
  } else {
    DetachedRun run(icons, options);
    if (trial.moment == Moment::kMidRun) {
      for (int tries = 0; CopiesIn(icons) < kIcons / 3 && tries < 20'000; ++tries) {
        std::this_thread::sleep_for(milliseconds(1));
      }
      if (!disk.CutThePower()) trial.failure = "the shutdown ioctl is refused";
    }
    const std::optional<int> status = run.WaitForExit();
    trial.run_ended = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }
  if (trial.moment == Moment::kTenSecondsAfter) std::this_thread::sleep_for(seconds(10));
  if (trial.moment == Moment::kThirtySecondsAfter) std::this_thread::sleep_for(seconds(30));
  if ((trial.moment == Moment::kAtTheEnd || trial.moment == Moment::kTenSecondsAfter ||
       trial.moment == Moment::kThirtySecondsAfter) &&
      !disk.CutThePower()) {
    trial.failure = "the shutdown ioctl is refused";
  }
  if (!disk.Unmount()) {
    trial.failure = "the file system could not be unmounted after the cut";
    return;
  }
  if (!disk.Mount()) {
    trial.failure = "the file system did not mount again: " + disk.error();
    return;
  }
  std::error_code error;
  for (fs::directory_iterator it(icons, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(".btndim-", 0) == 0) {
      ++trial.temporaries;
      continue;
    }
    const bool is_copy = name.rfind("DIS", 0) == 0;
    const std::string input = is_copy ? name.substr(3) : name;
    const int i = std::stoi(input.substr(4, 5)) - 10000;
    const std::optional<Bytes> bytes = ReadBytes(it->path());
    if (!is_copy) {
      if (bytes != kinds.icons[static_cast<std::size_t>(i % 4)]) trial.failure = "changed: " + name;
    } else if (bytes == kinds.copies[static_cast<std::size_t>(i % 4)]) {
      ++trial.complete;
    } else if (bytes && bytes->empty()) {
      ++trial.empty;
    } else {
      ++trial.damaged;
    }
  }
  if (error) trial.failure = "the folder could not be listed after the cut: " + error.message();
  trial.told = static_cast<int>(told.size());
  for (const std::string& copy : told) {
    const std::string input = copy.substr(3);
    const std::optional<Bytes> bytes = ReadBytes(icons / copy);
    if (input.rfind("icon", 0) != 0 ||
        bytes !=
            kinds.copies[static_cast<std::size_t>(std::stoi(input.substr(4, 5)) - 10000) % 4]) {
      trial.told_but_not_there.push_back(copy);
    }
  }
}

// One trial, on a thread of its own: a file system that fails (a listing or a read that throws)
// fails the trial, and never ends the test before every trial has unmounted its own.
void RunTrial(Trial& trial, const Kinds& kinds) {
  try {
    RunTrialOrThrow(trial, kinds);
  } catch (const std::exception& error) {
    trial.failure = std::string("the trial threw: ") + error.what();
  } catch (...) {
    trial.failure = "the trial threw";
  }
}

TEST(PowerCutLinuxTest, EveryCopyIsCompleteOrAbsentAndEveryAnnouncedCopySurvives) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount loop devices";
  if (UnderEmulation() || UnderWine()) {
    GTEST_SKIP() << "the native run shows what the file systems keep; an emulator changes nothing";
  }
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  std::string error;
  // Before any thread starts: a process with threads cannot take a namespace of its own. Its
  // mounts, and the loop devices under them, go with it however it ends.
  if (!InMountNamespaceOfItsOwn(error)) GTEST_SKIP() << error;
  const Kinds kinds;
  std::vector<Trial> trials;
  for (const char* type : {"ext4", "xfs", "btrfs"}) {
    for (const bool temporary_names : {false, true}) {
      for (const Moment moment : {Moment::kMidRun, Moment::kMidRunOnATerminal, Moment::kAtTheEnd,
                                  Moment::kTenSecondsAfter, Moment::kThirtySecondsAfter}) {
        Trial trial;
        trial.type = type;
        trial.temporary_names = temporary_names;
        trial.moment = moment;
        trials.push_back(trial);
      }
    }
  }
  std::vector<std::thread> threads;
  for (Trial& trial : trials) threads.emplace_back(RunTrial, std::ref(trial), std::cref(kinds));
  for (std::thread& thread : threads) thread.join();

  for (const Trial& trial : trials) {
    if (!trial.refusal.empty()) GTEST_SKIP() << trial.type << ": " << trial.refusal;
  }
  for (const Trial& trial : trials) {
    SCOPED_TRACE(::testing::Message()
                 << trial.type << (trial.temporary_names ? ", temporary names" : ", unnamed files")
                 << ", cut " << Named(trial.moment));
    std::printf(
        "%-5s %-16s cut %-22s: %4d complete, %4d empty, %d damaged, %d absent, %d temporary, "
        "%d told of before the cut\n",
        trial.type.c_str(), trial.temporary_names ? "temporary names" : "unnamed files",
        Named(trial.moment), trial.complete, trial.empty, trial.damaged,
        kIcons - trial.complete - trial.empty - trial.damaged, trial.temporaries, trial.told);
    EXPECT_EQ(trial.failure, "");
    EXPECT_EQ(trial.told_but_not_there, std::vector<std::string>())
        << "lines read before the cut told of copies that are not there after it";
    if (trial.moment == Moment::kMidRunOnATerminal) {
      EXPECT_GT(trial.told, 0);
    }
    EXPECT_EQ(trial.empty, 0);
    EXPECT_EQ(trial.damaged, 0);
    // A kill leaves at most the one temporary file of the copy at hand; so does a power cut.
    EXPECT_LE(trial.temporaries, trial.temporary_names ? 1 : 0);
    if (trial.moment != Moment::kMidRun && trial.moment != Moment::kMidRunOnATerminal) {
      EXPECT_TRUE(trial.run_ended);
      EXPECT_EQ(trial.complete, kIcons) << "a copy the run made is gone";
      EXPECT_EQ(trial.temporaries, 0);
    }
  }
}

}  // namespace
}  // namespace btndim
