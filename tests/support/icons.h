#ifndef BTNDIM_TESTS_SUPPORT_ICONS_H_
#define BTNDIM_TESTS_SUPPORT_ICONS_H_

#include <cstdint>
#include <vector>

namespace btndim::testing {

using Bytes = std::vector<std::uint8_t>;

// A valid 32-bit icon file with opaque and transparent pixels; `seed` varies the picture.
Bytes Icon(std::uint16_t width, std::uint16_t height, unsigned seed = 0);

// What btndim must make of a regular file holding `file`, under a name without the prefix and
// with no copy present.
enum class Verdict { kCopy, kTooBig, kTruncated };
Verdict ExpectedVerdict(const Bytes& file);

// What the copy of the icon file `icon` must hold: its 18 header bytes with the pixel depth
// mapped, then its pixels with blue, green and red mapped; nothing of what follows them.
// REQUIRES: ExpectedVerdict(icon) is kCopy.
Bytes DisabledCopyOf(const Bytes& icon);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_ICONS_H_
