#include "bench/icon_folder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"

namespace btndim::bench {
namespace {

struct Kind {
  std::uint16_t size;
  bool footer;
  std::size_t share;  // out of 20
};

// 70% 64 x 64, 15% 32 x 32, 5% 16 x 16, 5% too big, 5% 64 x 64 with a footer.
constexpr Kind kKinds[] = {
    {64, false, 14}, {32, false, 3}, {16, false, 1}, {128, false, 1}, {64, true, 1}};
constexpr int kVariants = 4;  // pictures per kind, so neighbouring files differ

}  // namespace

FolderMix MakeIconFolder(const std::filesystem::path& dir, int count) {
  std::vector<const Kind*> slots;  // one per twentieth
  for (const Kind& kind : kKinds) slots.insert(slots.end(), kind.share, &kind);
  std::vector<std::vector<std::vector<std::uint8_t>>> contents;
  for (const Kind& kind : kKinds) {
    auto& variants = contents.emplace_back();
    for (int v = 0; v < kVariants; ++v) {
      auto bytes = tools::TgaFile(
          kind.size, kind.size,
          tools::SampleIconPixels(kind.size, kind.size, static_cast<unsigned>(v), v % 2 == 0));
      if (kind.footer) bytes.insert(bytes.end(), 26, 0);
      variants.push_back(std::move(bytes));
    }
  }

  std::filesystem::create_directories(dir);
  FolderMix mix;
  for (int i = 0; i < count; ++i) {
    const Kind* kind = slots[static_cast<std::size_t>(i) % slots.size()];
    const auto kind_index = static_cast<std::size_t>(kind - kKinds);
    const auto& bytes = contents[kind_index][static_cast<std::size_t>(i / 20 % kVariants)];
    char name[32];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "icon_%06d.tga" : "ICON_%06d.TGA", i);
    if (!tools::WriteBytes((dir / name).string(), bytes)) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return mix;
    }
    ++mix.icons;
    if (kind->size <= 64) ++mix.converted;
  }
  return mix;
}

}  // namespace btndim::bench
