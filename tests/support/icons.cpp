#include "tests/support/icons.h"

#include <cstddef>

#include "image/disabled_channel.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"

namespace btndim::testing {

Bytes Icon(std::uint16_t width, std::uint16_t height, unsigned seed) {
  return tools::TgaFile(width, height, tools::SampleIconPixels(width, height, seed, true));
}

Verdict ExpectedVerdict(const Bytes& file) {
  if (file.size() < 16) return Verdict::kTruncated;
  const std::size_t width = static_cast<std::size_t>(file[12] | file[13] << 8);
  const std::size_t height = static_cast<std::size_t>(file[14] | file[15] << 8);
  if (width > 64 || height > 64) return Verdict::kTooBig;
  if (file.size() < 18 + 4 * width * height) return Verdict::kTruncated;
  return Verdict::kCopy;
}

Bytes DisabledCopyOf(const Bytes& icon) {
  const std::size_t pixel_count = static_cast<std::size_t>(icon[12] | icon[13] << 8) *
                                  static_cast<std::size_t>(icon[14] | icon[15] << 8);
  Bytes copy(icon.begin(), icon.begin() + static_cast<long>(18 + 4 * pixel_count));
  auto map = [](std::uint8_t& byte) { byte = static_cast<std::uint8_t>(DisabledChannel(byte)); };
  if (pixel_count > 0) map(copy[16]);
  for (std::size_t i = 18; i < copy.size(); i += 4) {
    map(copy[i]);
    map(copy[i + 1]);
    map(copy[i + 2]);
  }
  return copy;
}

}  // namespace btndim::testing
