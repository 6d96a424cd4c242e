#ifndef BTNDIM_TEXT_VISIBLE_NAME_H_
#define BTNDIM_TEXT_VISIBLE_NAME_H_

#include <cstddef>
#include <string_view>

#include "text/display_columns.h"
#include "text/utf8_decode.h"

namespace btndim {

// C0 and C1 control characters and DEL: some terminals obey the C1 ones too.
[[nodiscard]] constexpr bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// `name` as it may be written to the console, handed to `sink` (callable with a
// std::string_view and the columns a terminal draws it in) piece by piece, in order, in one pass
// over the name and without taking any memory: each control character (U+0000 to U+001F, U+007F,
// and the C1 controls U+0080 to U+009F that some terminals obey) becomes "?", and so does each
// byte that is not part of well-formed UTF-8, so a file name can't drive the terminal. Every
// other run of UTF-8 characters is passed on whole, so names in any script read as they are; an
// ASCII name without controls is one piece, byte for byte. The visible form is never longer than
// `name`.
template <typename Sink>
void ForEachVisiblePiece(std::string_view name, Sink&& sink) {
  std::size_t run_start = 0;
  std::size_t run_columns = 0;
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Step step = DecodeUtf8(name, at);
    if (step.valid && !IsControlCharacter(step.character)) {
      run_columns += CharacterColumns(step.character);
      at += step.length;
      continue;
    }
    if (at > run_start) sink(name.substr(run_start, at - run_start), run_columns);
    sink(std::string_view("?"), std::size_t{1});
    at += step.length;
    run_start = at;
    run_columns = 0;
  }
  if (name.size() > run_start) sink(name.substr(run_start), run_columns);
}

}  // namespace btndim

#endif  // BTNDIM_TEXT_VISIBLE_NAME_H_
