// The built btndim on a folder of 20,000 entries of every kind it may meet: valid icons of every
// accepted size in every form, random bytes, empty files, lying headers, cut files, folders and
// FIFOs, and names with spaces, UTF-8 and control bytes. Every entry must get exactly one line with
// its one right outcome, every copy must be byte for byte right, and no input may change. The peak
// memory is reported, for comparison with a small folder of the same mix.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/size_limit.h"
#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/run_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/visible_name.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

enum class Kind { kRegular, kFolder, kFifo };

struct Entry {
  std::string name;
  Kind kind = Kind::kRegular;
  Bytes content;  // for a regular file
};

// Entry `i` of the mix; the same `i` always gives the same entry.
Entry MakeEntry(int i) {
  struct Size {
    std::uint16_t width;
    std::uint16_t height;
  };
  constexpr auto kLimit = static_cast<std::uint16_t>(kSizeLimit);
  constexpr auto kOver = static_cast<std::uint16_t>(kSizeLimit + 1);
  constexpr Size kSizes[] = {{kLimit, kLimit}, {32, 32}, {16, 16}, {1, 1},     {kLimit, 1},
                             {1, kLimit},      {0, 0},   {48, 20}, {kOver, 8}, {8, kOver}};
  std::mt19937 random(static_cast<unsigned>(i));
  const std::string id = std::to_string(100000 + i);
  const Size size = kSizes[static_cast<std::size_t>(i) % std::size(kSizes)];
  const Bytes icon = Icon(size.width, size.height, static_cast<unsigned>(i));
  Entry entry{"icon " + id + ".tga", Kind::kRegular, icon};
  switch (i % 16) {
    case 0:
    case 1:
      break;  // a plain icon, valid or too big by its size
    case 2:
    case 3: {  // the same in another form, RLE or colour-mapped, say
      const auto& forms = tools::EveryForm();
      entry.content = tools::TgaFileInForm(
          forms[static_cast<std::size_t>(i / 16) % forms.size()], size.width, size.height,
          tools::SampleIconPixels(size.width, size.height, static_cast<unsigned>(i), true));
      break;
    }
    case 4: {  // random bytes
      entry.content.resize(random() % 300);
      for (std::uint8_t& byte : entry.content) byte = static_cast<std::uint8_t>(random());
      break;
    }
    case 5:
      entry.content.clear();
      break;
    case 6:  // claims 65535 x 65535
      entry.content = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
      break;
    case 7:  // cut short somewhere
      entry.content.resize(random() % entry.content.size());
      break;
    case 8:
      entry.kind = i % 32 == 8 ? Kind::kFolder : Kind::kFifo;
      entry.content.clear();
      break;
    case 9:
      entry.name =
          "\xC3\xB1"
          "and\xC3\xBA " +
          id + ".tga";
      break;
    case 10:
      entry.name = "\xE5\x9B\xBE\xE6\xA0\x87" + id + ".tga";
      break;
    case 11:
      entry.name = "ctl\x01\x1B[2J" + id + "\n.tga";
      break;
    case 12:
      entry.name = "LOUD" + id + ".TGA";
      break;
    case 13:
      entry.name = "DIS" + id + ".tga";
      break;
    case 14:  // an icon with a footer
      entry.content.insert(entry.content.end(), 26, 0xAB);
      break;
    case 15:
      entry.name = "notes " + id + ".txt";  // not an icon name: never listed
      break;
  }
  return entry;
}

void Create(const fs::path& dir, const Entry& entry) {
  const fs::path path = dir / entry.name;
  switch (entry.kind) {
    case Kind::kRegular:
      WriteFile(path, entry.content);
      break;
    case Kind::kFolder:
      fs::create_directory(path);
      break;
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
      break;
  }
}

bool Listed(const Entry& entry) {
  const std::string& name = entry.name;
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".tga";
}

bool Prefixed(const Entry& entry) { return entry.name.rfind("DIS", 0) == 0; }

// The one line `entry` must get; `copy_out` is set to the copy it must make, if any.
std::string ExpectedLine(const Entry& entry, std::optional<Bytes>& copy_out) {
  const std::string shown = VisibleName(entry.name);
  if (Prefixed(entry)) return Line(shown, kAlreadyDisabled);
  if (entry.kind != Kind::kRegular) return Line(shown, CannotOpen(shown));
  switch (ExpectedVerdict(entry.content)) {
    case Verdict::kCopy:
      copy_out = DisabledCopyOf(entry.content);
      return Line(shown, kSucceeded);
    case Verdict::kTooBig:
      return Line(shown, kTooBig);
    case Verdict::kTruncated:
      return Line(shown, kTruncated);
    case Verdict::kUnsupported:
      return Line(shown, kUnsupported);
  }
  return {};
}

// Runs btndim over a fresh folder of `count` entries of the mix, checks everything, and returns
// its peak resident set size in KiB.
long RunOverMix(int count) {
  const TempDir dir;
  for (int i = 0; i < count; ++i) Create(dir.path(), MakeEntry(i));
  LaunchOptions options;
  options.timeout = std::chrono::minutes(5);
  TerminalSession session(dir.path(), options);
  EXPECT_TRUE(session.WaitUntilKeyWait());
  session.Type("x");
  EXPECT_TRUE(ExitedWithZero(session.WaitForExit()));

  std::map<std::string, int> lines;
  for (const std::string& line : ListingLines(session.output())) ++lines[line];
  for (int i = 0; i < count; ++i) {
    const Entry entry = MakeEntry(i);
    std::optional<Bytes> copy;
    const std::string line = ExpectedLine(entry, copy);
    const fs::path copy_path = dir / ("DIS" + entry.name);
    if (!Listed(entry)) {
      EXPECT_EQ(lines.count(line), 0u) << line;
    } else {
      EXPECT_EQ(lines[line], 1) << line;
      lines.erase(line);
    }
    if (entry.kind == Kind::kRegular) {
      EXPECT_EQ(ReadBytes(dir / entry.name), entry.content) << "input changed: " << entry.name;
    }
    if (copy && Listed(entry)) {
      EXPECT_EQ(ReadBytes(copy_path), copy) << copy_path;
      // The same search may have found the copy too; then it said so once.
      lines.erase(Line(VisibleName("DIS" + entry.name), kAlreadyDisabled));
    } else if (!Prefixed(entry)) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(copy_path))) << copy_path;
    }
  }
  for (const auto& [line, times] : lines) ADD_FAILURE() << times << " x unexpected: " << line;
  return session.peak_rss_kib();
}

TEST(StressTest, EveryEntryOfABigMixedFolderGetsItsOneRightOutcome) {
  const long small_rss = RunOverMix(200);
  const long big_rss = RunOverMix(20000);
  // Reported, not judged: a memory goal is a measurement, not a test.
  std::printf("peak RSS of btndim: %ld KiB over 200 entries, %ld KiB over 20,000\n", small_rss,
              big_rss);
  ::testing::Test::RecordProperty("peak_rss_kib_200", std::to_string(small_rss));
  ::testing::Test::RecordProperty("peak_rss_kib_20000", std::to_string(big_rss));
}

}  // namespace
}  // namespace btndim
