// folder_bench: times btndim side by side with `cp -r` and with the floor program (as it is, and
// durable: each copy synced before its name) on folders of
// generated icons, in the same run and alternating, each time on a fresh copy of the folder
// with no copies in it (making and syncing that copy is not timed). Reports medians, ratios,
// microseconds per file, peak memory and system calls per file, to the terminal and to a file.
//
// folder_bench --btndim PATH --floor PATH [--sizes 1000,10000,100000] [--runs 5] [--work DIR]
//              [--out FILE] [--forms 32bit,mixed]
//
// A 32-bit folder holds uncompressed 32-bit icons only, the form the floor knows; a mixed folder
// holds the forms paint programs write, and is timed against cp -r alone.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
using btndim::bench::Measurement;
using btndim::bench::Median;
using btndim::bench::PairedRatios;
using btndim::bench::Report;
using btndim::bench::Spread;
using btndim::bench::Terminal;
using btndim::bench::TimedRun;

struct Options {
  std::string btndim;
  std::string floor;
  std::vector<int> sizes = {1000, 10000, 100000};
  int runs = 5;
  fs::path work;  // made afresh under the temporary folder unless given
  fs::path out = "bench-results.txt";
  std::vector<btndim::bench::Forms> forms = {btndim::bench::Forms::k32Bit,
                                             btndim::bench::Forms::kMixed};
};

struct Variant {
  const char* label;
  Terminal terminal;
  bool is_cp;
  const char* floor_argument;  // for a floor variant, its argument; else null
};

// The floor variants last: a mixed folder leaves them out.
const Variant kVariants[] = {
    {"btndim, no terminal", Terminal::kNone, false, nullptr},
    {"btndim, terminal", Terminal::kPty, false, nullptr},
    {"cp -r", Terminal::kNone, true, nullptr},
    {"floor", Terminal::kNone, false, ""},
    {"durable floor", Terminal::kNone, false, "--durable"},
};
constexpr std::size_t kVariantCount = std::size(kVariants);
constexpr std::size_t kFloorVariants = 2;

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "folder_bench: %s\nusage: folder_bench --btndim PATH --floor PATH [--sizes "
               "N,N,...] [--runs N] [--work DIR] [--out FILE] [--forms 32bit,mixed]\n",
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
    } else if (flag == "--sizes") {
      options.sizes.clear();
      std::istringstream list(value);
      for (std::string size; std::getline(list, size, ',');)
        options.sizes.push_back(std::stoi(size));
    } else if (flag == "--runs") {
      options.runs = std::stoi(value);
    } else if (flag == "--work") {
      if (value.empty() || value[0] == '-') Usage("--work needs a folder");
      options.work = fs::absolute(value);
    } else if (flag == "--out") {
      options.out = fs::absolute(value);
    } else if (flag == "--forms") {
      options.forms.clear();
      std::istringstream list(value);
      for (std::string forms; std::getline(list, forms, ',');) {
        if (forms == "32bit") {
          options.forms.push_back(btndim::bench::Forms::k32Bit);
        } else if (forms == "mixed") {
          options.forms.push_back(btndim::bench::Forms::kMixed);
        } else {
          Usage(("unknown forms " + forms).c_str());
        }
      }
    } else {
      Usage(("unknown option " + flag).c_str());
    }
  }
  if (options.btndim.empty() || options.floor.empty()) Usage("--btndim and --floor are needed");
  if (options.runs < 1 || options.sizes.empty() || options.forms.empty()) Usage("nothing to run");
  return options;
}

// Runs a helper command to its end; false if it failed.
bool Run(const std::vector<std::string>& args, const fs::path& dir) {
  return TimedRun(args, dir, Terminal::kNone).has_value();
}

void Remove(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::vector<std::string> CommandOf(const Variant& variant, const Options& options) {
  if (variant.is_cp) return {"cp", "-r", "fresh", "fresh-cp"};
  if (variant.floor_argument == nullptr) return {options.btndim};
  if (variant.floor_argument[0] == '\0') return {options.floor};
  return {options.floor, variant.floor_argument};
}

// The folder the command runs in: cp runs beside the fresh copy, the others inside it.
fs::path DirOf(const Variant& variant, const Options& options) {
  return variant.is_cp ? options.work : options.work / "fresh";
}

// A fresh copy of the template with nothing made from it yet, on disk.
void PrepareFresh(const fs::path& folder, const Options& options) {
  Remove(options.work / "fresh");
  Remove(options.work / "fresh-cp");
  if (!Run({"cp", "-r", folder.string(), "fresh"}, options.work)) Usage("cannot copy the folder");
  ::sync();
}

// The total system calls of one run under strace -c -f, or -1.
long CountSyscalls(const Variant& variant, const Options& options) {
  const fs::path report = options.work / "strace.txt";
  std::vector<std::string> args = {"strace", "-c", "-f", "-o", report.string()};
  const std::vector<std::string> command = CommandOf(variant, options);
  args.insert(args.end(), command.begin(), command.end());
  if (!TimedRun(args, DirOf(variant, options), variant.terminal)) return -1;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() >= 5 && fields.back() == "total") return std::stol(fields[3]);
  }
  return -1;
}

}  // namespace

// The work folder: the one given, if it is new or empty (never one that holds anything, since it
// is removed at the end), or a new one under the temporary folder.
void MakeWorkFolder(Options& options) {
  std::error_code error;
  if (!options.work.empty()) {
    fs::create_directories(options.work, error);
    if (error || !fs::is_empty(options.work, error) || error) {
      Usage("the --work folder cannot be made, or is not empty");
    }
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "btndim-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Usage("cannot make a work folder");
  options.work = pattern;
}

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  MakeWorkFolder(options);
  Report report(options.out);
  report.Line(Format("folder_bench: %d runs each, medians; work folder %s", options.runs,
                     options.work.c_str()));
  report.Line("| icons | forms | variant | median s | us/file | peak RSS KiB | syscalls/file |");
  report.Line("|---:|---|---|---:|---:|---:|---:|");

  for (const int size : options.sizes) {
    for (const btndim::bench::Forms forms : options.forms) {
      const bool mixed = forms == btndim::bench::Forms::kMixed;
      const char* const forms_label = mixed ? "mixed" : "32-bit";
      const fs::path folder = options.work / ("icons-" + std::to_string(size));
      const btndim::bench::FolderMix mix = btndim::bench::MakeIconFolder(folder, size, forms);
      if (mix.icons != size) Usage("cannot make the icon folder");
      ::sync();
      // The floor makes the copies of uncompressed 32-bit icons only.
      const std::size_t variant_count = mixed ? kVariantCount - kFloorVariants : kVariantCount;

      std::mt19937 shuffle(static_cast<unsigned>(size));  // the same orders every time
      std::vector<std::vector<double>> seconds(kVariantCount);
      std::vector<std::vector<double>> cpu_seconds(kVariantCount);
      std::vector<long> peak_rss(kVariantCount, 0);
      for (int run = 0; run < options.runs; ++run) {
        // Each round runs the variants in a shuffled order. In a fixed rotation each variant
        // always follows the same other one, and what that one left the file system to clean up
        // (its folder was just removed) weighed on each variant differently.
        std::vector<std::size_t> order(variant_count);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const std::size_t v : order) {
          PrepareFresh(folder, options);
          const std::optional<Measurement> measured =
              TimedRun(CommandOf(kVariants[v], options), DirOf(kVariants[v], options),
                       kVariants[v].terminal);
          if (!measured) Usage("a timed run failed");
          seconds[v].push_back(measured->seconds);
          cpu_seconds[v].push_back(measured->cpu_seconds);
          peak_rss[v] = std::max(peak_rss[v], measured->peak_rss_kib);
        }
      }
      std::vector<double> medians(kVariantCount);
      for (std::size_t v = 0; v < variant_count; ++v) {
        PrepareFresh(folder, options);
        const long calls = CountSyscalls(kVariants[v], options);
        medians[v] = Median(seconds[v]);
        report.Line(Format("| %d | %s | %s | %.4f | %.2f | %ld | %.2f |", size, forms_label,
                           kVariants[v].label, medians[v], medians[v] / size * 1e6, peak_rss[v],
                           static_cast<double>(calls) / size));
      }
      if (mixed) {
        report.Line(Format("| %d | %s | btndim / cp -r | %.3f | | | (%d of %d icons converted) |",
                           size, forms_label, medians[0] / medians[2], mix.converted, mix.icons));
      } else {
        report.Line(
            Format("| %d | %s | btndim / cp -r, btndim / floor, btndim / durable floor | %.3f, "
                   "%.3f, %.3f | | | (%d of %d icons converted) |",
                   size, forms_label, medians[0] / medians[2], medians[0] / medians[3],
                   medians[0] / medians[4], mix.converted, mix.icons));
        const Spread paired = PairedRatios(seconds[0], seconds[3]);
        const Spread paired_cpu = PairedRatios(cpu_seconds[0], cpu_seconds[3]);
        report.Line(
            Format("| %d | %s | btndim / floor, round by round: wall, CPU | %.3f, %.3f "
                   "| | | (medians of %d rounds; wall %.3f to %.3f, CPU %.3f to %.3f) |",
                   size, forms_label, paired.median, paired_cpu.median, options.runs, paired.low,
                   paired.high, paired_cpu.low, paired_cpu.high));
      }
      Remove(options.work / "fresh");
      Remove(options.work / "fresh-cp");
      Remove(folder);
    }
  }
  Remove(options.work);
  report.Line(Format("results appended to %s", options.out.c_str()));
  return 0;
}
