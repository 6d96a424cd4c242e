#ifndef BTNDIM_DRIVER_ENTRY_LINE_H_
#define BTNDIM_DRIVER_ENTRY_LINE_H_

#include <cstddef>
#include <string_view>

namespace btndim {

// One entry's line on the console, put together in a fixed buffer and written in one piece, so
// the terminal never shows half a line. It never takes memory: the line of an entry that ran
// out of memory gets out like any other. A line longer than the buffer, which no real file name
// makes, goes out in several writes.
class EntryLine {
 public:
  EntryLine() = default;
  EntryLine(const EntryLine&) = delete;
  EntryLine& operator=(const EntryLine&) = delete;

  void Append(std::string_view text);
  void AppendSpaces(std::size_t count);

  // Appends the file name `name` as it may be shown (see ForEachVisiblePiece). Returns the
  // columns the terminal draws it in.
  std::size_t AppendName(std::string_view name);

  // What the line holds so far.
  [[nodiscard]] std::string_view text() const { return {text_, size_}; }

  // Writes what the line holds to the console, and empties it.
  void Write();

 private:
  // Holds the longest line a name of 255 UTF-16 units (Windows) gives, three bytes each in
  // UTF-8, twice over (the name and the copy's name).
  static constexpr std::size_t kCapacity = 2048;

  char text_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_ENTRY_LINE_H_
