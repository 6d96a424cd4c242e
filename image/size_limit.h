#ifndef BTNDIM_IMAGE_SIZE_LIMIT_H_
#define BTNDIM_IMAGE_SIZE_LIMIT_H_

#include <cstddef>
#include <cstdint>

#include "image/tga_header.h"

namespace btndim {

// The largest width, and the largest height, of a button icon, in pixels.
inline constexpr std::int32_t kSizeLimit = 64;

// The file of the usual button icon at the size limit, uncompressed 32-bit: its header and its
// image data.
inline constexpr std::size_t kLargestUsualIconBytes =
    kTgaHeaderSize + std::size_t{4} * kSizeLimit * kSizeLimit;

}  // namespace btndim

#endif  // BTNDIM_IMAGE_SIZE_LIMIT_H_
