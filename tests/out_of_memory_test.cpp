// The whole run with memory running out at every allocation in turn: a replacement operator new
// fails its k-th call (alone, or with every call after it, as when memory is gone), for every k
// that a run reaches. btndim links here with a console that keeps its text and a key wait that
// returns at once. Each run must end as every run does, give each entry one line that tells what
// happened, and leave every copy complete or absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_batch.h"
#include "image/size_limit.h"
#include "image/tga_image.h"
#include "platform/console.h"
#include "platform/key_wait.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"

namespace {

// Which allocation fails (none for fail_at 0), and the largest one asked for. Only counted while
// armed, so the test's own allocations never fail.
struct Injection {
  bool armed = false;
  long fail_at = 0;
  bool every_after = false;
  long calls = 0;
  std::size_t largest = 0;
};
Injection g_injection;

// `size` bytes as asked for, in a block `padding` bytes larger.
void* Allocate(std::size_t size, std::size_t padding = 0) {
  if (g_injection.armed) {
    ++g_injection.calls;
    g_injection.largest = std::max(g_injection.largest, size);
    if (g_injection.calls == g_injection.fail_at ||
        (g_injection.every_after && g_injection.calls > g_injection.fail_at)) {
      throw std::bad_alloc();
    }
  }
  void* memory = std::malloc(size + padding == 0 ? 1 : size + padding);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// Aligned blocks from malloc, the address malloc gave kept just before the block, so one free()
// serves every system.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  void* raw = Allocate(size, align + sizeof(void*));
  const auto start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) &
                     ~static_cast<std::uintptr_t>(align - 1);
  reinterpret_cast<void**>(start)[-1] = raw;
  return reinterpret_cast<void*>(start);
}

void FreeAligned(void* block) {
  if (block != nullptr) std::free(static_cast<void**>(block)[-1]);
}

// The console's text, taken without counting.
std::string g_console;

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { FreeAligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(block);
}

// Linked in place of the terminal's console and key wait, whose object files are then never
// taken from the platform library.
namespace btndim {

void ConsolePrint(std::string_view text) {
  const bool armed = std::exchange(g_injection.armed, false);
  g_console.append(text);
  g_injection.armed = armed;
}

KeyWait WaitForKey() { return KeyWait::kNoConsole; }

namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

// Not first in any order, so the search has to make room for it in the middle of the listing.
const std::string kLongName = "the name longer than the thirty-column field.tga";

// Five entries of every kind of outcome; what each holds.
std::map<std::string, Bytes> Inputs() {
  const Bytes cut = Icon(8, 8, 2);
  return {
      {"icon.tga", Icon(8, 8)},
      {kLongName, Icon(4, 4, 1)},
      {"DISdone.tga", Icon(2, 2)},
      {"huge.tga", Icon(kSizeLimit + 1, 1)},
      {"cut.tga", Bytes(cut.begin(), cut.begin() + 30)},
  };
}

// Creates the inputs in `dir`, the long name in the middle: some file systems list their entries
// in the order they were made, or in the reverse.
void WriteInputs(const fs::path& dir) {
  const std::map<std::string, Bytes> inputs = Inputs();
  std::size_t written = 0;
  for (const auto& [name, bytes] : inputs) {
    if (name == kLongName) continue;
    if (written++ == inputs.size() / 2) WriteFile(dir / kLongName, inputs.at(kLongName));
    WriteFile(dir / name, bytes);
  }
}

struct RunText {
  std::string console;
  long allocations = 0;
};

RunText RunBatchIn(const fs::path& dir, long fail_at, bool every_after) {
  g_console.clear();
  const ScopedChdir in_dir(dir);
  g_injection = {true, fail_at, every_after, 0, 0};
  const int status = RunBatch();
  g_injection.armed = false;
  EXPECT_EQ(status, 0);
  return {g_console, g_injection.calls};
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  EXPECT_TRUE(text.empty()) << "an unfinished line: " << text;
  return lines;
}

// What the run reached, over all the runs of the sweep.
struct Reached {
  int no_files = 0;
  int file_lines = 0;
  int cannot_go_on = 0;
};

// Checks one run against the run without failures: `expected` is each name's line there.
void CheckRun(const RunText& run, const fs::path& dir,
              const std::map<std::string, std::string>& expected,
              const std::map<std::string, Bytes>& copies, Reached& reached) {
  ASSERT_EQ(run.console.rfind(kBanner, 0), 0u) << run.console;
  const std::string rest = run.console.substr(kBanner.size());
  if (rest == kNoFiles) {
    ++reached.no_files;
    EXPECT_EQ(Snapshot(dir).size(), Inputs().size()) << "a copy, yet no files were listed";
    return;
  }
  ASSERT_EQ(rest.rfind(kHeading, 0), 0u) << rest;
  std::vector<std::string> lines = SplitLines(std::string_view(rest).substr(kHeading.size()));
  const bool cut_short = !lines.empty() && lines.back() == kNoMemoryToGoOn;
  if (cut_short) {
    ++reached.cannot_go_on;
    lines.pop_back();
  }
  std::map<std::string, std::string> seen;  // name: its line
  for (const std::string& line : lines) {
    std::string name;
    for (const auto& [candidate, candidate_line] : expected) {
      if (line.rfind(Line(candidate, ""), 0) == 0) name = candidate;
    }
    ASSERT_FALSE(name.empty()) << "a line for no entry: " << line;
    EXPECT_TRUE(seen.emplace(name, line).second) << "two lines for " << name;
    if (line == Line(name, kNoMemoryForFile)) {
      ++reached.file_lines;
    } else {
      EXPECT_EQ(line, expected.at(name));
    }
  }
  // A listing that was not cut short names every input.
  for (const auto& [name, bytes] : Inputs()) {
    if (!cut_short) {
      EXPECT_EQ(seen.count(name), 1u) << name;
    }
  }
  // A copy exactly where its line says it was made, and whole; nothing else new.
  std::size_t made = 0;
  for (const auto& [copy, bytes] : copies) {
    const std::string input = copy.substr(3);
    const bool announced = seen.count(input) == 1 && seen[input] == Line(input, kSucceeded);
    EXPECT_EQ(fs::exists(dir / copy), announced) << copy;
    if (announced) {
      EXPECT_EQ(ReadBytes(dir / copy), bytes) << copy;
    }
    made += announced ? 1 : 0;
  }
  const auto files = Snapshot(dir);
  std::string names;
  for (const auto& [name, bytes] : files) names += " " + name;
  EXPECT_EQ(files.size(), Inputs().size() + made) << "a stray file among" << names;
}

TEST(OutOfMemoryTest, EveryAllocationThatFailsGivesLinesThatTellWhatHappened) {
  std::map<std::string, std::string> expected;
  std::map<std::string, Bytes> copies;
  long whole_run_allocations = 0;
  {
    const TempDir dir;
    WriteInputs(dir.path());
    const RunText run = RunBatchIn(dir.path(), 0, false);
    whole_run_allocations = run.allocations;
    ASSERT_EQ(run.console.rfind(kBanner + kHeading, 0), 0u) << run.console;
    for (const std::string& line :
         SplitLines(std::string_view(run.console).substr(kBanner.size() + kHeading.size()))) {
      expected[line.substr(0, line.find(".tga") + 4)] = line;
    }
    for (const auto& [name, bytes] : Inputs()) {
      if (expected[name] == Line(name, kSucceeded)) {
        copies["DIS" + name] = *ReadBytes(dir / ("DIS" + name));
      }
    }
    ASSERT_EQ(copies.size(), 2u) << run.console;
    // The search may or may not come upon a copy made in the same run.
    for (const auto& [copy, bytes] : copies) expected[copy] = Line(copy, kAlreadyDisabled);
  }
  ASSERT_GT(whole_run_allocations, 0);

  Reached reached;
  for (const bool every_after : {false, true}) {
    for (long fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(::testing::Message() << "allocation " << fail_at << " fails"
                                        << (every_after ? ", and every one after it" : ""));
      const TempDir dir;
      WriteInputs(dir.path());
      const RunText run = RunBatchIn(dir.path(), fail_at, every_after);
      if (run.allocations < fail_at) break;  // the run no longer reaches the failure
      CheckRun(run, dir.path(), expected, copies, reached);
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The sweep reached every way out of memory.
  EXPECT_GT(reached.no_files, 0);
  EXPECT_GT(reached.file_lines, 0);
  EXPECT_GT(reached.cannot_go_on, 0);
  std::printf(
      "%ld allocations in a whole run; %d runs found no files, %d lines ran out of memory, "
      "%d runs could not go on\n",
      whole_run_allocations, reached.no_files, reached.file_lines, reached.cannot_go_on);
}

// A header may claim far more than its file holds: a colour map of 65,535 entries, an image ID,
// pixels or packets that are not there. Each claim is checked against the file's size before
// anything is allocated for it, so no request is ever larger than the file.
TEST(AllocationTest, LyingHeadersAskForNoMoreMemoryThanTheirFileHolds) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Whole 18-byte headers of 64 x 64 images, the fields laid out in order: ID length,
  // colour-map type, image type, colour-map first entry, length and entry size, x- and y-origin,
  // width, height, pixel depth, descriptor.
  // clang-format off
  const Case kCases[] = {
      {"pixels", {0, 0, 2,  0, 0, 0, 0, 0,   0, 0, 0, 0,  64, 0, 64, 0, 32, 8}},
      {"an image ID", {255, 0, 2,  0, 0, 0, 0, 0,   0, 0, 0, 0,  64, 0, 64, 0, 32, 8}},
      {"a colour map", {0, 1, 1,  0, 0, 0xFF, 0xFF, 32,   0, 0, 0, 0,  64, 0, 64, 0, 8, 0}},
      {"RLE packets", {0, 0, 10,  0, 0, 0, 0, 0,   0, 0, 0, 0,  64, 0, 64, 0, 32, 8,
                       0xFF, 1, 2, 3, 4}},
      {"an RLE colour map", {0, 1, 9,  0, 0, 0xFF, 0xFF, 24,   0, 0, 0, 0,  64, 0, 64, 0, 8, 0,
                             1, 2, 3}},
      {"16-bit grey", {0, 0, 3,  0, 0, 0, 0, 0,   0, 0, 0, 0,  64, 0, 64, 0, 16, 0, 9, 9}},
  };
  // clang-format on
  const TempDir dir;
  const ScopedChdir in_dir(dir.path());
  // A name short enough that no string of it, nor of its UTF-16 form, takes memory.
  const std::string name = "l.tga";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteFile(name, c.file);
    g_injection = {true, 0, false, 0, 0};
    LoadResult result = LoadResult::kOk;
    {
      TgaImage image(name);
      result = image.status() == LoadResult::kOk ? image.ReadData() : image.status();
    }
    g_injection.armed = false;
    EXPECT_EQ(result, LoadResult::kTruncated);
    EXPECT_LE(g_injection.largest, c.file.size());
  }
}

}  // namespace
}  // namespace btndim
