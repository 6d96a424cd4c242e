#ifndef BTNDIM_IMAGE_TGA_LAYOUT_H_
#define BTNDIM_IMAGE_TGA_LAYOUT_H_

#include <cstdint>
#include <optional>

#include "image/tga_header.h"
#include "image/value_form.h"

namespace btndim {

// Where the parts of a TGA file of a supported form lie and how their values are stored. Offsets
// and sizes are 64-bit: a header may claim 65535 x 65535 pixels or 65535 colour-map entries.
struct TgaLayout {
  std::uint64_t colour_map_offset = 0;            // just past the image ID
  std::uint64_t colour_map_entries = 0;           // 0 when the file has no colour map
  ValueForm colour_map_form = ValueForm::kBgr24;  // meaningful only with entries
  std::uint64_t image_data_offset = 0;            // just past the colour map
  std::uint64_t pixel_count = 0;                  // width x height
  ValueForm pixel_form = ValueForm::kBgra32;
  bool run_length_encoded = false;

  // The end of the image data when it is stored uncompressed.
  [[nodiscard]] std::uint64_t RawImageDataEnd() const {
    return image_data_offset + pixel_count * ValueSize(pixel_form);
  }
  // Run-length encoded image data ends no later than this: at worst every pixel is a packet of
  // its own (a header byte and a value), and the last packet holds 127 values more than needed.
  [[nodiscard]] std::uint64_t RleImageDataBound() const {
    if (pixel_count == 0) return image_data_offset;
    const std::uint64_t size = ValueSize(pixel_form);
    return image_data_offset + pixel_count * (1 + size) + 127 * size;
  }
};

// The layout of a file with this header, or nothing when the header is not of a supported form:
// colour-mapped (image types 1 and 9) with 8- or 16-bit indices and a colour map of at least one
// entry; true colour (2 and 10) at 15, 16, 24 or 32 bits; greyscale (3 and 11) at 8 or 16 bits.
// A colour map (type 1) has entries of 8 (grey), 15, 16, 24 or 32 bits; true-colour and
// greyscale files may carry one too. Colour-map types above 1 are not supported.
[[nodiscard]] std::optional<TgaLayout> LayoutOf(const TgaHeader& header);

}  // namespace btndim

#endif  // BTNDIM_IMAGE_TGA_LAYOUT_H_
