/*
 * Pins down an integer mapping by sample values and by sweeps over all 256 byte inputs, which
 * check its range, order and fixed points. A last test covers inputs beyond a byte.
 */
#include "image/disabled_channel.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace btndim {
namespace {

TEST(DisabledChannelTest, TellingValues) {
  constexpr std::pair<int, int> kCases[] = {
      {0, 11},   {1, 13},   {2, 12},   {3, 13},    {4, 13},    {30, 26},
      {31, 27},  {32, 32},  {33, 28},  {34, 28},   {126, 74},  {127, 75},
      {128, 76}, {129, 76}, {130, 77}, {254, 139}, {255, 139},
  };
  for (const auto& [input, expected] : kCases) {
    EXPECT_EQ(DisabledChannel(input), expected) << "input " << input;
  }
}

TEST(DisabledChannelTest, SqueezesBytesInto129ValuesFrom11To139) {
  std::set<int> results;
  for (int v = 0; v < 256; ++v) results.insert(DisabledChannel(v));
  // Together with the two bounds below, this shows that no value in between is skipped: 139 - 11 +
  // 1 = 129.
  EXPECT_EQ(results.size(), 129u);
  EXPECT_EQ(*results.begin(), 11);
  EXPECT_EQ(*results.rbegin(), 139);
}

TEST(DisabledChannelTest, FallsOnlyAfterItsTwoIrregularValues) {
  // Non-decreasing everywhere but at 1 -> 2 and 32 -> 33, where the irregular values 1 and 32
  // stand above their neighbours.
  for (int v = 0; v < 255; ++v) {
    SCOPED_TRACE(v);
    // The results drop from 13 to 12 and from 32 to 28 here.
    if (v == 1 || v == 32) {
      EXPECT_GT(DisabledChannel(v), DisabledChannel(v + 1));
    } else {
      EXPECT_LE(DisabledChannel(v), DisabledChannel(v + 1));
    }
  }
}

TEST(DisabledChannelTest, KeepsOnlyItsFixedPoints) {
  std::set<int> fixed;
  for (int v = 0; v < 256; ++v) {
    if (DisabledChannel(v) == v) fixed.insert(v);
  }
  EXPECT_EQ(fixed, (std::set<int>{22, 23, 32}));
}

TEST(DisabledChannelTest, LeavesValuesAboveAByteUnchanged) {
  // The mapping ends at 255, which gives 139, while 256 comes back as 256.
  for (const int v : {256, 300, 65535}) EXPECT_EQ(DisabledChannel(v), v);
}

}  // namespace
}  // namespace btndim
