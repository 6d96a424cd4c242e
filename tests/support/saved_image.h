#ifndef BTNDIM_TESTS_SUPPORT_SAVED_IMAGE_H_
#define BTNDIM_TESTS_SUPPORT_SAVED_IMAGE_H_

#include <string>

#include "image/tga_image.h"

namespace btndim::testing {

// Saves `image` as a new file and names it `path` at once, as a group of one copy: kOk once the
// file is there under its name; kCannotCreate if the name could not be given (it is taken, say);
// kCannotWrite if the bytes could not be made whole. On a failure nothing is left.
[[nodiscard]] SaveResult SaveNamed(const TgaImage& image, const std::string& path);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_SAVED_IMAGE_H_
