#ifndef BTNDIM_TESTS_SUPPORT_ICONS_H_
#define BTNDIM_TESTS_SUPPORT_ICONS_H_

#include <cstdint>
#include <vector>

namespace btndim::testing {

using Bytes = std::vector<std::uint8_t>;

// A valid 32-bit icon file with opaque and transparent pixels; `seed` varies the picture.
Bytes Icon(std::uint16_t width, std::uint16_t height, unsigned seed = 0);

// What btndim must make of a regular file holding `file`, under a name without the prefix and
// with no copy present. Worked out here from the TGA format itself, apart from the program.
enum class Verdict { kCopy, kTooBig, kTruncated, kUnsupported };
Verdict ExpectedVerdict(const Bytes& file);

// What the copy of `file` must hold: its bytes up to the end of its image data, with every
// colour value of its colour map and its pixels through the disabled-look map; nothing of what
// follows. REQUIRES: ExpectedVerdict(file) is kCopy.
Bytes DisabledCopyOf(const Bytes& file);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_ICONS_H_
