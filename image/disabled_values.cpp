#include "image/disabled_values.h"

#include <array>

#include "image/disabled_channel.h"

namespace btndim {
namespace {

// The map in byte arithmetic: v / 2, plus 1 when v is odd or at least 128, plus 11 (below 128
// that is (v + 1) / 2 + 11, from 128 up v / 2 + 12), plus 1 for 1 (13, not 12) and 5 for 32 (32,
// not 27). No branch and no table: a loop of it vectorizes, sixteen bytes at a time.
constexpr std::uint8_t DisabledByte(std::uint8_t v) {
  const auto rule = static_cast<std::uint8_t>((v >> 1) + ((v | v >> 7) & 1) + 11);
  return static_cast<std::uint8_t>(rule + (v == 1) + 5 * (v == 32));
}

constexpr bool MatchesDisabledChannel() {
  for (int v = 0; v < 256; ++v) {
    if (DisabledByte(static_cast<std::uint8_t>(v)) != DisabledChannel(v)) return false;
  }
  return true;
}
static_assert(MatchesDisabledChannel());

// A 5-bit channel is widened to 8 bits by repeating its top bits, as decoders show it, and the
// mapped value narrowed to the nearest 5-bit one.
constexpr std::array<std::uint8_t, 32> kDisabled5 = [] {
  std::array<std::uint8_t, 32> table{};
  for (int v = 0; v < 32; ++v) {
    const int mapped = DisabledChannel(v << 3 | v >> 2);
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((mapped * 31 + 127) / 255);
  }
  return table;
}();

// The same map as a table, for the few values of a short RLE packet, where setting up a vector
// loop costs more than it saves.
constexpr std::array<std::uint8_t, 256> kDisabledByte = [] {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    table[static_cast<std::size_t>(v)] = DisabledByte(static_cast<std::uint8_t>(v));
  }
  return table;
}();

// Maps `size` bytes of values kValueSize bytes long, keeping byte kKept of each value (none when
// it is kValueSize). Constants, so the compiler vectorizes the long loops.
template <std::size_t kValueSize, std::size_t kKept>
void MapBytes(std::uint8_t* bytes, std::size_t size) {
  if (size < 16) {
    for (std::size_t i = 0; i < size; ++i) {
      if (i % kValueSize != kKept) bytes[i] = kDisabledByte[bytes[i]];
    }
    return;
  }
  if constexpr (kKept >= kValueSize) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = DisabledByte(bytes[i]);
  } else {
    // Sixteen bytes at a time, with the kept bytes marked in a mask of the same width.
    static_assert(16 % kValueSize == 0);
    constexpr std::array<std::uint8_t, 16> kKeep = [] {
      std::array<std::uint8_t, 16> keep{};
      for (std::size_t j = kKept; j < 16; j += kValueSize) keep[j] = 0xFF;
      return keep;
    }();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
      for (std::size_t j = 0; j < 16; ++j) {
        const std::uint8_t v = bytes[i + j];
        bytes[i + j] = static_cast<std::uint8_t>((DisabledByte(v) & ~kKeep[j]) | (v & kKeep[j]));
      }
    }
    // i is a multiple of 16 here, so of the value size.
    for (; i < size; ++i) {
      if (i % kValueSize != kKept) bytes[i] = DisabledByte(bytes[i]);
    }
  }
}

unsigned Disabled5(unsigned bits) { return kDisabled5[bits & 31u]; }

void MapBgr555(std::uint8_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* const value = values + 2 * i;
    const unsigned bits = unsigned{value[0]} | unsigned{value[1]} << 8u;
    // Red in bits 10 to 14, green 5 to 9, blue 0 to 4; bit 15 stays.
    const unsigned mapped = (bits & 0x8000u) | Disabled5(bits >> 10u) << 10u |
                            Disabled5(bits >> 5u) << 5u | Disabled5(bits);
    value[0] = static_cast<std::uint8_t>(mapped);
    value[1] = static_cast<std::uint8_t>(mapped >> 8);
  }
}

}  // namespace

void MakeValuesDisabled(std::uint8_t* values, std::size_t count, ValueForm form) {
  switch (form) {
    case ValueForm::kIndex8:
    case ValueForm::kIndex16:
      return;  // an index names a colour-map entry; the entry is what gets mapped
    case ValueForm::kGrey8:
      MapBytes<1, 1>(values, count);
      return;
    case ValueForm::kGreyAlpha16:
      MapBytes<2, 1>(values, 2 * count);
      return;
    case ValueForm::kBgr555:
      MapBgr555(values, count);
      return;
    case ValueForm::kBgr24:
      MapBytes<3, 3>(values, 3 * count);
      return;
    case ValueForm::kBgra32:
      MapBytes<4, 3>(values, 4 * count);
      return;
  }
}

}  // namespace btndim
