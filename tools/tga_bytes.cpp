#include "tools/tga_bytes.h"

#include <fstream>

namespace btndim::tools {

std::vector<std::uint8_t> TgaHeader(std::uint16_t width, std::uint16_t height) {
  // clang-format off
  return {0,  // ID length
          0,  // colour-map type
          2,  // image type: uncompressed true colour
          0, 0, 0, 0, 0,  // colour-map first entry, length, entry size
          0, 0, 0, 0,     // x- and y-origin
          static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8),
          32,     // pixel depth
          0x28};  // descriptor
  // clang-format on
}

std::vector<std::uint8_t> TgaFile(std::uint16_t width, std::uint16_t height,
                                  const std::vector<Bgra>& pixels) {
  std::vector<std::uint8_t> bytes = TgaHeader(width, height);
  bytes.reserve(bytes.size() + 4 * pixels.size());
  for (const Bgra& p : pixels) bytes.insert(bytes.end(), {p.blue, p.green, p.red, p.alpha});
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace btndim::tools
