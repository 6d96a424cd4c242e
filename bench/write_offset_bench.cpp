// Writing one 64 x 64 32-bit icon (16,402 bytes) as a new file, from a buffer at different offsets
// within its memory page. The file's pages start on a page; on processors that alias loads and
// stores 4 KiB apart, the kernel's copy from a buffer that starts a few bytes before a page
// boundary is several times slower (on others the offsets cost the same), which is why btndim
// holds a file's bytes in page-aligned buffers.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "image/page_aligned_bytes.h"

namespace {

constexpr std::size_t kIconBytes = 18 + 4 * 64 * 64;
constexpr std::size_t kPage = 4096;

void WriteIconFromPageOffset(benchmark::State& state) {
  const auto offset = static_cast<std::size_t>(state.range(0));
  const btndim::PageAlignedBytes buffer = btndim::NewPageAlignedBytes(kPage + kIconBytes);
  std::uint8_t* const bytes = buffer.get() + offset;
  for (std::size_t i = 0; i < kIconBytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (auto _ : state) {
    // A file with no name, so nothing is left behind and the folder does not grow.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
      state.SkipWithError("no unnamed files in the temporary folder");
      break;
    }
    const ssize_t written = ::write(fd, bytes, kIconBytes);
    ::close(fd);
    if (written != static_cast<ssize_t>(kIconBytes)) {
      state.SkipWithError("the write failed or fell short");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kIconBytes));
}
BENCHMARK(WriteIconFromPageOffset)->Arg(0)->Arg(2048)->Arg(4032)->Arg(4080)->Arg(4095);

}  // namespace
