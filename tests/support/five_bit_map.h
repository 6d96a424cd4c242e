#ifndef BTNDIM_TESTS_SUPPORT_FIVE_BIT_MAP_H_
#define BTNDIM_TESTS_SUPPORT_FIVE_BIT_MAP_H_

#include <cstdint>

namespace btndim::testing {

// The disabled look of a 5-bit colour channel (15- and 16-bit colour), for every value 0 to 31,
// written out once by hand: the value widened to 8 bits by repeating its top bits (v << 3 |
// v >> 2, as decoders show it), through the colour map, and narrowed to the nearest 5-bit value
// ((m * 31 + 127) / 255). Literal, so a test never agrees with a wrong widening or rounding by
// computing it the same way.
inline constexpr std::uint8_t kDisabledFiveBit[32] = {
    1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,
    9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17,
};

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_FIVE_BIT_MAP_H_
