#include "platform/visible_name.h"

#include "platform/utf8_decode.h"

namespace btndim {
namespace {

// C0 and C1 control characters and DEL: some terminals obey the C1 ones too.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string VisibleName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Step step = DecodeUtf8(name, at);
    if (!step.valid || IsControl(step.character)) {
      shown += '?';
    } else {
      shown.append(name, at, step.length);
    }
    at += step.length;
  }
  return shown;
}

}  // namespace btndim
