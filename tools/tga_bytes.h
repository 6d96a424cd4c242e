#ifndef BTNDIM_TOOLS_TGA_BYTES_H_
#define BTNDIM_TOOLS_TGA_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace btndim::tools {

using Bytes = std::vector<std::uint8_t>;

struct Bgra {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t alpha = 0;
};

// Every field of a TGA header, with the image ID and the colour map that follow it.
struct TgaFields {
  std::uint8_t colour_map_type = 0;
  std::uint8_t image_type = 2;
  std::uint16_t colour_map_first = 0;
  std::uint16_t colour_map_length = 0;     // entries
  std::uint8_t colour_map_entry_size = 0;  // bits
  std::uint16_t x_origin = 0;
  std::uint16_t y_origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixel_depth = 32;
  std::uint8_t descriptor = 0x28;
  Bytes image_id;    // its length goes into the header's first byte
  Bytes colour_map;  // the entries as stored
};

// The 18 header bytes of `fields`, then its image ID and colour map: everything before the
// image data.
[[nodiscard]] Bytes TgaPrelude(const TgaFields& fields);

// The 18 header bytes of an uncompressed 32-bit true-colour TGA image (image type 2, pixel
// depth 32, descriptor 0x28: 8 alpha bits, top-left origin) of the given size.
[[nodiscard]] Bytes Uncompressed32Header(std::uint16_t width, std::uint16_t height);

// A whole TGA file: Uncompressed32Header(width, height) followed by `pixels` in storage order.
[[nodiscard]] Bytes TgaFile(std::uint16_t width, std::uint16_t height,
                            const std::vector<Bgra>& pixels);

// `values` (each `value_size` bytes, `line_length` to a scan line) run-length encoded: runs of
// two or more equal values as run packets, the rest as raw packets, 128 values a packet at
// most. With `cross_lines` a packet may go on into the next scan line, as many writers let it;
// without, every line starts a packet.
[[nodiscard]] Bytes RleEncode(const Bytes& values, std::size_t value_size, std::size_t line_length,
                              bool cross_lines);

// Writes `bytes` to `path`, replacing it. False on any failure.
[[nodiscard]] bool WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace btndim::tools

#endif  // BTNDIM_TOOLS_TGA_BYTES_H_
