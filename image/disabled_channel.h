#ifndef BTNDIM_IMAGE_DISABLED_CHANNEL_H_
#define BTNDIM_IMAGE_DISABLED_CHANNEL_H_

namespace btndim {

// The disabled look of one 8-bit colour channel: roughly half the value plus a dozen, so 0..255
// lands in 11..139. 1, 32 and the step at 128 are irregular on purpose; the map is part of the
// look. Values from 256 up come back unchanged.
[[nodiscard]] constexpr int DisabledChannel(int value) {
  if (value < 0 || value >= 256) return value;
  if (value <= 1) return 2 * value + 11;
  if (value == 32) return 32;
  if (value < 128) return (value + 1) / 2 + 11;
  return value / 2 + 12;
}

}  // namespace btndim

#endif  // BTNDIM_IMAGE_DISABLED_CHANNEL_H_
