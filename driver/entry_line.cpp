#include "driver/entry_line.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "text/visible_name.h"

namespace btndim {
namespace {

constexpr std::size_t kNameFieldColumns = 30;

}  // namespace

EntryLine::EntryLine(std::string_view name) : name_(name) {
  const std::size_t columns = AppendName();
  static constexpr char kSpaces[] = "                              ";
  static_assert(sizeof kSpaces - 1 == kNameFieldColumns);
  if (columns < kNameFieldColumns) Append(std::string_view(kSpaces, kNameFieldColumns - columns));
}

void EntryLine::Write(const Outcome& outcome) {
  Append(outcome.text);
  if (outcome.naming != Outcome::Naming::kNone) {
    if (outcome.naming == Outcome::Naming::kCopy) Append(kCopyPrefix);
    static_cast<void>(AppendName());
    Append(".\n");
  }
  // The whole line in one write: one system call per entry, and never half a line on screen.
  Flush();
}

std::size_t EntryLine::AppendName() {
  // Control bytes made visible, and the field measured in the columns the terminal draws, so
  // names in any script line up.
  std::size_t columns = 0;
  ForEachVisiblePiece(name_, [this, &columns](std::string_view piece, std::size_t piece_columns) {
    Append(piece);
    columns += piece_columns;
  });
  return columns;
}

void EntryLine::Append(std::string_view text) {
  while (!text.empty()) {
    if (size_ == kCapacity) Flush();
    const std::size_t count = std::min(text.size(), kCapacity - size_);
    std::memcpy(text_ + size_, text.data(), count);
    size_ += count;
    text.remove_prefix(count);
  }
}

void EntryLine::Flush() {
  if (size_ > 0) ConsolePrint(std::string_view(text_, size_));
  size_ = 0;
}

}  // namespace btndim
