#ifndef BTNDIM_DRIVER_COPY_GROUP_H_
#define BTNDIM_DRIVER_COPY_GROUP_H_

#include <chrono>
#include <cstddef>
#include <string>

#include "driver/process_file.h"

namespace btndim {

// The entries of a run, processed one after another, whose copies are held until their bytes
// and then their names are on the disk: a group of copies is synced in one wait, then named,
// then the folder is synced, and only then do the group's lines come, in the order the entries
// were added. So a line that says a copy was made is true even after a power cut.
//
// A group is named once it holds kMostEntries entries or every copy it may hold open, once
// ~100 ms passed since its first copy (so lines keep coming on a slow disk), as soon as it holds
// a copy that a kill would leave under a temporary name, and by Close(). It is always named
// whole, so a stop that ends the run between two entries keeps every copy made so far. It takes
// no memory of its own: every line gets out when memory has run out.
class CopyGroup {
 public:
  // `most_open` is how many copies may be held open at once (at least one).
  explicit CopyGroup(std::size_t most_open) noexcept;
  CopyGroup(const CopyGroup&) = delete;
  CopyGroup& operator=(const CopyGroup&) = delete;
  // Drops what was not named: an unnamed copy leaves nothing.
  ~CopyGroup() = default;

  static constexpr std::size_t kMostEntries = 256;

  // Runs the per-file procedure for the entry `name` (see ProcessFile()). Its line comes at once
  // when nothing waits to be named before it, else with the group.
  void Add(std::string name) noexcept;

  // Names every copy the group holds and writes the lines that wait.
  void Close() noexcept;

 private:
  struct Entry {
    std::string name;
    ProcessedFile file;
  };

  std::size_t most_open_;
  std::size_t count_ = 0;
  std::size_t open_ = 0;  // entries holding a copy
  std::chrono::steady_clock::time_point first_copy_;
  Entry entries_[kMostEntries];
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_COPY_GROUP_H_
