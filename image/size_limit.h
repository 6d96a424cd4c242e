#ifndef BTNDIM_IMAGE_SIZE_LIMIT_H_
#define BTNDIM_IMAGE_SIZE_LIMIT_H_

#include <cstdint>

namespace btndim {

// The largest width, and the largest height, of a button icon, in pixels.
inline constexpr std::int32_t kSizeLimit = 64;

}  // namespace btndim

#endif  // BTNDIM_IMAGE_SIZE_LIMIT_H_
