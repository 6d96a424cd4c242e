#include "image/disabled_pixels.h"

#include <cstring>

#include "image/disabled_channel.h"

namespace btndim {
namespace {

// The map works on eight bytes (two pixels) at a time in a 64-bit word, each byte in its own
// lane, with no carry between lanes: about half the time of a table lookup per byte.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t kAlpha = 0xFF000000FF000000;  // bytes 3 and 7: the two alpha bytes

// 0xFF in each lane of `word` that is zero, 0x00 in the others; exact, with no borrow between
// lanes.
constexpr std::uint64_t ZeroLanes(std::uint64_t word) {
  const std::uint64_t high = ~(((word & kLow7) + kLow7) | word | kLow7);
  // Spread each lane's top bit over the lane; no multiplication, so the loop vectorizes.
  return high | (high - (high >> 7));
}

constexpr std::uint64_t DisabledLanes(std::uint64_t word) {
  // Below 128 the map is (v + 1) / 2 + 11, from 128 up v / 2 + 12: both are v / 2, plus 1 when
  // v is odd or at least 128, plus 11. The largest result, 139, fits its lane.
  const std::uint64_t half = (word >> 1) & kLow7;
  const std::uint64_t round_up = (word | (word >> 7)) & kOnes;
  std::uint64_t mapped = half + round_up + 11 * kOnes;
  // The two irregular values: 1 becomes 13 and 32 stays 32.
  const std::uint64_t is_1 = ZeroLanes(word ^ kOnes);
  const std::uint64_t is_32 = ZeroLanes(word ^ (32 * kOnes));
  mapped = (mapped & ~is_1) | (13 * kOnes & is_1);
  mapped = (mapped & ~is_32) | (32 * kOnes & is_32);
  return (mapped & ~kAlpha) | (word & kAlpha);
}

// Every value in every colour lane gives what DisabledChannel gives; alpha lanes stay.
constexpr bool LanesMatchDisabledChannel() {
  for (std::uint64_t v = 0; v < 256; ++v) {
    const std::uint64_t mapped = DisabledLanes(v * kOnes);
    for (int lane = 0; lane < 8; ++lane) {
      const std::uint64_t got = (mapped >> (8 * lane)) & 0xFF;
      const bool alpha = lane % 4 == 3;
      if (got != (alpha ? v : static_cast<std::uint64_t>(DisabledChannel(static_cast<int>(v))))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(LanesMatchDisabledChannel());

// Lanes follow the bytes' order in memory only on a little-endian machine; the map then loads and
// stores eight bytes at once. Elsewhere it goes byte by byte. Compilers fold this test away.
bool LittleEndian() {
  const std::uint16_t one = 1;
  std::uint8_t first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

void MakePixelDisabled(std::uint8_t* pixel) {
  for (int channel = 0; channel < 3; ++channel) {
    pixel[channel] = static_cast<std::uint8_t>(DisabledChannel(pixel[channel]));
  }
}

}  // namespace

void MakePixelsDisabled(std::uint8_t* pixels, std::size_t pixel_count) {
  std::size_t pair = 0;
  if (LittleEndian()) {
    for (; pair + 2 <= pixel_count; pair += 2) {
      std::uint64_t word = 0;
      std::memcpy(&word, pixels + 4 * pair, sizeof word);
      word = DisabledLanes(word);
      std::memcpy(pixels + 4 * pair, &word, sizeof word);
    }
  }
  for (; pair < pixel_count; ++pair) MakePixelDisabled(pixels + 4 * pair);
}

}  // namespace btndim
