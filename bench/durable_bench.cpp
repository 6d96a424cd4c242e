// durable_bench: what it costs btndim to put its copies on the disk, beside the least that could
// do it, in one run:
//   - btndim on a quiet file system, beside two durable floors (`floor --syncfs`: the same bytes
//     into the same new files, then one sync of the file system; and the same on four threads,
//     `floor --syncfs --threads 4`), and beside btndim's order with each copy synced alone
//     (`floor --durable`); btndim is compared with the faster floor of each round;
//   - the same two btndim variants on a file system where another program (a writer of our own,
//     as dd would be) has just left gigabytes unwritten: a sync of the whole file system waits
//     for all of them, a sync of one's own files does not.
// On the work folder's file system (default: under the system's temporary folder) and, run as
// root, on ext4 (with its journal and without), xfs and btrfs images on loop devices made in the
// work folder. Each timed run
// gets a fresh copy of its folder, synced; the variants of a round run in a shuffled order.
//
// durable_bench --btndim PATH --floor PATH [--icons 10000] [--writer-icons 1000]
//               [--writer-mb 1500] [--runs 5] [--work DIR]
//               [--images ext4,ext4-nojournal,xfs,btrfs]
//               [--out FILE]

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/icon_folder.h"
#include "bench/report.h"
#include "bench/timed_run.h"

namespace {

namespace fs = std::filesystem;
using btndim::bench::Format;
using btndim::bench::Median;
using btndim::bench::PairedRatios;
using btndim::bench::Report;
using btndim::bench::Spread;
using btndim::bench::Terminal;
using btndim::bench::TimedRun;

struct Options {
  std::string btndim;
  std::string floor;
  int icons = 10000;
  int writer_icons = 1000;
  long writer_mb = 1500;
  int runs = 5;
  fs::path work;
  fs::path out = "durable-bench-results.txt";
  std::vector<std::string> images = {"ext4", "ext4-nojournal", "xfs", "btrfs"};
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "durable_bench: %s\nusage: durable_bench --btndim PATH --floor PATH [--icons N] "
               "[--writer-icons N] [--writer-mb N] [--runs N] [--work DIR] [--images "
               "ext4,ext4-nojournal,xfs,btrfs] [--out FILE]\n",
               why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) Usage(("no value for " + flag).c_str());
    const std::string value = argv[++i];
    if (flag == "--btndim") {
      options.btndim = fs::absolute(value).string();
    } else if (flag == "--floor") {
      options.floor = fs::absolute(value).string();
    } else if (flag == "--icons") {
      options.icons = std::stoi(value);
    } else if (flag == "--writer-icons") {
      options.writer_icons = std::stoi(value);
    } else if (flag == "--writer-mb") {
      options.writer_mb = std::stol(value);
    } else if (flag == "--runs") {
      options.runs = std::stoi(value);
    } else if (flag == "--work") {
      options.work = fs::absolute(value);
    } else if (flag == "--out") {
      options.out = fs::absolute(value);
    } else if (flag == "--images") {
      options.images.clear();
      std::istringstream list(value);
      for (std::string type; std::getline(list, type, ',');) {
        if (!type.empty()) options.images.push_back(type);
      }
    } else {
      Usage(("unknown option " + flag).c_str());
    }
  }
  if (options.btndim.empty() || options.floor.empty()) Usage("--btndim and --floor are needed");
  if (options.runs < 1 || options.icons < 1) Usage("nothing to run");
  return options;
}

bool Run(const std::vector<std::string>& args, const fs::path& dir) {
  return TimedRun(args, dir, Terminal::kNone).has_value();
}

void Remove(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// The mkfs command for an image of `type` ("ext4-nojournal": ext4 made without its journal),
// which writes its inode tables at once, so no thread of the kernel writes them during a run.
std::vector<std::string> MkfsOf(const std::string& type, const fs::path& image) {
  if (type == "ext4" || type == "ext4-nojournal") {
    std::vector<std::string> mkfs = {"mkfs.ext4", "-F", "-q", "-E",
                                     "lazy_itable_init=0,lazy_journal_init=0"};
    if (type == "ext4-nojournal") mkfs.insert(mkfs.end(), {"-O", "^has_journal"});
    mkfs.push_back(image.string());
    return mkfs;
  }
  return {"mkfs." + type, "-f", "-q", image.string()};
}

// A file system of `type` in a sparse image in `dir`, mounted on a loop device while it lives.
class LoopImage {
 public:
  LoopImage(const std::string& type, const fs::path& dir)
      : image_(dir / (type + ".img")), mount_point_(dir / ("mnt-" + type)) {
    fs::create_directories(mount_point_);
    {
      std::FILE* file = std::fopen(image_.c_str(), "w");
      if (file != nullptr) std::fclose(file);
    }
    // Room for the writer's data, the folder, its fresh copy and the copies.
    fs::resize_file(image_, std::uintmax_t{8} << 30);
    mounted_ = Run(MkfsOf(type, image_), dir) &&
               Run({"mount", "-o", "loop", image_.string(), mount_point_.string()}, dir);
  }
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;
  ~LoopImage() {
    if (mounted_) static_cast<void>(Run({"umount", mount_point_.string()}, "/"));
    Remove(image_);
    Remove(mount_point_);
  }
  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const fs::path& path() const { return mount_point_; }

 private:
  fs::path image_;
  fs::path mount_point_;
  bool mounted_ = false;
};

// Leaves `mb` MiB written to `path` and not synced, as a download or an installer would.
void LeaveUnwritten(const fs::path& path, long mb) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Usage("cannot make the writer's file");
  std::vector<char> block(std::size_t{1} << 20, 'w');
  for (long i = 0; i < mb; ++i) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
  }
  ::close(fd);
}

struct Variant {
  const char* label;
  std::vector<std::string> floor_arguments;  // none: btndim
};

const Variant kBtndim{"btndim", {}};
const Variant kDurableFloor{"durable floor (one syncfs)", {"--syncfs"}};
const Variant kFourThreadFloor{"durable floor, four threads (one syncfs)",
                               {"--syncfs", "--threads", "4"}};
const Variant kEachSynced{"each copy synced alone", {"--durable"}};

std::vector<std::string> CommandOf(const Variant& variant, const Options& options) {
  if (variant.floor_arguments.empty()) return {options.btndim};
  std::vector<std::string> command = {options.floor};
  command.insert(command.end(), variant.floor_arguments.begin(), variant.floor_arguments.end());
  return command;
}

// Times each variant `runs` times on fresh copies of a folder of `icons` icons in `where`;
// with `writer_mb`, a writer leaves that much unwritten just before each timed run. The seconds,
// by variant.
std::vector<std::vector<double>> TimeRounds(const fs::path& where,
                                            const std::vector<Variant>& variants, int icons,
                                            long writer_mb, const Options& options) {
  const fs::path folder = where / ("icons-" + std::to_string(icons));
  const fs::path fresh = where / "fresh";
  const fs::path writer = where / "writer.bin";
  if (btndim::bench::MakeIconFolder(folder, icons, btndim::bench::Forms::k32Bit).icons != icons) {
    Usage("cannot make the icon folder");
  }
  std::vector<std::vector<double>> seconds(variants.size());
  std::mt19937 shuffle(static_cast<unsigned>(icons));
  for (int round = 0; round < options.runs; ++round) {
    std::vector<std::size_t> order(variants.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const std::size_t v : order) {
      Remove(fresh);
      if (!Run({"cp", "-r", folder.string(), fresh.string()}, where)) Usage("cannot copy");
      ::sync();
      if (writer_mb > 0) LeaveUnwritten(writer, writer_mb);
      const auto measured = TimedRun(CommandOf(variants[v], options), fresh, Terminal::kNone);
      if (!measured) Usage("a timed run failed");
      seconds[v].push_back(measured->seconds);
      Remove(writer);
      ::sync();
    }
  }
  Remove(fresh);
  Remove(folder);
  return seconds;
}

void Measure(const std::string& name, const fs::path& where, const Options& options,
             Report& report) {
  const std::vector<Variant> quiet = {kBtndim, kDurableFloor, kFourThreadFloor, kEachSynced};
  const auto quiet_seconds = TimeRounds(where, quiet, options.icons, 0, options);
  for (std::size_t v = 0; v < quiet.size(); ++v) {
    report.Line(Format("| %s | %d icons, quiet | %s | %.3f |", name.c_str(), options.icons,
                       quiet[v].label, Median(quiet_seconds[v])));
  }
  // The faster of the two floors in each round.
  std::vector<double> faster_floor;
  for (std::size_t round = 0; round < quiet_seconds[1].size(); ++round) {
    faster_floor.push_back(std::min(quiet_seconds[1][round], quiet_seconds[2][round]));
  }
  const Spread to_floor = PairedRatios(quiet_seconds[0], faster_floor);
  report.Line(
      Format("| %s | %d icons, quiet | btndim / faster durable floor, round by round | %.2f "
             "(%.2f to %.2f) |",
             name.c_str(), options.icons, to_floor.median, to_floor.low, to_floor.high));

  const std::vector<Variant> busy = {kBtndim, kEachSynced};
  const auto busy_seconds =
      TimeRounds(where, busy, options.writer_icons, options.writer_mb, options);
  for (std::size_t v = 0; v < busy.size(); ++v) {
    report.Line(Format("| %s | %d icons, %ld MiB left unwritten | %s | %.3f |", name.c_str(),
                       options.writer_icons, options.writer_mb, busy[v].label,
                       Median(busy_seconds[v])));
  }
  const Spread to_each = PairedRatios(busy_seconds[0], busy_seconds[1]);
  report.Line(
      Format("| %s | %d icons, %ld MiB left unwritten | btndim / each copy synced "
             "alone, round by round | %.2f (%.2f to %.2f) |",
             name.c_str(), options.writer_icons, options.writer_mb, to_each.median, to_each.low,
             to_each.high));
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  if (options.work.empty()) {
    std::string pattern = (fs::temp_directory_path() / "btndim-durable-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Usage("cannot make a work folder");
    options.work = pattern;
  } else {
    std::error_code error;
    fs::create_directories(options.work, error);
    if (error || !fs::is_empty(options.work, error)) Usage("--work must be new or empty");
  }
  Report report(options.out);
  report.Line(Format("durable_bench: medians of %d rounds, seconds; work folder %s", options.runs,
                     options.work.c_str()));
  report.Line("| file system | folder | variant | median s |");
  report.Line("|---|---|---|---:|");
  Measure("the work folder's", options.work, options, report);
  if (::geteuid() == 0) {
    for (const std::string& type : options.images) {
      const LoopImage image(type, options.work);
      if (!image.mounted()) {
        report.Line(Format("| %s image | | could not be made or mounted | |", type.c_str()));
        continue;
      }
      Measure(type + " image", image.path(), options, report);
    }
  }
  Remove(options.work);
  report.Line(Format("results appended to %s", options.out.c_str()));
  return 0;
}
