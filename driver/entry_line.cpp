#include "driver/entry_line.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "text/visible_name.h"

namespace btndim {

void EntryLine::Append(std::string_view text) {
  while (!text.empty()) {
    if (size_ == kCapacity) Write();
    const std::size_t count = std::min(text.size(), kCapacity - size_);
    std::memcpy(text_ + size_, text.data(), count);
    size_ += count;
    text.remove_prefix(count);
  }
}

void EntryLine::AppendSpaces(std::size_t count) {
  static constexpr char kSpaces[] = "                                ";
  while (count > 0) {
    const std::size_t now = std::min(count, sizeof kSpaces - 1);
    Append(std::string_view(kSpaces, now));
    count -= now;
  }
}

std::size_t EntryLine::AppendName(std::string_view name) {
  std::size_t columns = 0;
  ForEachVisiblePiece(name, [this, &columns](std::string_view piece, std::size_t piece_columns) {
    Append(piece);
    columns += piece_columns;
  });
  return columns;
}

void EntryLine::Write() {
  if (size_ > 0) ConsolePrint(std::string_view(text_, size_));
  size_ = 0;
}

}  // namespace btndim
