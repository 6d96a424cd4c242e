// The built btndim on file systems whose disk keeps recent writes in a volatile cache, which a
// power cut takes: every write and every flush of the cache that the file system sends its disk
// is recorded (a loop device on an image in a FUSE file system of the test's own), and the disk
// is rebuilt as a cut at a flush boundary may leave it: every write before the flush before it,
// and any subset of those after (none, all, a prefix, seeded random ones). Each such disk is
// mounted (the journal replayed) and must hold every copy complete or absent, and every copy
// that a "Successfully Disabled!" line read before the cut told of, complete; the file system's
// own checker must find nothing. A file system without a journal is judged after its own repair,
// since a cut can tear its folder whatever order its writes came in; an entry the repair finds
// no name for goes to lost+found, whole.
//
// BTNDIM_CRASH_CUTS sets how many flush boundaries each trial tries (default 40),
// BTNDIM_CRASH_SEEDS how many random subsets each (default 2), and BTNDIM_CRASH_FILE_SYSTEM
// names the one file system to try ("ext4 no journal", say; default: all); BTNDIM_CRASH_KEEP
// names a folder that keeps each state that fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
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
#include "tests/support/recording_disk_linux.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

constexpr int kIcons = 300;
// xfs takes 300 MB at the least; the images are sparse.
constexpr std::uint64_t kImageSize = 320ULL << 20;

struct FileSystem {
  const char* name;
  std::vector<std::string> mkfs;  // the device's path follows
  const char* type;
  const char* options;
  // Its own check of an image, read-only (the image's path follows); none without a journal.
  std::vector<std::string> check;
  // Whether btndim may put a group on it with one sync of the whole file system, while the
  // system holds little else unwritten: such a file system is tried both ways.
  bool synced_whole_when_quiet = false;
};

const std::vector<FileSystem>& FileSystems() {
  // ext4 writes its inode tables and journal at once, not from a thread after the mount.
  static const std::vector<FileSystem> all = {
      {"ext4",
       {"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0"},
       "ext4",
       "",
       {"e2fsck", "-fn"}},
      {"ext4 fast_commit",
       {"mkfs.ext4", "-q", "-F", "-O", "fast_commit", "-E",
        "lazy_itable_init=0,lazy_journal_init=0"},
       "ext4",
       "",
       {"e2fsck", "-fn"}},
      {"ext4 data=writeback",
       {"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0"},
       "ext4",
       "data=writeback",
       {"e2fsck", "-fn"}},
      {"ext4 no journal",
       {"mkfs.ext4", "-q", "-F", "-O", "^has_journal", "-E", "lazy_itable_init=0"},
       "ext4",
       "",
       {},
       true},
      {"xfs", {"mkfs.xfs", "-q", "-f"}, "xfs", "", {"xfs_repair", "-n", "-f"}},
      {"btrfs", {"mkfs.btrfs", "-q", "-f"}, "btrfs", "", {"btrfs", "check", "--readonly"}, true},
  };
  return all;
}

int FromEnvironment(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : otherwise;
}

std::string IconName(int i) { return "icon" + std::to_string(10000 + i) + ".tga"; }
int IconNumber(const std::string& name) { return std::stoi(name.substr(4, 5)) - 10000; }

// The kinds of icon in the folder, and what their copies hold.
struct Kinds {
  Kinds() {
    for (unsigned seed = 0; seed < 4; ++seed) {
      icons.push_back(Icon(64, 64, seed));
      copies.push_back(DisabledCopyOf(icons.back()));
    }
  }
  const Bytes& IconOf(int i) const { return icons[static_cast<std::size_t>(i % 4)]; }
  const Bytes& CopyOf(int i) const { return copies[static_cast<std::size_t>(i % 4)]; }
  std::vector<Bytes> icons;
  std::vector<Bytes> copies;
};

// A line that told of a copy, and how many disk steps were recorded when it was read.
struct ToldCopy {
  int icon = 0;
  std::size_t position = 0;
};

// One disk a cut may leave: the steps before `durable` (which ends at a flush), and of those
// from there to `cut`, the ones `kept` says.
struct CrashState {
  std::size_t durable = 0;
  std::size_t cut = 0;
  std::vector<bool> kept;  // one per step in [durable, cut)
  std::string how;
};

struct Findings {
  int states = 0;
  int copies_judged = 0;
  int broken_copies = 0;  // neither complete nor absent
  int lying_lines = 0;    // told of, and not complete after the cut
  int checker_findings = 0;
  int torn = 0;          // without a journal: told of or an input, in lost+found after the repair
  int folders_lost = 0;  // without a journal: states whose repair cleared the icons' folder
  int repaired = 0;      // without a journal: states the repair had to mend
  std::vector<std::string> failures;  // the first few, for the report
  void Fail(const std::string& what) {
    if (failures.size() < 8) failures.push_back(what);
  }
};

struct Trial {
  const FileSystem* file_system = nullptr;
  bool temporary_names = false;
  // What the system's figures tell btndim is unwritten (kB), where that chooses its way: the
  // machine's own figures, which other trials' disks swell, would choose it by chance.
  std::optional<long> unwritten_kb;
  std::string refusal;
  std::string failure;
  std::size_t steps = 0;
  std::size_t flushes = 0;
  int told = 0;
  Findings findings;
};

// The run: the file system made and filled on the recording disk, btndim run on a terminal, each
// line's disk position noted. The recorded steps, from the inputs on the disk onwards.
std::vector<DiskStep> RecordRun(Trial& trial, const Kinds& kinds, const fs::path& dir,
                                RecordingDisk& disk, std::vector<ToldCopy>& told) {
  std::string error;
  std::optional<LoopDevice> device = LoopDevice::Attach(disk.image(), true, error);
  if (!device) {
    trial.refusal = error;
    return {};
  }
  if (!device->direct_io()) {
    trial.refusal = "the loop device keeps a cache of the image (no direct I/O)";
    return {};
  }
  // A device without a write cache takes no flushes: the file systems would send none here.
  if (device->WriteCache() != "write back") {
    trial.refusal = "the loop device says it has no write cache";
    return {};
  }
  std::vector<std::string> mkfs = trial.file_system->mkfs;
  mkfs.push_back(device->path());
  if (RunCommand(mkfs) != 0) {
    trial.refusal = mkfs[0] + " failed or is missing";
    return {};
  }
  const fs::path live = dir / "live";
  fs::create_directory(live);
  std::optional<Mount> mounted =
      Mount::At(device->path(), live, trial.file_system->type, trial.file_system->options, error);
  if (!mounted) {
    trial.refusal = error;
    return {};
  }
  const fs::path icons = live / "icons";
  fs::create_directory(icons);
  for (int i = 0; i < kIcons; ++i) WriteFile(icons / IconName(i), kinds.IconOf(i));
  {
    // The inputs on the disk before the run: only the copies are on trial.
    const UniqueFd folder(::open(icons.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || ::syncfs(folder.get()) != 0) {
      trial.failure = "the inputs did not sync";
      return {};
    }
  }
  if (!disk.StartRecording(dir / "base.img")) {
    trial.failure = "the disk as the run found it could not be kept";
    return {};
  }
  LaunchOptions options;
  options.refuse_unnamed_files = trial.temporary_names;
  options.races.unwritten_kb = trial.unwritten_kb;
  options.timeout = std::chrono::milliseconds(120'000);
  {
    TerminalSession session(icons, options);
    // The position is read after the output, so it is never earlier than a line's.
    std::size_t parsed = 0;
    while (static_cast<int>(told.size()) < kIcons && session.WaitForMoreOutput()) {
      const std::size_t position = disk.position();
      const std::string output = session.output();
      for (std::size_t end; (end = output.find('\n', parsed)) != std::string::npos;
           parsed = end + 1) {
        const std::string line = output.substr(parsed, end - parsed);
        if (line.rfind("icon", 0) == 0 &&
            line.find(" Successfully Disabled!") != std::string::npos) {
          told.push_back(ToldCopy{IconNumber(line), position});
        }
      }
    }
    if (!session.WaitUntilKeyWait()) trial.failure = "btndim did not reach its key wait";
    session.Type("x");
    static_cast<void>(session.WaitForExit());
  }
  std::vector<DiskStep> steps = disk.StopRecording();
  if (static_cast<int>(told.size()) != kIcons) {
    trial.failure = std::to_string(told.size()) + " of " + std::to_string(kIcons) +
                    " lines said a copy was made";
  }
  if (!mounted->Unmount()) trial.failure = "the live file system could not be unmounted";
  return steps;
}

// The crash states of a run: at a sample of its flush boundaries (and its end), every write of
// the interval before kept, none, a prefix, and seeded random subsets (more of them where the run
// has fewer flush boundaries than the sample asks for).
std::vector<CrashState> CrashStates(const std::vector<DiskStep>& steps, int cuts, int seeds,
                                    unsigned seed) {
  std::vector<std::size_t> boundaries;  // the index of each flush, and the end
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].flush) boundaries.push_back(i);
  }
  boundaries.push_back(steps.size());
  std::vector<std::size_t> chosen;
  const std::size_t count =
      std::min<std::size_t>(boundaries.size(), static_cast<std::size_t>(cuts));
  for (std::size_t k = 0; k < count; ++k) {
    chosen.push_back(
        boundaries[count == 1 ? boundaries.size() - 1 : k * (boundaries.size() - 1) / (count - 1)]);
  }
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  // A run with few flushes (a few groups, each synced at once) has few cut points: each gets more
  // random subsets, so it is tried about as often as a run with many.
  const int subsets = std::max(seeds, seeds * cuts / static_cast<int>(chosen.size()));

  std::mt19937 random(seed);
  std::vector<CrashState> states;
  for (const std::size_t cut : chosen) {
    std::size_t durable = cut;
    while (durable > 0 && !steps[durable - 1].flush) --durable;
    const std::size_t pending = cut - durable;
    const auto add = [&](std::vector<bool> kept, std::string how) {
      states.push_back(CrashState{durable, cut, std::move(kept), std::move(how)});
    };
    add(std::vector<bool>(pending, false), "none kept");
    if (pending == 0) continue;
    add(std::vector<bool>(pending, true), "all kept");
    std::vector<bool> prefix(pending, false);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, pending)(random);
    std::fill(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(length), true);
    add(prefix, "the first " + std::to_string(length) + " kept");
    for (int s = 0; s < subsets; ++s) {
      std::vector<bool> kept(pending);
      for (std::size_t i = 0; i < pending; ++i) kept[i] = (random() & 1U) != 0;
      add(kept, "random subset " + std::to_string(s));
    }
  }
  return states;
}

// Mounts the disk `image` as a cut left it and judges what it holds.
void JudgeState(const Trial& trial, const Kinds& kinds, const fs::path& image,
                const fs::path& mount, const std::vector<ToldCopy>& told, std::size_t cut,
                const std::string& state, Findings& findings, std::string& repaired) {
  const FileSystem& file_system = *trial.file_system;
  const bool journalled = !file_system.check.empty();
  ++findings.states;
  if (!journalled) {
    // The file system's own repair first; 1 means it mended something.
    const int repair = RunCommand({"e2fsck", "-fy", image.string()}, &repaired);
    if (repair != 0 && repair != 1) {
      ++findings.checker_findings;
      findings.Fail(state + ": e2fsck -fy left errors (" + std::to_string(repair) + ")");
    }
    if (repair == 1) ++findings.repaired;
  }
  std::string error;
  {
    const std::optional<LoopDevice> device = LoopDevice::Attach(image, false, error);
    std::optional<Mount> mounted =
        device ? Mount::At(device->path(), mount, file_system.type, "", error) : std::nullopt;
    if (!mounted) {
      ++findings.checker_findings;
      findings.Fail(state + ": does not mount: " + error);
      return;
    }
    const fs::path icons = mount / "icons";
    std::vector<bool> complete(kIcons, false);
    std::vector<bool> input_there(kIcons, false);
    std::error_code listing;
    for (fs::directory_iterator it(icons, listing), end; !listing && it != end;
         it.increment(listing)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(".btndim-", 0) == 0) continue;
      const bool is_copy = name.rfind("DIS", 0) == 0;
      const int i = IconNumber(is_copy ? name.substr(3) : name);
      const std::optional<Bytes> bytes = ReadBytes(it->path());
      if (!is_copy) {
        input_there[static_cast<std::size_t>(i)] = true;
        if (bytes != kinds.IconOf(i)) findings.Fail(state + ": input changed: " + name);
        continue;
      }
      ++findings.copies_judged;
      if (bytes == kinds.CopyOf(i)) {
        complete[static_cast<std::size_t>(i)] = true;
      } else {
        ++findings.broken_copies;
        findings.Fail(
            state + ": " + name +
            (bytes ? " holds " + std::to_string(bytes->size()) + " bytes" : " cannot be read"));
      }
    }
    // Without a journal a cut can tear the folder itself (a block of its own index lost while
    // the folder's record that points to it stayed), and the repair then clears it: what it held
    // goes to lost+found, but for the files the repair no longer finds at all, the newest, since
    // their group's count of used records was not yet on the disk either. No order of btndim's
    // keeps such a folder; its copies cannot be judged, its inputs are. Where a sync of the whole
    // file system put each group on the disk (a quiet system), it wrote those counts too, and the
    // told-of copies must then be in lost+found with the rest.
    const bool folder_lost = !journalled && listing == std::errc::no_such_file_or_directory;
    const bool quiet = trial.unwritten_kb && *trial.unwritten_kb == 0;
    if (listing && !folder_lost) {
      findings.Fail(state + ": the folder cannot be listed: " + listing.message());
    }
    if (folder_lost) ++findings.folders_lost;
    // Without a journal, the repair puts what it finds no name for in lost+found: a file whole
    // there was torn from its folder by the file system, not left broken by btndim. Each
    // missing input or told-of copy must be matched by a whole file of its kind there.
    std::vector<int> unmatched(2 * kinds.icons.size(), 0);  // inputs, then copies, by kind
    // A folder torn away whole (the icons' own, say) is there too, with its entries.
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(mount / "lost+found", ignored), end;
         !ignored && it != end; it.increment(ignored)) {
      if (!it->is_regular_file(ignored)) continue;
      const std::optional<Bytes> bytes = ReadBytes(it->path());
      for (std::size_t kind = 0; bytes && kind < kinds.icons.size(); ++kind) {
        if (bytes == kinds.icons[kind]) --unmatched[kind];
        if (bytes == kinds.copies[kind]) --unmatched[kinds.icons.size() + kind];
      }
    }
    int missing_inputs = 0;
    for (int i = 0; i < kIcons; ++i) {
      if (input_there[static_cast<std::size_t>(i)]) continue;
      ++missing_inputs;
      ++unmatched[static_cast<std::size_t>(i % 4)];
    }
    std::vector<int> missing_told;
    for (const ToldCopy& copy : told) {
      if ((!folder_lost || quiet) && copy.position <= cut &&
          !complete[static_cast<std::size_t>(copy.icon)]) {
        missing_told.push_back(copy.icon);
        ++unmatched[kinds.icons.size() + static_cast<std::size_t>(copy.icon % 4)];
      }
    }
    const bool all_in_lost_and_found =
        std::all_of(unmatched.begin(), unmatched.end(), [](int count) { return count <= 0; });
    const int missing = missing_inputs + static_cast<int>(missing_told.size());
    if (!journalled && missing > 0 && all_in_lost_and_found) {
      findings.torn += missing;
    } else {
      findings.lying_lines += static_cast<int>(missing_told.size());
      for (const int icon : missing_told) {
        findings.Fail(state + ": told of DIS" + IconName(icon) + ", not complete after");
      }
      if (missing_inputs > 0) {
        findings.Fail(state + ": " + std::to_string(missing_inputs) + " inputs are gone");
      }
    }
    if (!mounted->Unmount()) {
      findings.Fail(state + ": could not be unmounted");
      return;
    }
  }
  if (journalled) {
    std::vector<std::string> check = file_system.check;
    check.push_back(image.string());
    std::string printed;
    const int status = RunCommand(check, &printed);
    if (status != 0) {
      ++findings.checker_findings;
      findings.Fail(state + ": " + check[0] + " exit " + std::to_string(status) + ": " +
                    printed.substr(0, 400));
    }
  }
}

// What a state may add to the findings that calls for a look.
std::size_t Trouble(const Findings& f) {
  return static_cast<std::size_t>(f.lying_lines + f.broken_copies + f.checker_findings +
                                  f.folders_lost) +
         f.failures.size();
}

// JudgeState(); with BTNDIM_CRASH_KEEP naming a folder, a state that adds trouble is kept there
// as the cut left it, beside what its repair said, for a look by hand.
void Judge(const Trial& trial, const Kinds& kinds, const fs::path& image, const fs::path& mount,
           const std::vector<ToldCopy>& told, std::size_t cut, const std::string& state,
           Findings& findings) {
  const char* keep = std::getenv("BTNDIM_CRASH_KEEP");
  const fs::path pending =
      keep == nullptr ? fs::path() : fs::path(keep) / (image.parent_path().filename().string());
  if (keep != nullptr && !CopySparse(image, pending)) findings.Fail(state + ": cannot be kept");
  const std::size_t before = Trouble(findings);
  std::string repaired;
  JudgeState(trial, kinds, image, mount, told, cut, state, findings, repaired);
  if (keep == nullptr) return;
  std::error_code ignored;
  if (Trouble(findings) == before) {
    fs::remove(pending, ignored);
    return;
  }
  std::string name = std::string(trial.file_system->name) + "-" + state;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == ' ' || c == ','; }, '_');
  fs::rename(pending, fs::path(keep) / (name + ".img"), ignored);
  const std::vector<std::uint8_t> said(repaired.begin(), repaired.end());
  WriteFile(fs::path(keep) / (name + ".repair.txt"), said);
}

void RunTrialOrThrow(Trial& trial, const Kinds& kinds, int cuts, int seeds) {
  const TempDir dir;
  std::vector<DiskStep> steps;
  std::vector<ToldCopy> told;
  fs::path data;
  {
    std::unique_ptr<RecordingDisk> disk =
        RecordingDisk::Start(dir.path(), kImageSize, trial.refusal);
    if (!disk) return;
    steps = RecordRun(trial, kinds, dir.path(), *disk, told);
    data = disk->data_file();
    // The disk's data file outlives the disk: it is a file beside it.
  }
  if (!trial.refusal.empty() || !trial.failure.empty()) return;
  trial.steps = steps.size();
  trial.flushes = static_cast<std::size_t>(
      std::count_if(steps.begin(), steps.end(), [](const DiskStep& s) { return s.flush; }));
  trial.told = static_cast<int>(told.size());

  const UniqueFd log(::open(data.c_str(), O_RDONLY | O_CLOEXEC));
  const fs::path durable_path = dir / "durable.img";
  if (!log.valid() || !CopySparse(dir / "base.img", durable_path)) {
    trial.failure = "the recorded disk cannot be read back";
    return;
  }
  const UniqueFd durable(::open(durable_path.c_str(), O_WRONLY | O_CLOEXEC));
  const fs::path mount = dir / "state";
  fs::create_directory(mount);
  std::size_t applied = 0;  // steps written to the durable image so far
  const unsigned seed = static_cast<unsigned>(std::hash<std::string>()(
      std::string(trial.file_system->name) + (trial.temporary_names ? "/t" : "/u")));
  for (const CrashState& state : CrashStates(steps, cuts, seeds, seed)) {
    for (; applied < state.durable; ++applied) {
      if (!steps[applied].flush && !ApplyStep(log.get(), durable.get(), steps[applied])) {
        trial.failure = "a recorded write cannot be replayed";
        return;
      }
    }
    // A new file for each state: nothing of the last one's loop device can reach it.
    const fs::path image = dir / "cut.img";
    std::error_code ignored;
    fs::remove(image, ignored);
    if (!CopySparse(durable_path, image)) {
      trial.failure = "a crash state cannot be made";
      return;
    }
    {
      const UniqueFd cut(::open(image.c_str(), O_WRONLY | O_CLOEXEC));
      for (std::size_t i = 0; i < state.kept.size(); ++i) {
        const DiskStep& step = steps[state.durable + i];
        if (state.kept[i] && !step.flush && !ApplyStep(log.get(), cut.get(), step)) {
          trial.failure = "a recorded write cannot be replayed";
          return;
        }
      }
    }
    const std::string name = "cut at step " + std::to_string(state.cut) + " of " +
                             std::to_string(steps.size()) + ", " + state.how;
    Judge(trial, kinds, image, mount, told, state.cut, name, trial.findings);
  }
}

// One trial, on a thread of its own: whatever fails in it fails it alone, and its mounts and
// loop devices go with its objects.
void RunTrial(Trial& trial, const Kinds& kinds, int cuts, int seeds) {
  try {
    RunTrialOrThrow(trial, kinds, cuts, seeds);
  } catch (const std::exception& error) {
    trial.failure = std::string("the trial threw: ") + error.what();
  } catch (...) {
    trial.failure = "the trial threw";
  }
}

TEST(CacheLossLinuxTest, EveryCopyIsCompleteOrAbsentAndEveryLineTrueWhenTheCacheIsLost) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, for FUSE, loop devices and mounts";
  if (UnderEmulation() || UnderWine()) {
    GTEST_SKIP() << "the native run shows what the file systems keep; an emulator changes nothing";
  }
  if (!CanRefuseUnnamedFiles()) GTEST_SKIP() << "unnamed files cannot be refused here";
  std::string error;
  // Before any thread starts: a process with threads cannot take a namespace of its own.
  if (!InMountNamespaceOfItsOwn(error)) GTEST_SKIP() << error;
  const int cuts = FromEnvironment("BTNDIM_CRASH_CUTS", 40);
  const int seeds = FromEnvironment("BTNDIM_CRASH_SEEDS", 2);
  const Kinds kinds;
  std::vector<Trial> trials;
  const char* only = std::getenv("BTNDIM_CRASH_FILE_SYSTEM");
  for (const FileSystem& file_system : FileSystems()) {
    if (only != nullptr && std::string(only) != file_system.name) continue;
    for (const bool temporary_names : {false, true}) {
      Trial trial;
      trial.file_system = &file_system;
      trial.temporary_names = temporary_names;
      if (!file_system.synced_whole_when_quiet || temporary_names || !CanStageRaces()) {
        trials.push_back(trial);
        continue;
      }
      // Groups of copies with no name: the file system's sync while quiet, each copy's own
      // beside another program's gigabytes.
      for (const long kilobytes : {0L, 4L << 20}) {
        trial.unwritten_kb = kilobytes;
        trials.push_back(trial);
      }
    }
  }
  std::vector<std::thread> threads;
  for (Trial& trial : trials) {
    threads.emplace_back(RunTrial, std::ref(trial), std::cref(kinds), cuts, seeds);
  }
  for (std::thread& thread : threads) thread.join();

  for (const Trial& trial : trials) {
    if (!trial.refusal.empty()) GTEST_SKIP() << trial.file_system->name << ": " << trial.refusal;
  }
  for (const Trial& trial : trials) {
    const Findings& f = trial.findings;
    const char* naming = trial.temporary_names      ? "temporary names"
                         : !trial.unwritten_kb      ? "unnamed files"
                         : *trial.unwritten_kb == 0 ? "unnamed, quiet"
                                                    : "unnamed, busy";
    SCOPED_TRACE(::testing::Message() << trial.file_system->name << ", " << naming);
    std::printf(
        "%-19s %-15s %6zu steps %4zu flushes: %3d states, %5d copies judged, %d broken, "
        "%d lying lines, %d checker findings, %d torn, %d folders lost, %d repaired\n",
        trial.file_system->name, naming, trial.steps, trial.flushes, f.states, f.copies_judged,
        f.broken_copies, f.lying_lines, f.checker_findings, f.torn, f.folders_lost, f.repaired);
    EXPECT_EQ(trial.failure, "");
    EXPECT_GT(f.states, 0);
    EXPECT_EQ(f.failures, std::vector<std::string>());
  }
}

}  // namespace
}  // namespace btndim
