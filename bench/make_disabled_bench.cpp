// The colour map over one 64 x 64 icon, beside memcpy of the same bytes: what the map costs
// compared with merely moving the data.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/tga_image.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"

namespace {

constexpr std::uint16_t kSide = 64;
constexpr std::size_t kBlockBytes = 2 + 4 * kSide * kSide;

// A 64 x 64 icon file of our own, loaded as btndim loads it.
class LoadedIcon {
 public:
  LoadedIcon() {
    std::string pattern = (std::filesystem::temp_directory_path() / "btndim-bench-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    path_ = pattern;
    const bool written = btndim::tools::WriteBytes(
        path_, btndim::tools::TgaFile(kSide, kSide,
                                      btndim::tools::SampleIconPixels(kSide, kSide, 0, true)));
    image_.emplace(path_);
    if (!written || image_->status() != btndim::LoadResult::kOk ||
        image_->ReadData() != btndim::LoadResult::kOk) {
      std::abort();
    }
  }
  ~LoadedIcon() { std::filesystem::remove(path_); }
  btndim::TgaImage& image() { return *image_; }

 private:
  std::string path_;
  std::optional<btndim::TgaImage> image_;
};

void BM_MakeDisabled(benchmark::State& state) {
  LoadedIcon icon;
  for (auto _ : state) {
    icon.image().MakeDisabled();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBlockBytes));
}
BENCHMARK(BM_MakeDisabled);

void BM_MemcpyOfTheBlock(benchmark::State& state) {
  std::vector<std::uint8_t> from(kBlockBytes, 0x5A);
  std::vector<std::uint8_t> to(kBlockBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBlockBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBlockBytes));
}
BENCHMARK(BM_MemcpyOfTheBlock);

}  // namespace
