// The colour map over one 64 x 64 icon in each form, beside memcpy of the same bytes: what the
// map costs compared with merely moving the data.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/make_values_disabled.h"
#include "image/tga_image.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

namespace {

constexpr std::uint16_t kSide = 64;

// A 64 x 64 icon file of our own in `form`, loaded as btndim loads it.
class LoadedIcon {
 public:
  explicit LoadedIcon(const btndim::tools::TgaForm& form) {
    std::string pattern = (std::filesystem::temp_directory_path() / "btndim-bench-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    path_ = pattern;
    const btndim::tools::Bytes file = btndim::tools::TgaFileInForm(
        form, kSide, kSide, btndim::tools::SampleIconPixels(kSide, kSide, 0, true));
    size_ = file.size();
    const bool written = btndim::tools::WriteBytes(path_, file);
    image_.emplace(path_);
    if (!written || image_->status() != btndim::LoadResult::kOk ||
        image_->ReadData() != btndim::LoadResult::kOk) {
      std::abort();
    }
  }
  ~LoadedIcon() { std::filesystem::remove(path_); }
  btndim::TgaImage& image() { return *image_; }
  std::size_t size() const { return size_; }  // the file's bytes, all of which the copy holds

 private:
  std::string path_;
  std::size_t size_ = 0;
  std::optional<btndim::TgaImage> image_;
};

void MakeDisabled(benchmark::State& state, const btndim::tools::TgaForm& form) {
  LoadedIcon icon(form);
  for (auto _ : state) {
    icon.image().MakeDisabled();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(icon.size()));
}

// The pixels of a 32-bit 64 x 64 icon through the map, by the fast path (SSE2 on x86-64) or the
// portable one, which processors without SSE2 run.
template <void (*kMap)(std::uint8_t*, std::size_t, btndim::ValueForm)>
void MapPixels32(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(4u * kSide * kSide);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) {
    kMap(pixels.data(), kSide * kSide, btndim::ValueForm::kBgra32);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(MapPixels32<btndim::MakeValuesDisabled>)->Name("MapPixels32/fast");
BENCHMARK(MapPixels32<btndim::MakeValuesDisabledPortably>)->Name("MapPixels32/portable");

void MemcpyOfTheFile(benchmark::State& state, const btndim::tools::TgaForm& form) {
  const std::size_t size = LoadedIcon(form).size();
  std::vector<std::uint8_t> from(size, 0x5A);
  std::vector<std::uint8_t> to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// The forms the paint programs write most, and the 16-bit ones, which take a table per channel.
const bool kRegistered = [] {
  for (const char* name : {"raw32", "rle32", "raw24", "rle24", "raw16", "grey8", "rlegrey16",
                           "mapped8x24", "rlemapped8x24"}) {
    const btndim::tools::TgaForm& form = btndim::tools::FormNamed(name);
    benchmark::RegisterBenchmark((std::string("MakeDisabled/") + name).c_str(), MakeDisabled, form);
    benchmark::RegisterBenchmark((std::string("MemcpyOfTheFile/") + name).c_str(), MemcpyOfTheFile,
                                 form);
  }
  return true;
}();

}  // namespace
