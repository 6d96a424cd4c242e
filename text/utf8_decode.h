#ifndef BTNDIM_TEXT_UTF8_DECODE_H_
#define BTNDIM_TEXT_UTF8_DECODE_H_

#include <cstddef>
#include <string_view>

namespace btndim {

// One step through UTF-8 text: the character at text[at] and how many bytes it takes. A byte
// that does not start a well-formed sequence (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate, a value above U+10FFFF) is one byte of its own, and not valid.
struct Utf8Step {
  char32_t character = 0;
  std::size_t length = 1;
  bool valid = false;
};

// REQUIRES: at < text.size().
[[nodiscard]] Utf8Step DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace btndim

#endif  // BTNDIM_TEXT_UTF8_DECODE_H_
