#include "image/make_values_disabled.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/disabled_channel.h"

namespace btndim {
namespace {

using MapFunction = void (*)(std::uint8_t*, std::size_t, ValueForm);

// Both ways of mapping a block: the one the program takes (with SSE2 on x86-64) and the portable
// one that other processors run. Every build runs both.
struct MapPath {
  const char* name;
  MapFunction map;
};
constexpr MapPath kPaths[] = {{"fast", MakeValuesDisabled},
                              {"portable", MakeValuesDisabledPortably}};

// Runs of values of even and odd length (SSE2 takes thirty-two bytes at a time, then sixteen;
// the rest, short runs and the portable path go value by value through a table), at an odd
// address too, by both paths; the longest run holds every byte value at each of 32 positions.
// `stays(i)` says which bytes keep their value.
template <typename Stays>
void ExpectBytesMapped(ValueForm form, Stays stays) {
  const std::size_t size = ValueSize(form);
  for (const MapPath& path : kPaths) {
    for (const std::size_t count : {1u, 2u, 3u, 5u, 64u, 255u, 8192u}) {
      for (const std::size_t offset : {0u, 1u}) {
        SCOPED_TRACE(testing::Message()
                     << path.name << ": " << count << " values at offset " << offset);
        std::vector<std::uint8_t> buffer(offset + size * count);
        std::uint8_t* const values = buffer.data() + offset;
        for (int shift = 0; shift < 256; shift += 51) {
          for (std::size_t i = 0; i < size * count; ++i) {
            values[i] =
                static_cast<std::uint8_t>(i * 37 + i / 32 + static_cast<std::size_t>(shift));
          }
          const std::vector<std::uint8_t> before(buffer);
          path.map(values, count, form);
          for (std::size_t i = 0; i < size * count; ++i) {
            const int was = before[offset + i];
            ASSERT_EQ(values[i], stays(i) ? was : DisabledChannel(was)) << "byte " << i;
          }
        }
      }
    }
  }
}

TEST(MakeValuesDisabledTest, MapsEveryColourByteAndKeepsAlpha) {
  {
    SCOPED_TRACE("32-bit");
    ExpectBytesMapped(ValueForm::kBgra32, [](std::size_t i) { return i % 4 == 3; });
  }
  {
    SCOPED_TRACE("24-bit");
    ExpectBytesMapped(ValueForm::kBgr24, [](std::size_t) { return false; });
  }
  {
    SCOPED_TRACE("grey");
    ExpectBytesMapped(ValueForm::kGrey8, [](std::size_t) { return false; });
  }
  {
    SCOPED_TRACE("grey and alpha");
    ExpectBytesMapped(ValueForm::kGreyAlpha16, [](std::size_t i) { return i % 2 == 1; });
  }
}

TEST(MakeValuesDisabledTest, LeavesColourMapIndicesAlone) {
  for (const MapPath& path : kPaths) {
    for (const ValueForm form : {ValueForm::kIndex8, ValueForm::kIndex16}) {
      SCOPED_TRACE(path.name);
      std::vector<std::uint8_t> indices = {0, 1, 2, 32, 127, 128, 255, 7};
      const std::vector<std::uint8_t> before = indices;
      path.map(indices.data(), indices.size() / ValueSize(form), form);
      EXPECT_EQ(indices, before);
    }
  }
}

// 5-bit channels: widened to 8 bits as (v << 3) | (v >> 2), mapped, narrowed to the nearest.
TEST(MakeValuesDisabledTest, Maps16BitColourByChannelAndKeepsTheTopBit) {
  struct Case {
    std::uint16_t in, out;
  };
  constexpr Case kCases[] = {
      // 0 -> 0 -> 11 -> 1 in every channel; the top bit stays set.
      {0x0000, 1 << 10 | 1 << 5 | 1},
      {0x8000, 0x8000 | 1 << 10 | 1 << 5 | 1},
      // 31 -> 255 -> 139 -> 17.
      {0x7FFF, 17 << 10 | 17 << 5 | 17},
      {0xFFFF, 0x8000 | 17 << 10 | 17 << 5 | 17},
      // Each channel alone: blue 4 (-> 33 -> 28 -> 3), green 16 (-> 132 -> 78 -> 9),
      // red 1 (-> 8 -> 15 -> 2).
      {1 << 10 | 16 << 5 | 4, 2 << 10 | 9 << 5 | 3},
  };
  for (const MapPath& path : kPaths) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << path.name << ": " << c.in);
      std::uint8_t value[2] = {static_cast<std::uint8_t>(c.in & 0xFF),
                               static_cast<std::uint8_t>(c.in >> 8)};
      path.map(value, 1, ValueForm::kBgr555);
      EXPECT_EQ(value[0] | value[1] << 8, c.out);
    }
  }
}

}  // namespace
}  // namespace btndim
