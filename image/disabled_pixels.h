#ifndef BTNDIM_IMAGE_DISABLED_PIXELS_H_
#define BTNDIM_IMAGE_DISABLED_PIXELS_H_

#include <cstddef>
#include <cstdint>

namespace btndim {

// Gives `pixel_count` pixels of 4 bytes (blue, green, red, alpha) their disabled look in place:
// blue, green and red through DisabledChannel, alpha unchanged.
void MakePixelsDisabled(std::uint8_t* pixels, std::size_t pixel_count);

}  // namespace btndim

#endif  // BTNDIM_IMAGE_DISABLED_PIXELS_H_
