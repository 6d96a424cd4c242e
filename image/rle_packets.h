#ifndef BTNDIM_IMAGE_RLE_PACKETS_H_
#define BTNDIM_IMAGE_RLE_PACKETS_H_

#include <cstddef>
#include <cstdint>
#include <optional>

namespace btndim {

// Walks the run-length encoded image data in data[0, size) that covers `pixel_count` pixels of
// `value_size` bytes each. A packet is a header byte whose low 7 bits plus one count its pixels,
// then, for a run packet (top bit set), one value that all of them take, or, for a raw packet,
// one value per pixel. Packets may cross scan lines. For every packet, calls
// on_values(offset, value_count) with where its values start in `data` and how many it holds.
//
// Returns the offset just past the last packet the pixels need, or nothing when `size` ends
// first. A last packet that counts more pixels than remain is taken whole, values and all, so its
// header stays true in a copy; the pixels past the last are not looked at, as a careful decoder
// ignores them.
template <typename OnValues>
[[nodiscard]] std::optional<std::size_t> WalkRlePackets(const std::uint8_t* data, std::size_t size,
                                                        std::uint64_t pixel_count,
                                                        std::size_t value_size,
                                                        OnValues&& on_values) {
  std::size_t at = 0;
  for (std::uint64_t covered = 0; covered < pixel_count;) {
    if (at >= size) return std::nullopt;
    const std::uint8_t packet = data[at++];
    const std::size_t count = (packet & 0x7Fu) + 1;
    const std::size_t values = (packet & 0x80u) != 0 ? 1 : count;
    // At most 128 values of at most 4 bytes: no overflow.
    if (size - at < values * value_size) return std::nullopt;
    on_values(at, values);
    at += values * value_size;
    covered += count;
  }
  return at;
}

}  // namespace btndim

#endif  // BTNDIM_IMAGE_RLE_PACKETS_H_
