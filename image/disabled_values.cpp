#include "image/disabled_values.h"

#include <array>
#include <cstring>

#include "image/disabled_channel.h"

namespace btndim {
namespace {

// The map works on eight bytes at a time in a 64-bit word, each byte in its own lane, with no
// carry between lanes: about half the time of a table lookup per byte. Lanes set in a `kept`
// mask (alpha) come through unchanged.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t kNoLanes = 0;
constexpr std::uint64_t kAlphaOf32 = 0xFF000000FF000000;  // bytes 3 and 7 of two BGRA values
constexpr std::uint64_t kAlphaOf16 = 0xFF00FF00FF00FF00;  // the odd bytes of four grey-alpha values

// 0x01 in each lane of `word` that is zero, 0x00 in the others; exact, with no borrow between
// lanes: the top bit of a lane is set below only where the lane is zero, and moves to its bit 0.
constexpr std::uint64_t ZeroLanes(std::uint64_t word) {
  return ~(((word & kLow7) + kLow7) | word | kLow7) >> 7;
}

constexpr std::uint64_t DisabledLanes(std::uint64_t word, std::uint64_t kept) {
  // Below 128 the map is (v + 1) / 2 + 11, from 128 up v / 2 + 12: both are v / 2, plus 1 when
  // v is odd or at least 128, plus 11. The largest result, 139, fits its lane.
  const std::uint64_t half = (word >> 1) & kLow7;
  const std::uint64_t round_up = (word | (word >> 7)) & kOnes;
  std::uint64_t mapped = half + round_up + 11 * kOnes;
  // The two irregular values: 1 gives 13, one more than the rule's 12, and 32 stays 32, five
  // more than the rule's 27. Additions, with no carry: no lane goes past 139.
  const std::uint64_t is_1 = ZeroLanes(word ^ kOnes);
  const std::uint64_t is_32 = ZeroLanes(word ^ (32 * kOnes));
  mapped += is_1 + (is_32 << 2) + is_32;
  return (mapped & ~kept) | (word & kept);
}

// Every value in every lane gives what DisabledChannel gives; kept lanes stay.
constexpr bool LanesMatchDisabledChannel(std::uint64_t kept) {
  for (std::uint64_t v = 0; v < 256; ++v) {
    const std::uint64_t mapped = DisabledLanes(v * kOnes, kept);
    for (int lane = 0; lane < 8; ++lane) {
      const std::uint64_t got = (mapped >> (8 * lane)) & 0xFF;
      const bool stays = ((kept >> (8 * lane)) & 0xFF) != 0;
      if (got != (stays ? v : static_cast<std::uint64_t>(DisabledChannel(static_cast<int>(v))))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(LanesMatchDisabledChannel(kNoLanes));
static_assert(LanesMatchDisabledChannel(kAlphaOf32));
static_assert(LanesMatchDisabledChannel(kAlphaOf16));

constexpr std::array<std::uint8_t, 256> kDisabledByte = [] {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v)
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(DisabledChannel(v));
  return table;
}();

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

// Lanes follow the bytes' order in memory only on a little-endian machine; the map then loads and
// stores eight bytes at once. Elsewhere it goes byte by byte. Compilers fold this test away.
bool LittleEndian() {
  const std::uint16_t one = 1;
  std::uint8_t first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Maps `size` bytes of values kValueSize bytes long, keeping byte kKeptByte of each value (none
// when it is kValueSize). kKeptLanes marks the same bytes in a word of 8, so kValueSize must
// divide 8 unless it is empty. Constants, so that the remainder below costs no division.
template <std::size_t kValueSize, std::size_t kKeptByte, std::uint64_t kKeptLanes>
void MapBytes(std::uint8_t* bytes, std::size_t size) {
  static_assert(kKeptLanes == kNoLanes || 8 % kValueSize == 0);
  std::size_t i = 0;
  if (LittleEndian()) {
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i, sizeof word);
      word = DisabledLanes(word, kKeptLanes);
      std::memcpy(bytes + i, &word, sizeof word);
    }
  }
  // i is a multiple of 8 here, so of every value size that keeps a byte.
  for (; i < size; ++i) {
    if (i % kValueSize != kKeptByte) bytes[i] = kDisabledByte[bytes[i]];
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
      MapBytes<1, 1, kNoLanes>(values, count);
      return;
    case ValueForm::kGreyAlpha16:
      MapBytes<2, 1, kAlphaOf16>(values, 2 * count);
      return;
    case ValueForm::kBgr555:
      MapBgr555(values, count);
      return;
    case ValueForm::kBgr24:
      MapBytes<3, 3, kNoLanes>(values, 3 * count);
      return;
    case ValueForm::kBgra32:
      MapBytes<4, 3, kAlphaOf32>(values, 4 * count);
      return;
  }
}

}  // namespace btndim
