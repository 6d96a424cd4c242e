// Arbitrary bytes as the content of one icon file, through btndim's whole per-file path (load,
// size test, map, save) in a scratch folder. Whatever the bytes, it checks what must hold: one
// line with the outcome the file's content calls for, a copy exactly when that outcome is
// success and then byte for byte what the colour map makes, and the input unchanged.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "driver/copy_group.h"
#include "tests/fuzz/captured_console.h"
#include "tests/support/icons.h"
#include "tests/support/texts.h"
#include "tools/tga_bytes.h"

namespace {

using btndim::testing::Bytes;
using btndim::testing::Verdict;

constexpr char kName[] = "icon.tga";
constexpr char kCopyName[] = "DISicon.tga";

std::filesystem::path g_scratch;
int g_scratch_fd = -1;
int g_start_fd = -1;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::optional<Bytes> ReadBytes(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return std::nullopt;
  Bytes bytes;
  std::uint8_t buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::fclose(file);
  return bytes;
}

std::string ExpectedLine(Verdict verdict) {
  using namespace btndim::testing;  // NOLINT(google-build-using-namespace): the texts
  switch (verdict) {
    case Verdict::kCopy:
      return Line(kName, kSucceeded) + "\n";
    case Verdict::kTooBig:
      return Line(kName, kTooBig) + "\n";
    case Verdict::kTruncated:
      return Line(kName, kTruncated) + "\n";
    case Verdict::kUnsupported:
      return Line(kName, kUnsupported) + "\n";
  }
  return {};
}

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(g_scratch, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // One scratch folder for the whole session, in memory where the system has a memory file
  // system (as the tests' folders are): on a disk, each input's syncs would make fuzzing several
  // times slower. btndim works on the current folder, so each input runs there; between inputs
  // the folder we started in is current again, for the fuzzer's own relative paths.
  const std::filesystem::path base = std::string_view(BTNDIM_TEST_TMPDIR).empty()
                                         ? std::filesystem::temp_directory_path()
                                         : std::filesystem::path(BTNDIM_TEST_TMPDIR);
  std::string pattern = (base / "btndim-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make the scratch folder", pattern);
  g_scratch = pattern;
  std::atexit(RemoveScratch);
  g_scratch_fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_start_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_scratch_fd < 0 || g_start_fd < 0) Fail("cannot open the folders");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (::fchdir(g_scratch_fd) != 0) Fail("cannot enter the scratch folder");
  const Bytes input(data, data + size);
  if (!btndim::tools::WriteBytes(kName, input)) Fail("cannot write the input");
  btndim::fuzzing::CapturedConsoleText().clear();

  {
    // The program's own way: the procedure, then the copy named with its group. One group for
    // the session, so its syncing threads are started once, not for every input.
    static btndim::CopyGroup group(2);
    group.Add(kName);
    group.Close();
  }

  const Verdict verdict = btndim::testing::ExpectedVerdict(input);
  const std::string& line = btndim::fuzzing::CapturedConsoleText();
  if (line != ExpectedLine(verdict)) Fail("outcome line", line);
  const std::optional<Bytes> copy = ReadBytes(kCopyName);
  if (verdict == Verdict::kCopy) {
    if (copy != btndim::testing::DisabledCopyOf(input)) Fail("copy content");
  } else if (copy) {
    Fail("a copy without success");
  }
  if (ReadBytes(kName) != input) Fail("input changed");

  ::unlink(kName);
  ::unlink(kCopyName);
  if (::fchdir(g_start_fd) != 0) Fail("cannot leave the scratch folder");
  return 0;
}
