// make_sample_icons DIR: fills DIR (made if missing; it must be empty) with a small folder of
// button icons that shows every common outcome of a btndim run.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "image/size_limit.h"
#include "tools/output_folder.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"

namespace {

struct Sample {
  const char* name;
  std::uint16_t width;
  std::uint16_t height;
  bool transparent_corners;
};

constexpr Sample kSamples[] = {
    {"attack.tga", 64, 64, true},
    {"defend.tga", 64, 64, false},
    {"heal.tga", 32, 32, true},
    {"SHIELD.TGA", 64, 64, true},
    {"banner_large.tga", 2 * btndim::kSizeLimit, 2 * btndim::kSizeLimit, false},  // too big
    {"DISready.tga", 64, 64, true},  // already a disabled copy
};

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<std::filesystem::path> folder =
      btndim::tools::OutputFolder(argc, argv, "make_sample_icons", status);
  if (!folder) return status;
  const std::filesystem::path& dir = *folder;
  unsigned seed = 0;
  for (const Sample& sample : kSamples) {
    const auto bytes =
        btndim::tools::TgaFile(sample.width, sample.height,
                               btndim::tools::SampleIconPixels(sample.width, sample.height, seed++,
                                                               sample.transparent_corners));
    if (!btndim::tools::WriteBytes((dir / sample.name).string(), bytes)) {
      std::fprintf(stderr, "make_sample_icons: cannot write %s\n",
                   (dir / sample.name).string().c_str());
      return 1;
    }
  }
  std::printf("make_sample_icons: %zu icons in %s\n", std::size(kSamples), dir.string().c_str());
  return 0;
}
