// The built btndim, run in fresh folders under a pseudo-terminal that is its controlling
// terminal: its exact text, its exit status, the files it leaves and the terminal's settings.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "image/size_limit.h"
#include "tests/support/btndim_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/listing.h"
#include "tests/support/run_checks.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/texts.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using namespace testing;  // NOLINT(google-build-using-namespace): the test helpers
namespace fs = std::filesystem;

// The settings of a new pseudo-terminal, which btndim's terminal had before it ran.
termios FreshTerminalSettings() {
  termios settings{};
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  ::grantpt(master);
  ::unlockpt(master);
  EXPECT_EQ(::tcgetattr(master, &settings), 0);
  ::close(master);
  return settings;
}

void ExpectSettingsRestored(const termios& settings) {
  const termios fresh = FreshTerminalSettings();
  EXPECT_EQ(settings.c_lflag, fresh.c_lflag);
  EXPECT_EQ(settings.c_iflag, fresh.c_iflag);
  EXPECT_TRUE(settings.c_lflag & ECHO);
  EXPECT_TRUE(settings.c_lflag & ICANON);
  EXPECT_TRUE(settings.c_lflag & ISIG);
  EXPECT_EQ(settings.c_cc[VMIN], fresh.c_cc[VMIN]);
  EXPECT_EQ(settings.c_cc[VTIME], fresh.c_cc[VTIME]);
}

TEST(BtndimTest, ConvertsWhatItMayAndSaysWhyNotForTheRest) {
  const TempDir dir;
  const Bytes icon = Icon(kSizeLimit, kSizeLimit);
  const Bytes strip = Icon(kSizeLimit, 1, 1);
  const Bytes column = Icon(1, kSizeLimit, 2);
  const Bytes flat = tools::Uncompressed32Header(0, 5);
  Bytes footed = Icon(32, 32, 3);
  footed.insert(footed.end(), 26, 0xEE);  // a footer, which the copy drops
  WriteFile(dir / "icon.tga", icon);
  WriteFile(dir / "strip.tga", strip);
  WriteFile(dir / "column.tga", column);
  WriteFile(dir / "flat.tga", flat);
  WriteFile(dir / "footed.tga", footed);
  WriteFile(dir / "wide.tga", Icon(kSizeLimit + 1, kSizeLimit));
  WriteFile(dir / "tall.tga", Icon(kSizeLimit, kSizeLimit + 1));
  WriteFile(dir / "have.tga", Icon(16, 16));
  WriteFile(dir / "DIShave.tga", {'k', 'e', 'e', 'p'});
  WriteFile(dir / "notes.txt", {'n'});
  // Opening this FIFO would block, so its line shows the prefix test comes first.
  ASSERT_EQ(::mkfifo((dir / "DISpipe.tga").c_str(), 0644), 0);
  const Files before = Snapshot(dir.path());

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  const std::vector<std::string> made = {"DISicon.tga", "DISstrip.tga", "DIScolumn.tga",
                                         "DISflat.tga", "DISfooted.tga"};
  ExpectListing(
      run.output,
      {Line("icon.tga", kSucceeded), Line("strip.tga", kSucceeded), Line("column.tga", kSucceeded),
       Line("flat.tga", kSucceeded), Line("footed.tga", kSucceeded), Line("wide.tga", kTooBig),
       Line("tall.tga", kTooBig), Line("have.tga", kCopyExists),
       Line("DIShave.tga", kAlreadyDisabled), Line("DISpipe.tga", kAlreadyDisabled)},
      made);
  EXPECT_EQ(NewFiles(before, Snapshot(dir.path())),
            (Files{{"DIScolumn.tga", DisabledCopyOf(column)},
                   {"DISflat.tga", flat},
                   {"DISfooted.tga", DisabledCopyOf(footed)},
                   {"DISicon.tga", DisabledCopyOf(icon)},
                   {"DISstrip.tga", DisabledCopyOf(strip)}}));
}

TEST(BtndimTest, ShortFilesAndLyingHeadersGetNoCopy) {
  const TempDir dir;
  const Bytes icon = Icon(2, 2);
  WriteFile(dir / "tiny.tga", Bytes(icon.begin(), icon.begin() + 10));
  WriteFile(dir / "headonly.tga", Bytes(icon.begin(), icon.begin() + 16));
  WriteFile(dir / "cut.tga", Bytes(icon.begin(), icon.end() - 1));
  WriteFile(dir / "empty.tga", {});
  // 16 bytes that claim 65535 x 65535: too big, and found so before any pixel is read.
  WriteFile(dir / "huge.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  const Files before = Snapshot(dir.path());

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output, {Line("tiny.tga", kTruncated), Line("headonly.tga", kTruncated),
                             Line("cut.tga", kTruncated), Line("empty.tga", kTruncated),
                             Line("huge.tga", kTooBig)});
  EXPECT_TRUE(NewFiles(before, Snapshot(dir.path())).empty());
}

TEST(BtndimTest, EveryFormGetsACopyInItsOwnFormAndOtherFormsAreRefused) {
  const TempDir dir;
  const auto picture = tools::SampleIconPixels(24, 16, 5, true);
  std::vector<std::string> lines;
  std::vector<std::string> made;
  Files copies;
  for (const tools::TgaForm& form : tools::EveryForm()) {
    const std::string name = std::string(form.name) + ".tga";
    Bytes file = tools::TgaFileInForm(form, 24, 16, picture);
    copies.emplace_back("DIS" + name, DisabledCopyOf(file));
    file.insert(file.end(), 26, 0xEE);  // a footer, which the copy drops
    WriteFile(dir / name, file);
    lines.push_back(Line(name, kSucceeded));
    made.push_back("DIS" + name);
  }
  std::sort(copies.begin(), copies.end());
  // No image data (type 0), and 8-bit true colour: no form of ours.
  WriteFile(dir / "nodata.tga", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28});
  WriteFile(dir / "eightbit.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 7});
  // Run-length encoded, cut inside its last packet; and too big, whatever its form.
  const Bytes rle = tools::TgaFileInForm(tools::FormNamed("rle32"), 24, 16, picture);
  WriteFile(dir / "cutrle.tga", Bytes(rle.begin(), rle.end() - 1));
  WriteFile(dir / "bigrle.tga",
            tools::TgaFileInForm(tools::FormNamed("rle32"), kSizeLimit + 1, 2,
                                 tools::SampleIconPixels(kSizeLimit + 1, 2, 0, true)));
  lines.insert(lines.end(), {Line("nodata.tga", kUnsupported), Line("eightbit.tga", kUnsupported),
                             Line("cutrle.tga", kTruncated), Line("bigrle.tga", kTooBig)});
  const Files before = Snapshot(dir.path());

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output, lines, made);
  EXPECT_EQ(NewFiles(before, Snapshot(dir.path())), copies);
}

TEST(BtndimTest, NamesAreMatchedInAnyCaseInEveryScript) {
  const TempDir dir;
  const std::string long_name = "a_rather_long_icon_name_of_over_30_bytes.tga";
  const std::string latin_name =
      "\xC3\xB1"
      "and\xC3\xBA.tga";                                             // ñandú
  const std::string cjk_name = "\xE5\x9B\xBE\xE6\xA0\x87.tga";       // two CJK characters
  const std::string cyrillic_name = "\xD1\x89\xD0\xB8\xD1\x82.tga";  // щит
  // Four CJK characters: 12 bytes, 8 columns; the field is padded by what the terminal shows.
  const std::string wide_name = "\xE7\x9B\xBE\xE7\x89\x8C\xE5\x9B\xBE\xE6\xA0\x87.tga";
  const Bytes icon = Icon(8, 8);
  for (const std::string& name :
       {std::string("ICON.TGA"), std::string("Mixed.Tga"), std::string(".tga"), long_name,
        latin_name, cjk_name, cyrillic_name, wide_name, std::string("x.tgax"),
        std::string("tga")}) {
    WriteFile(dir / name, icon);
  }

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  const std::vector<std::string> copies = {
      "DISICON.TGA",         "DISMixed.Tga",     "DIS.tga",
      "DIS" + long_name,     "DIS" + latin_name, "DIS" + cjk_name,
      "DIS" + cyrillic_name, "DIS" + wide_name};
  ExpectListing(
      run.output,
      {Line("ICON.TGA", kSucceeded), Line("Mixed.Tga", kSucceeded), Line(".tga", kSucceeded),
       long_name + kSucceeded, Line(latin_name, kSucceeded), Line(cjk_name, kSucceeded),
       Line(cyrillic_name, kSucceeded), wide_name + std::string(18, ' ') + kSucceeded},
      copies);
  for (const std::string& copy : copies) {
    EXPECT_EQ(ReadBytes(dir / copy), DisabledCopyOf(icon)) << copy;
  }
}

TEST(BtndimTest, NamesInEveryScriptFillTheirFieldAsTheTerminalDrawsThem) {
  struct Case {
    const char* what;
    std::string name;
    std::size_t columns;  // as a terminal draws the name
  };
  const Case kCases[] = {
      // न म स ् त े: the virama and the vowel sign sit on the letters before them.
      {"Devanagari with vowel signs",
       "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87.tga", 8},
      // ܫ ܠ ܳ ܡ ܳ ܐ: Syriac with two vowel marks.
      {"Syriac with vowel marks", "\xDC\xAB\xDC\xA0\xDC\xB3\xDC\xA1\xDC\xB3\xDC\x90.tga", 8},
      {"emoji", "\xE2\x98\x94.tga", 6},  // U+2614, drawn as an emoji: two columns
      {"emoji beyond the Basic Multilingual Plane", "\xF0\x9F\x99\x82.tga", 6},  // U+1F642
      // ᄒ ᅡ ᆫ: a syllable of conjoining jamo, drawn in the two columns of its first.
      {"Hangul jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.tga", 6},
      {"Yijing hexagram", "\xE4\xB7\x80.tga", 6},  // U+4DC0
      {"full-width and CJK",
       "\xEF\xBC\xA1\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9C"
       "\xE3\x82\xBF\xE3\x83\xB3.tga",
       20},  // Ａ日本語のボタン
      // At the edge of the field: one column short of it, and filling it.
      {"one column short of the field", std::string(25, 'a') + ".tga", 29},
      {"the field exactly", std::string(26, 'b') + ".tga", 30},
      {"wide characters one column short of the field",
       "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5"
       "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5x.tga",
       29},  // twelve 日, then x
  };
  const TempDir dir;
  const Bytes icon = Icon(4, 4);
  std::vector<std::string> lines;
  std::vector<std::string> copies;
  for (const Case& c : kCases) {
    // Wine's console keeps one UTF-16 unit a cell and draws each half of a surrogate pair as a
    // replacement character; a Windows console draws the character.
    if (UnderWine() && static_cast<unsigned char>(c.name[0]) >= 0xF0) continue;
    WriteFile(dir / c.name, icon);
    lines.push_back(c.name + std::string(30 - c.columns, ' ') + kSucceeded);
    copies.push_back("DIS" + c.name);
  }

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output, lines, copies);
}

TEST(BtndimPosixTest, NamesThatDifferOnlyInCaseAndNamesWithControlBytesAreKeptApart) {
  const TempDir dir;
  const std::string escape_name = "esc\x1B[2J\x07.tga";  // would clear the screen and ring
  const std::string newline_name = "two\nlines.tga";
  // The copy's name would be 256 bytes, one more than a file name may have.
  const std::string longest_name = std::string(249, 'n') + ".tga";
  const Bytes icon = Icon(8, 8);
  for (const std::string& name : {std::string("disicon.tga"), std::string("Disicon.tga"),
                                  escape_name, newline_name, longest_name}) {
    WriteFile(dir / name, icon);
  }

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output,
                {Line("disicon.tga", kSucceeded), Line("Disicon.tga", kSucceeded),
                 Line("esc?[2J?.tga", kSucceeded), Line("two?lines.tga", kSucceeded),
                 longest_name + CannotCreate("DIS" + longest_name)},
                {"DISdisicon.tga", "DISDisicon.tga", "DISesc?[2J?.tga", "DIStwo?lines.tga"});
  for (const std::string& copy : {std::string("DISdisicon.tga"), std::string("DISDisicon.tga"),
                                  "DIS" + escape_name, "DIS" + newline_name}) {
    EXPECT_EQ(ReadBytes(dir / copy), DisabledCopyOf(icon)) << copy;
  }
}

TEST(BtndimPosixTest, InputsThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "folder.tga");
  ASSERT_EQ(::mkfifo((dir / "pipe.tga").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "device.tga");
  std::filesystem::create_symlink("nowhere", dir / "dangling.tga");
  // A failure line shows a name as a success line does: ESC and the C1 control U+009B as '?',
  // whether the name is the input's or the copy's, and whether the line goes out at once or
  // waits for a copy before it to be named (the second run).
  ASSERT_EQ(::mkfifo((dir / "fifo\x1B[2J\xC2\x9B.tga").c_str(), 0644), 0);
  std::vector<std::string> lines = {Line("folder.tga", CannotOpen("folder.tga")),
                                    Line("pipe.tga", CannotOpen("pipe.tga")),
                                    Line("device.tga", CannotOpen("device.tga")),
                                    Line("dangling.tga", CannotOpen("dangling.tga")),
                                    Line("fifo?[2J?.tga", CannotOpen("fifo?[2J?.tga"))};
  const Bytes icon = Icon(4, 4);
  Files files;
  for (const bool copy_waits : {false, true}) {
    SCOPED_TRACE(copy_waits ? "with a copy waiting for its name" : "with no copy");
    if (copy_waits) {
      WriteFile(dir / "ctl\x1B[2J.tga", icon);
      std::filesystem::create_directory(dir / "DISctl\x1B[2J.tga");
      lines.push_back(Line("ctl?[2J.tga", CannotCreate("DISctl?[2J.tga")));
      lines.push_back(Line("DISctl?[2J.tga", kAlreadyDisabled));
      files.emplace_back("ctl\x1B[2J.tga", icon);
    }

    const RunResult run = RunAndPress(dir.path());

    EXPECT_TRUE(ExitedWithZero(run.status));
    ExpectListing(run.output, lines);
    EXPECT_EQ(Snapshot(dir.path()), files);
  }
}

TEST(BtndimPosixTest, OnlyAReadableFileCountsAsAnExistingCopyAndNothingIsReplaced) {
  const TempDir dir;
  for (const char* name : {"linked.tga", "dangling.tga", "folder.tga", "pipe.tga"}) {
    WriteFile(dir / name, Icon(4, 4));
  }
  // The copy's name is taken by a link to a file, a dangling link, a folder and a FIFO.
  WriteFile(dir / "target", {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink("target", dir / "DISlinked.tga");
  std::filesystem::create_symlink("created-through-link", dir / "DISdangling.tga");
  std::filesystem::create_directory(dir / "DISfolder.tga");
  ASSERT_EQ(::mkfifo((dir / "DISpipe.tga").c_str(), 0644), 0);
  const Files before = Snapshot(dir.path());

  const RunResult run = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(
      run.output,
      {Line("linked.tga", kCopyExists), Line("dangling.tga", CannotCreate("DISdangling.tga")),
       Line("folder.tga", CannotCreate("DISfolder.tga")),
       Line("pipe.tga", CannotCreate("DISpipe.tga")), Line("DISlinked.tga", kAlreadyDisabled),
       Line("DISdangling.tga", kAlreadyDisabled), Line("DISfolder.tga", kAlreadyDisabled),
       Line("DISpipe.tga", kAlreadyDisabled)});
  EXPECT_TRUE(NewFiles(before, Snapshot(dir.path())).empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "created-through-link"));
}

TEST(BtndimTest, SecondRunLeavesTheFirstRunsCopyAlone) {
  const TempDir dir;
  const Bytes icon = Icon(64, 64);
  WriteFile(dir / "icon.tga", icon);
  ASSERT_TRUE(ExitedWithZero(RunAndPress(dir.path()).status));
  const Files after_first = Snapshot(dir.path());
  ASSERT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));

  const RunResult second = RunAndPress(dir.path());

  EXPECT_TRUE(ExitedWithZero(second.status));
  ExpectListing(second.output,
                {Line("icon.tga", kCopyExists), Line("DISicon.tga", kAlreadyDisabled)});
  EXPECT_EQ(Snapshot(dir.path()), after_first);
}

TEST(BtndimTest, FolderWithoutIconsSaysSo) {
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, std::vector<std::string>{"notes.txt", "icon.tgax"}}) {
    SCOPED_TRACE(names.size());
    const TempDir dir;
    for (const std::string& name : names) WriteFile(dir / name, {'x'});
    const Files before = Snapshot(dir.path());

    const RunResult run = RunAndPress(dir.path());

    EXPECT_TRUE(ExitedWithZero(run.status));
    EXPECT_EQ(run.output, kBanner + kNoFiles);
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

TEST(BtndimTest, ArgumentsChangeNothing) {
  const TempDir plain;
  const TempDir with_args;
  for (const TempDir* dir : {&plain, &with_args}) {
    WriteFile(*dir / "icon.tga", Icon(16, 16));
    WriteFile(*dir / "big.tga", Icon(kSizeLimit + 1, 10));
  }
  LaunchOptions options;
  options.args = {"--help", "-v", "big.tga", "DISicon.tga"};

  const RunResult expected = RunAndPress(plain.path());
  const RunResult run = RunAndPress(with_args.path(), options);

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output, {Line("icon.tga", kSucceeded), Line("big.tga", kTooBig)},
                {"DISicon.tga"});
  EXPECT_EQ(ListingLines(run.output).size(), ListingLines(expected.output).size());
  EXPECT_EQ(Snapshot(with_args.path()), Snapshot(plain.path()));
}

TEST(BtndimTest, TextGoesToTheTerminalNotToStandardOutput) {
  const TempDir dir;
  const TempDir elsewhere;
  WriteFile(dir / "icon.tga", Icon(16, 16));
  LaunchOptions options;
  options.stdout_file = elsewhere / "stdout.txt";

  const RunResult run = RunAndPress(dir.path(), options);

  EXPECT_TRUE(ExitedWithZero(run.status));
  ExpectListing(run.output, {Line("icon.tga", kSucceeded)}, {"DISicon.tga"});
  EXPECT_EQ(ReadBytes(elsewhere / "stdout.txt"), Bytes{});
}

TEST(BtndimTest, WithoutATerminalItStillConvertsAndDoesNotWait) {
  const TempDir dir;
  const TempDir elsewhere;
  const Bytes icon = Icon(64, 64);
  WriteFile(dir / "icon.tga", icon);

  EXPECT_TRUE(ExitedWithZero(RunWithoutTerminal(dir.path(), elsewhere / "out.txt")));
  EXPECT_EQ(ReadBytes(dir / "DISicon.tga"), DisabledCopyOf(icon));
  EXPECT_EQ(ReadBytes(elsewhere / "out.txt"), Bytes{});
}

TEST(BtndimTest, AnyKeyEndsTheRunSilentlyAndRestoresTheTerminal) {
  struct Case {
    const char* what;
    std::vector<std::string>
        pieces;        // the bytes typed, piece by piece, each once the last was read
    int gap_ms;        // and then this much later, as a slow link may send them
    std::string left;  // what the key wait leaves for the shell
  };
  const Case kCases[] = {
      {"letter", {"x"}, 0, ""},
      {"Enter", {"\r"}, 0, ""},
      {"Ctrl-C", {"\x03"}, 0, ""},
      {"Ctrl-\\", {"\x1C"}, 0, ""},
      {"Ctrl-Z", {"\x1A"}, 0, ""},
      {"Ctrl-S", {"\x13"}, 0, ""},
      {"arrow up", {"\x1B[A"}, 0, ""},
      {"F5", {"\x1B[15~"}, 0, ""},
      {"UTF-8 letter", {"\xC3\xA9"}, 0, ""},
      {"arrow up, split", {"\x1B", "[A"}, 0, ""},
      // A key's bytes that come a little apart are still one key, however many pieces.
      {"arrow up, split 10 ms apart", {"\x1B", "[A"}, 10, ""},
      {"F5 in four pieces 5 ms apart", {"\x1B", "[", "15", "~"}, 5, ""},
      // A second key after a pause is a new press, and stays for the shell.
      {"two keys 300 ms apart", {"x", "y"}, 300, "y"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Under Wine the terminal's own job control still takes Ctrl-Z and stops Wine itself; a
    // Windows console would pass it on as a key.
    if (UnderWine() && c.pieces[0] == "\x1A") continue;
    // Windows reads key events, not bytes: the pauses between a key's bytes are the POSIX key
    // wait's matter.
    if (UnderWine() && c.gap_ms > 0) continue;
    const TempDir dir;
    WriteFile(dir / "icon.tga", Icon(8, 8));
    LaunchOptions options;
    options.hold_terminal = true;
    TerminalSession session(dir.path(), options);
    ASSERT_TRUE(session.WaitUntilKeyWait());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) {
        ASSERT_TRUE(session.WaitUntilInputRead());
        std::this_thread::sleep_for(std::chrono::milliseconds(c.gap_ms));
      }
      session.Type(c.pieces[i]);
    }

    EXPECT_TRUE(ExitedWithZero(session.WaitForExit()));
    // No echo: the text ends with the listing, and the key's bytes are not left for the shell.
    // What is left was typed after btndim ended, and the terminal echoes it as it would for the
    // shell.
    std::string output = session.output();
    if (!c.left.empty() && output.size() >= c.left.size() &&
        output.compare(output.size() - c.left.size(), c.left.size(), c.left) == 0) {
      output.resize(output.size() - c.left.size());
    }
    ExpectListing(output, {Line("icon.tga", kSucceeded)}, {"DISicon.tga"});
    ExpectSettingsRestored(session.Settings());
    EXPECT_EQ(session.UnreadInput(), c.left);
  }
}

TEST(BtndimTest, TheKeyWaitLastsUntilAKeyComes) {
  const TempDir dir;
  TerminalSession session(dir.path());
  ASSERT_TRUE(session.WaitUntilKeyWait());
  EXPECT_FALSE(session.WaitForExitUnread(std::chrono::milliseconds(500)))
      << "the key wait ended by itself";
  session.Type("x");
  EXPECT_TRUE(ExitedWithZero(session.WaitForExit()));
}

TEST(BtndimPosixTest, SignalDuringTheKeyWaitRestoresTheTerminal) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    const TempDir dir;
    TerminalSession session(dir.path());
    ASSERT_TRUE(session.WaitUntilKeyWait());
    session.Signal(signal_number);

    const std::optional<int> status = session.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal_number);
    ExpectSettingsRestored(session.Settings());
  }
}

TEST(BtndimPosixTest, SignalIgnoredOrBlockedAtStartStaysSoDuringTheKeyWait) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "blocked" : "ignored");
    const TempDir dir;
    LaunchOptions options;
    (blocked ? options.blocked_signals : options.ignored_signals) = {SIGHUP};
    TerminalSession session(dir.path(), options);
    ASSERT_TRUE(session.WaitUntilKeyWait());
    session.Signal(SIGHUP);
    // Had the wait taken SIGHUP, the child would have died of it before reading the key; it
    // still waits, as it does for a key.
    EXPECT_FALSE(session.WaitForExitUnread(std::chrono::milliseconds(200)))
        << "the key wait ended without a key";
    session.Type("x");

    EXPECT_TRUE(ExitedWithZero(session.WaitForExit()));
    ExpectSettingsRestored(session.Settings());
  }
}

TEST(BtndimPosixTest, EveryLineComesWholeAndOnceInTheOrderOfTheListing) {
  // The lines of a group of copies wait until the copies are named; a line with no copy to wait
  // for must still wait for those before it, and names that fill more than a group's share of
  // memory must come whole. So too where copies are made several at once (a folder on ext4, in
  // name only), each entry by whichever thread takes it first.
  struct Entry {
    std::string name;
    Bytes bytes;  // empty: a folder
    std::string outcome;
  };
  const Bytes icon = Icon(4, 4);
  std::vector<Entry> mix;
  for (int i = 10; i < 40; ++i) {
    const std::string n = std::to_string(i);
    mix.push_back({"icon" + n + ".tga", icon, kSucceeded});
    if (i % 3 == 0) mix.push_back({"big" + n + ".tga", Icon(kSizeLimit + 1, 2), kTooBig});
    if (i % 4 == 0) mix.push_back({"DISold" + n + ".tga", icon, kAlreadyDisabled});
    if (i % 5 == 0)
      mix.push_back({"cut" + n + ".tga", Bytes(icon.begin(), icon.begin() + 30), kTruncated});
    if (i % 7 == 0) mix.push_back({"folder" + n + ".tga", {}, CannotOpen("folder" + n + ".tga")});
  }
  std::vector<Entry> long_names;
  for (int i = 100; i < 400; ++i) {
    // 67 bytes a name, 300 names: 20 KiB of names, more than a whole group of them fills.
    long_names.push_back({"a_button_icon_whose_name_is_long_enough_to_fill_the_field_twice_" +
                              std::to_string(i) + ".tga",
                          icon, kSucceeded});
  }
  const struct {
    const char* what;
    const std::vector<Entry>& entries;
  } kCases[] = {{"copies, and entries that make none, mixed", mix},
                {"300 names of 67 bytes", long_names}};
  for (const auto& c : kCases) {
    for (const bool several : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (several ? ", made several at once" : ""));
      if (several && !CanStageRaces()) continue;
      const TempDir dir;
      std::map<std::string, std::string> outcomes;
      for (const Entry& entry : c.entries) {
        if (entry.bytes.empty()) {
          fs::create_directory(dir / entry.name);
        } else {
          WriteFile(dir / entry.name, entry.bytes);
        }
        outcomes[entry.name] = entry.outcome;
      }
      std::vector<std::string> expected;
      for (const std::string& name : IconsInListingOrder(dir.path())) {
        expected.push_back(Line(name, outcomes[name]));
      }

      LaunchOptions options;
      options.races.folder_on_ext4 = several;
      const RunResult run = RunAndPress(dir.path(), options);

      ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
      std::vector<std::string> lines;
      for (const std::string& line : ListingLines(run.output)) {
        // A copy made in this run that the search came upon is no entry of the fixture.
        if (outcomes.count(line.substr(0, line.find(' '))) == 0 && line.rfind("DIS", 0) == 0) {
          continue;
        }
        lines.push_back(line);
      }
      EXPECT_EQ(lines, expected);
      for (const Entry& entry : c.entries) {
        if (entry.outcome == kSucceeded) {
          EXPECT_EQ(ReadBytes(dir / ("DIS" + entry.name)), DisabledCopyOf(entry.bytes))
              << entry.name;
        }
      }
    }
  }
}

TEST(BtndimPosixTest, FewFilesLeftOpenStillGiveEveryCopy) {
  // Copies wait for their names a group at a time, each holding a descriptor: a group takes no
  // more than the open-files limit leaves, down to one copy at a time; where copies may be made
  // several at once (a folder on ext4, in name only), each thread's input and look too.
  const Bytes icon = Icon(4, 4);
  for (const rlim_t limit : {rlim_t{8}, rlim_t{16}, rlim_t{24}}) {
    for (const bool several : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "at most " << limit << " files open"
                                        << (several ? ", made several at once" : ""));
      if (several && !CanStageRaces()) continue;
      // UndefinedBehaviorSanitizer opens a pipe of its own to check memory as it runs, which eight
      // descriptors leave no room for: it then takes sound objects for broken ones.
      if (kSanitized && limit < 16) continue;
      const TempDir dir;
      for (int i = 0; i < 40; ++i)
        WriteFile(dir / ("icon" + std::to_string(10 + i) + ".tga"), icon);
      LaunchOptions options;
      options.open_files_limit = limit;
      options.races.folder_on_ext4 = several;

      const RunResult run = RunAndPress(dir.path(), options);

      ASSERT_TRUE(ExitedWithZero(run.status)) << run.output;
      const std::vector<std::string> lines = ListingLines(run.output);
      int made = 0;
      for (const std::string& line : lines) {
        if (line.rfind("DIS", 0) == 0) continue;  // a copy the search came upon
        EXPECT_NE(line.find(kSucceeded), std::string::npos) << line;
        ++made;
      }
      EXPECT_EQ(made, 40);
      for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ReadBytes(dir / ("DISicon" + std::to_string(10 + i) + ".tga")),
                  DisabledCopyOf(icon));
      }
    }
  }
}

TEST(BtndimPosixTest, FailedWriteIsReportedAndLeavesNoPartialCopy) {
  // Past the file-size limit, the write fails whether or not SIGXFSZ was ignored at start; had it
  // been left to end the program, a partial copy would stay.
  for (const bool ignored_at_start : {true, false}) {
    SCOPED_TRACE(ignored_at_start ? "SIGXFSZ ignored" : "SIGXFSZ default");
    const TempDir dir;
    const Bytes small = Icon(2, 2);  // a 34-byte copy, under the limit
    WriteFile(dir / "big.tga", Icon(64, 64));
    WriteFile(dir / "small.tga", small);
    // A copy that is there already is found before anything is written, so the limit never
    // comes into it.
    WriteFile(dir / "kept.tga", Icon(64, 64));
    WriteFile(dir / "DISkept.tga", {7});
    LaunchOptions options;
    options.file_size_limit = 100;
    if (ignored_at_start) options.ignored_signals = {SIGXFSZ};

    const RunResult run = RunAndPress(dir.path(), options);

    EXPECT_TRUE(ExitedWithZero(run.status));
    ExpectListing(run.output,
                  {Line("big.tga", CannotWrite("DISbig.tga")), Line("small.tga", kSucceeded),
                   Line("kept.tga", kCopyExists), Line("DISkept.tga", kAlreadyDisabled)},
                  {"DISsmall.tga"});
    EXPECT_FALSE(std::filesystem::exists(dir / "DISbig.tga"));
    EXPECT_EQ(ReadBytes(dir / "DISsmall.tga"), DisabledCopyOf(small));
    EXPECT_EQ(ReadBytes(dir / "DISkept.tga"), Bytes{7});
  }
}

}  // namespace
}  // namespace btndim
