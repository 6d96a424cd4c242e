#ifndef BTNDIM_TOOLS_SAMPLE_ICON_H_
#define BTNDIM_TOOLS_SAMPLE_ICON_H_

#include <cstdint>
#include <vector>

#include "tools/tga_bytes.h"

namespace btndim::tools {

// Pixels of a button-like test icon: a shaded disc on a bevelled square, with a transparent rim
// when `transparent_corners` is set. `seed` varies the colours. Deterministic.
[[nodiscard]] std::vector<Bgra> SampleIconPixels(std::uint16_t width, std::uint16_t height,
                                                 unsigned seed, bool transparent_corners);

}  // namespace btndim::tools

#endif  // BTNDIM_TOOLS_SAMPLE_ICON_H_
