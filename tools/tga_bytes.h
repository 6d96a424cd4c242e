#ifndef BTNDIM_TOOLS_TGA_BYTES_H_
#define BTNDIM_TOOLS_TGA_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace btndim::tools {

struct Bgra {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t alpha = 0;
};

// The 18 header bytes of an uncompressed 32-bit true-colour TGA image (image type 2, pixel
// depth 32, descriptor 0x28: 8 alpha bits, top-left origin) of the given size.
[[nodiscard]] std::vector<std::uint8_t> TgaHeader(std::uint16_t width, std::uint16_t height);

// A whole TGA file: TgaHeader(width, height) followed by `pixels` in storage order.
[[nodiscard]] std::vector<std::uint8_t> TgaFile(std::uint16_t width, std::uint16_t height,
                                                const std::vector<Bgra>& pixels);

// Writes `bytes` to `path`, replacing it. False on any failure.
[[nodiscard]] bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace btndim::tools

#endif  // BTNDIM_TOOLS_TGA_BYTES_H_
