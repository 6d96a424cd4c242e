#include "bench/icon_folder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/size_limit.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

namespace btndim::bench {
namespace {

struct Kind {
  std::uint16_t size;
  bool footer;
  std::size_t share;  // out of 20
};

// 70% at the size limit (64 x 64), 15% 32 x 32, 5% 16 x 16, 5% too big, 5% at the limit with
// a footer.
constexpr auto kLimit = static_cast<std::uint16_t>(kSizeLimit);
constexpr Kind kKinds[] = {{kLimit, false, 14},
                           {32, false, 3},
                           {16, false, 1},
                           {static_cast<std::uint16_t>(2 * kSizeLimit), false, 1},
                           {kLimit, true, 1}};
constexpr std::size_t kVariants = 4;  // pictures per kind, so neighbouring files differ

// The forms of a mixed folder, as the paint programs write them: GIMP RLE by default, the others
// raw unless asked; 24-bit where there is no alpha; greyscale and colour-mapped icons; an image
// ID where a writer adds a comment or the file's name.
constexpr const char* kMixedForms[] = {"rle32", "rle24",      "raw32",         "raw24",
                                       "rle32", "rlegrey8",   "grey16",        "rlemapped8x24",
                                       "id32",  "mapped8x24", "rlemapped8x32", "rleid24"};

}  // namespace

FolderMix MakeIconFolder(const std::filesystem::path& dir, int count, Forms forms) {
  std::vector<const Kind*> slots;  // one per twentieth
  for (const Kind& kind : kKinds) slots.insert(slots.end(), kind.share, &kind);
  // Every kind in every variant and, for a mixed folder, in every form.
  const std::size_t form_count = forms == Forms::kMixed ? std::size(kMixedForms) : 1;
  std::vector<std::vector<std::vector<std::uint8_t>>> contents;
  for (const Kind& kind : kKinds) {
    auto& variants = contents.emplace_back();
    for (std::size_t v = 0; v < kVariants * form_count; ++v) {
      const auto pixels = tools::SampleIconPixels(kind.size, kind.size,
                                                  static_cast<unsigned>(v % kVariants), v % 2 == 0);
      auto bytes = forms == Forms::kMixed
                       ? tools::TgaFileInForm(tools::FormNamed(kMixedForms[v / kVariants]),
                                              kind.size, kind.size, pixels)
                       : tools::TgaFile(kind.size, kind.size, pixels);
      if (kind.footer) bytes.insert(bytes.end(), 26, 0);
      variants.push_back(std::move(bytes));
    }
  }

  std::filesystem::create_directories(dir);
  FolderMix mix;
  for (int i = 0; i < count; ++i) {
    const Kind* kind = slots[static_cast<std::size_t>(i) % slots.size()];
    const auto kind_index = static_cast<std::size_t>(kind - kKinds);
    const auto& variants = contents[kind_index];
    const auto& bytes = variants[static_cast<std::size_t>(i / 20) % variants.size()];
    char name[32];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "icon_%06d.tga" : "ICON_%06d.TGA", i);
    if (!tools::WriteBytes((dir / name).string(), bytes)) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      return mix;
    }
    ++mix.icons;
    if (kind->size <= kSizeLimit) ++mix.converted;
  }
  return mix;
}

}  // namespace btndim::bench
