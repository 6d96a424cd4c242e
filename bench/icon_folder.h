#ifndef BTNDIM_BENCH_ICON_FOLDER_H_
#define BTNDIM_BENCH_ICON_FOLDER_H_

#include <filesystem>

namespace btndim::bench {

// What a folder holds besides its sizes: uncompressed 32-bit icons only, or the forms that
// paint programs write (RLE and raw, 24- and 32-bit, greyscale, colour-mapped, with an image ID).
enum class Forms { k32Bit, kMixed };

struct FolderMix {
  int icons = 0;      // files written
  int converted = 0;  // of those, the ones btndim makes a copy of
};

// Fills the new folder `dir` with `count` icons of a modder's usual mix: mostly 64 x 64, some
// 32 x 32 and 16 x 16, a few too big, some with a footer, names in both cases.
FolderMix MakeIconFolder(const std::filesystem::path& dir, int count, Forms forms);

}  // namespace btndim::bench

#endif  // BTNDIM_BENCH_ICON_FOLDER_H_
