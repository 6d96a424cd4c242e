#ifndef BTNDIM_DRIVER_ENTRY_LINE_H_
#define BTNDIM_DRIVER_ENTRY_LINE_H_

#include <cstddef>
#include <string_view>

#include "driver/outcome.h"

namespace btndim {

// One entry's line on the console: the entry's name in a field of 30 columns, then its outcome.
// Put together in a fixed buffer and written in one piece, so the terminal never shows half a
// line; it never takes memory, so the line of an entry that ran out of memory gets out like any
// other. A line longer than the buffer, which no real file name makes, goes out in several
// writes.
class EntryLine {
 public:
  // Opens the line of the entry `name`: the name as it may be shown (see ForEachVisiblePiece),
  // padded with spaces to the field's columns; a longer name is written whole. REQUIRES: `name`
  // outlives the line, which shows it again in the failures that name a file.
  explicit EntryLine(std::string_view name);
  EntryLine(const EntryLine&) = delete;
  EntryLine& operator=(const EntryLine&) = delete;

  // Ends the line with `outcome` and writes it to the console.
  void Write(const Outcome& outcome);

 private:
  // Holds the longest line a name of 255 UTF-16 units (Windows) gives, three bytes each in
  // UTF-8, twice over (the name and the copy's name).
  static constexpr std::size_t kCapacity = 2048;

  void Append(std::string_view text);
  // Appends `name_` as it may be shown; returns the columns it takes.
  std::size_t AppendName();
  void Flush();

  std::string_view name_;
  char text_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_ENTRY_LINE_H_
