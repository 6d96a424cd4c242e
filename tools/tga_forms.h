#ifndef BTNDIM_TOOLS_TGA_FORMS_H_
#define BTNDIM_TOOLS_TGA_FORMS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/tga_bytes.h"

namespace btndim::tools {

// Image types as a TGA header holds them; run-length encoding adds kRle to the type.
inline constexpr std::uint8_t kColourMapped = 1;
inline constexpr std::uint8_t kTrueColour = 2;
inline constexpr std::uint8_t kGreyscale = 3;
inline constexpr std::uint8_t kRle = 8;

// One of the TGA forms paint programs write.
struct TgaForm {
  const char* name;  // short, fit for a file name: "rle24", "mapped8x32", ...
  std::uint8_t image_type;
  std::uint8_t pixel_depth;
  std::uint8_t colour_map_entry_size = 0;  // bits; 0: no colour map
  bool image_id = false;                   // an image ID before the colour map
  bool bottom_up = false;                  // the origin bit: bottom row first
  bool cross_lines = true;                 // RLE packets may go on into the next scan line

  [[nodiscard]] bool rle() const { return (image_type & kRle) != 0; }
  // The image type without run-length encoding: kColourMapped, kTrueColour or kGreyscale.
  [[nodiscard]] std::uint8_t base_type() const {
    return static_cast<std::uint8_t>(image_type & ~kRle);
  }
};

// Every form btndim converts: true colour at 15, 16, 24 and 32 bits, greyscale at 8 and 16,
// colour-mapped with 8- and 16-bit indices and entries of every size, each raw and
// run-length encoded; with an image ID; a true-colour and a greyscale file with a colour map.
[[nodiscard]] const std::vector<TgaForm>& EveryForm();

// The form of EveryForm() called `name` ("rle32", ...). Throws std::invalid_argument for a name
// none has, so a test can never take another form than the one it names.
[[nodiscard]] const TgaForm& FormNamed(std::string_view name);

// `pixels` (width x height, top row first) as a whole file of `form`. Greyscale takes the
// luminance. With 8-bit indices the colours are cut to 4 levels a channel and alpha to opaque or
// clear, so that a colour map of at most 256 entries holds them; 16-bit indices keep every colour.
[[nodiscard]] Bytes TgaFileInForm(const TgaForm& form, std::uint16_t width, std::uint16_t height,
                                  const std::vector<Bgra>& pixels);

}  // namespace btndim::tools

#endif  // BTNDIM_TOOLS_TGA_FORMS_H_
