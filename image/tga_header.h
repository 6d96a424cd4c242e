#ifndef BTNDIM_IMAGE_TGA_HEADER_H_
#define BTNDIM_IMAGE_TGA_HEADER_H_

#include <cstddef>
#include <cstdint>

namespace btndim {

// The header that opens every TGA file, 18 bytes, every field little-endian.
inline constexpr std::size_t kTgaHeaderSize = 18;
// Width and height come first of what a caller looks at: they decide the size test, which needs
// only the first 16 bytes.
inline constexpr std::size_t kTgaWidthOffset = 12;
inline constexpr std::size_t kTgaHeightOffset = 14;
inline constexpr std::size_t kTgaSizeEnd = 16;

struct TgaHeader {
  std::uint8_t id_length = 0;        // bytes of image ID after the header
  std::uint8_t colour_map_type = 0;  // 0: none, 1: a colour map follows the image ID
  std::uint8_t image_type = 0;       // 1, 2, 3 uncompressed; 9, 10, 11 the same run-length encoded
  std::uint16_t colour_map_first = 0;      // index of the first entry (not a byte offset)
  std::uint16_t colour_map_length = 0;     // entries stored
  std::uint8_t colour_map_entry_size = 0;  // bits per entry
  std::uint16_t x_origin = 0;
  std::uint16_t y_origin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixel_depth = 0;  // bits per pixel (or per colour-map index)
  std::uint8_t descriptor = 0;   // alpha bits and origin corner
};

// An unsigned 16-bit little-endian field at `bytes`.
[[nodiscard]] constexpr std::uint16_t LittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Decodes the header field by field. REQUIRES: `bytes` holds kTgaHeaderSize bytes.
[[nodiscard]] TgaHeader DecodeTgaHeader(const std::uint8_t* bytes);

}  // namespace btndim

#endif  // BTNDIM_IMAGE_TGA_HEADER_H_
