#include "driver/copy_group.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "driver/entry_line.h"
#include "platform/folder_sync.h"

namespace btndim {
namespace {

// How long the first copy of a group waits for its name at most, besides the sync itself.
constexpr std::chrono::milliseconds kMostDelay{100};

}  // namespace

CopyGroup::CopyGroup(std::size_t most_open) noexcept
    : most_open_(std::clamp<std::size_t>(most_open, 1, kMostEntries)) {}

void CopyGroup::Add(std::string name) noexcept {
  ProcessedFile file = ProcessFile(name);
  if (count_ == 0 && !file.copy) {
    // Nothing waits to be named before it: the line goes now.
    EntryLine(name).Write(file.outcome);
    return;
  }
  const bool left_behind_by_a_kill = file.copy && file.copy->LeftBehindByAKill();
  if (file.copy && open_++ == 0) first_copy_ = std::chrono::steady_clock::now();
  // Moving a string takes no memory.
  entries_[count_++] = Entry{std::move(name), std::move(file)};

  if (count_ == kMostEntries || open_ >= most_open_ || left_behind_by_a_kill ||
      (open_ > 0 && std::chrono::steady_clock::now() - first_copy_ >= kMostDelay)) {
    Close();
  }
}

void CopyGroup::Close() noexcept {
  OutputFile* copies[kMostEntries];
  std::size_t copy_count = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (entries_[i].file.copy) copies[copy_count++] = &*entries_[i].file.copy;
  }
  if (copy_count > 0) {
    OutputFile::SyncAll(copies, copy_count);
    for (std::size_t i = 0; i < count_; ++i) {
      Entry& entry = entries_[i];
      if (entry.file.copy) entry.file.outcome = NameCopy(entry.file, entry.name);
    }
    // The names, on the disk before any line tells of them. Should the folder's sync fail, the
    // copies are there all the same, whole; only a power cut could still take a name away.
    static_cast<void>(SyncFolder("."));
  }
  for (std::size_t i = 0; i < count_; ++i) {
    EntryLine(entries_[i].name).Write(entries_[i].file.outcome);
    entries_[i] = Entry();
  }
  count_ = 0;
  open_ = 0;
}

}  // namespace btndim
