#ifndef BTNDIM_TEXT_UTF8_PIECES_H_
#define BTNDIM_TEXT_UTF8_PIECES_H_

#include <cstddef>
#include <string_view>

namespace btndim {

// How much of `text` a piece of at most `most` bytes takes: all of it if it fits, else as much as
// ends between two whole UTF-8 sequences, so no character is cut in two; where the bytes there
// are not UTF-8, `most`. REQUIRES: `most` is at least 4.
[[nodiscard]] constexpr std::size_t Utf8PieceSize(std::string_view text, std::size_t most) {
  if (text.size() <= most) return text.size();
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; };
  std::size_t end = most;
  // A sequence is at most four bytes: at most three continuation bytes to go back over.
  for (int back = 0; back < 3 && continues(text[end]); ++back) --end;
  return continues(text[end]) ? most : end;
}

}  // namespace btndim

#endif  // BTNDIM_TEXT_UTF8_PIECES_H_
