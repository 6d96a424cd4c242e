#include "image/disabled_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/disabled_channel.h"

namespace btndim {
namespace {

// Every value in every channel, in runs of pixels of even and odd length (pairs are mapped
// together, a last odd pixel alone), at an odd address too; alpha never changes.
TEST(DisabledPixelsTest, MapsEveryColourValueAndKeepsAlpha) {
  for (const std::size_t count : {1u, 2u, 3u, 64u, 255u}) {
    for (const std::size_t offset : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << count << " pixels at offset " << offset);
      std::vector<std::uint8_t> buffer(offset + 4 * count);
      std::uint8_t* const pixels = buffer.data() + offset;
      for (int shift = 0; shift < 256; shift += 51) {
        for (std::size_t i = 0; i < 4 * count; ++i) {
          pixels[i] = static_cast<std::uint8_t>(i * 37 + static_cast<std::size_t>(shift));
        }
        const std::vector<std::uint8_t> before(buffer);
        MakePixelsDisabled(pixels, count);
        for (std::size_t i = 0; i < 4 * count; ++i) {
          const int was = before[offset + i];
          ASSERT_EQ(pixels[i], i % 4 == 3 ? was : DisabledChannel(was)) << "byte " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace btndim
