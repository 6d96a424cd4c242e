#include "image/make_values_disabled.h"

#include <array>

#include "image/disabled_channel.h"

// SSE2 is part of every x86-64 processor; elsewhere the portable path runs.
#if defined(__SSE2__) || defined(_M_X64)
#define BTNDIM_MAP_SSE2 1
#include <emmintrin.h>
#endif

namespace btndim {
namespace {

// The map in byte arithmetic: (v + 23) / 2 below 128 and (v + 24) / 2 from 128 up, rounded down
// (that is (v + 1) / 2 + 11 and v / 2 + 12), plus 1 for 1 (13, not 12) and 5 for 32 (32, not
// 27). The table below is made from it; the SSE2 path computes the same, sixteen bytes at once.
constexpr std::uint8_t DisabledByte(std::uint8_t v) {
  const auto rule = static_cast<std::uint8_t>((v + 23 + (v >> 7)) >> 1);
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

// The same map as a table: for the few values of a short RLE packet, where setting up a vector
// loop costs more than it saves, and for the portable path, where it is faster than the loop the
// compiler vectorizes (a 64 x 64 32-bit icon at the release flags on x86-64: 3.2 us, the loop
// 4.2 us; bench/make_disabled_bench, MapPixels32/portable).
constexpr std::array<std::uint8_t, 256> kDisabledByte = [] {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    table[static_cast<std::size_t>(v)] = DisabledByte(static_cast<std::uint8_t>(v));
  }
  return table;
}();

// Which bytes of sixteen keep their value: byte kKept of every value kValueSize bytes long
// (none when kKept is kValueSize).
template <std::size_t kValueSize, std::size_t kKept>
constexpr std::array<std::uint8_t, 16> kKeep = [] {
  static_assert(kKept >= kValueSize || 16 % kValueSize == 0);
  std::array<std::uint8_t, 16> keep{};
  if (kKept < kValueSize) {
    for (std::size_t j = kKept; j < 16; j += kValueSize) keep[j] = 0xFF;
  }
  return keep;
}();

#ifdef BTNDIM_MAP_SSE2
// DisabledByte() of sixteen bytes. (v + 23 + [v >= 128]) / 2 rounded down is the rounding
// average of v and 22 + [v >= 128], one instruction; then 1 and 32.
__m128i MapSixteen(__m128i v, __m128i keep) {
  const __m128i high = _mm_cmpgt_epi8(_mm_setzero_si128(), v);  // -1 where v >= 128
  __m128i mapped = _mm_avg_epu8(v, _mm_sub_epi8(_mm_set1_epi8(22), high));
  mapped = _mm_sub_epi8(mapped, _mm_cmpeq_epi8(v, _mm_set1_epi8(1)));
  mapped =
      _mm_add_epi8(mapped, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(32)), _mm_set1_epi8(5)));
  return _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, mapped));
}
#endif

// Maps `size` bytes of values kValueSize bytes long, keeping byte kKept of each value: with SSE2
// where kWithSse2 and the processor has it, else value by value through the table.
template <std::size_t kValueSize, std::size_t kKept, bool kWithSse2>
void MapBytes(std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
#ifdef BTNDIM_MAP_SSE2
  // A few values, as in a short RLE packet, go through the table: setting up the vectors would
  // cost more than it saves.
  if constexpr (kWithSse2) {
    if (size >= 16) {
      const __m128i keep =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep<kValueSize, kKept>.data()));
      // Two at a time, so the two chains of work overlap.
      for (; i + 32 <= size; i += 32) {
        auto* const at = reinterpret_cast<__m128i*>(bytes + i);
        const __m128i first = MapSixteen(_mm_loadu_si128(at), keep);
        const __m128i second = MapSixteen(_mm_loadu_si128(at + 1), keep);
        _mm_storeu_si128(at, first);
        _mm_storeu_si128(at + 1, second);
      }
      if (i + 16 <= size) {
        auto* const at = reinterpret_cast<__m128i*>(bytes + i);
        _mm_storeu_si128(at, MapSixteen(_mm_loadu_si128(at), keep));
        i += 16;
      }
    }
  }
#endif
  // The rest value by value through the table. After SSE2, i is a multiple of 16, so of the
  // value size wherever a byte is kept.
  for (; i + kValueSize <= size; i += kValueSize) {
    for (std::size_t j = 0; j < kValueSize; ++j) {
      if (j != kKept) bytes[i + j] = kDisabledByte[bytes[i + j]];
    }
  }
  for (; i < size; ++i) {
    if (i % kValueSize != kKept) bytes[i] = kDisabledByte[bytes[i]];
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

template <bool kWithSse2>
void MapValues(std::uint8_t* values, std::size_t count, ValueForm form) {
  switch (form) {
    case ValueForm::kIndex8:
    case ValueForm::kIndex16:
      return;  // an index names a colour-map entry; the entry is what gets mapped
    case ValueForm::kGrey8:
      MapBytes<1, 1, kWithSse2>(values, count);
      return;
    case ValueForm::kGreyAlpha16:
      MapBytes<2, 1, kWithSse2>(values, 2 * count);
      return;
    case ValueForm::kBgr555:
      MapBgr555(values, count);
      return;
    case ValueForm::kBgr24:
      MapBytes<3, 3, kWithSse2>(values, 3 * count);
      return;
    case ValueForm::kBgra32:
      MapBytes<4, 3, kWithSse2>(values, 4 * count);
      return;
  }
}

}  // namespace

void MakeValuesDisabled(std::uint8_t* values, std::size_t count, ValueForm form) {
  MapValues<true>(values, count, form);
}

void MakeValuesDisabledPortably(std::uint8_t* values, std::size_t count, ValueForm form) {
  MapValues<false>(values, count, form);
}

}  // namespace btndim
