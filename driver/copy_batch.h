#ifndef BTNDIM_DRIVER_COPY_BATCH_H_
#define BTNDIM_DRIVER_COPY_BATCH_H_

#include <chrono>
#include <cstddef>
#include <string>

#include "driver/convert_entry.h"
#include "platform/output_file.h"

namespace btndim {

// Entries handled one after another whose copies are named a batch at a time, so their bytes
// reach the disk together, in one wait, before any of their names does. The lines come in the
// order the entries were added, each once its copy is named and the name is on the disk too: a
// line that says a copy was made is true even after a power cut. A batch is named once it holds
// kMostEntries entries or every file descriptor it may take, once ~100 ms passed since its first
// copy (so lines keep coming on a slow disk), as soon as it holds a copy that a kill would leave
// under a temporary name, and by Close(). A batch is always named whole, so a stop that ends
// the run between two entries keeps every copy made so far. Takes no memory of its own: every
// outcome line gets out when memory has run out.
class CopyBatch {
 public:
  // `most_open` is how many copies may be held open at once (at least one).
  explicit CopyBatch(std::size_t most_open) noexcept;
  CopyBatch(const CopyBatch&) = delete;
  CopyBatch& operator=(const CopyBatch&) = delete;
  // Drops what was not named: an unnamed copy leaves nothing.
  ~CopyBatch() = default;

  static constexpr std::size_t kMostEntries = 256;

  // The per-file procedure for the entry `name` (see ConvertEntry()); its line comes at once when
  // nothing waits to be named, else with the batch.
  void Add(const std::string& name) noexcept;

  // Names every copy the batch holds and writes the lines that wait.
  void Close() noexcept;

 private:
  struct Entry {
    ConvertedEntry converted;
    std::size_t field_begin = 0;  // the line's name field, in text_
    std::size_t name_end = 0;     // where the name as shown ends and the padding begins
    std::size_t field_end = 0;
  };

  // Room for the name fields of a batch: a field of a name of 255 UTF-16 units, three bytes each
  // in UTF-8, eight times over; more entries of the usual length.
  static constexpr std::size_t kTextCapacity = std::size_t{8} * 1024;

  void WriteLine(const Entry& entry) const;

  std::size_t most_open_;
  std::size_t count_ = 0;
  std::size_t open_ = 0;  // entries holding a copy
  std::chrono::steady_clock::time_point first_copy_;
  Entry entries_[kMostEntries];
  char text_[kTextCapacity];
  std::size_t text_size_ = 0;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_COPY_BATCH_H_
