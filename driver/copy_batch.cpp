#include "driver/copy_batch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "driver/entry_line.h"
#include "platform/folder_sync.h"

namespace btndim {
namespace {

constexpr std::size_t kNameField = 30;

// How long the first copy of a batch waits for its name at most, besides the sync itself.
constexpr std::chrono::milliseconds kMostDelay{100};

}  // namespace

CopyBatch::CopyBatch(std::size_t most_open) noexcept
    : most_open_(std::clamp<std::size_t>(most_open, 1, kMostEntries)) {}

void CopyBatch::Add(const std::string& name) noexcept {
  // Names reach the console with their control bytes made visible, and the field is measured in
  // the columns the terminal draws, so names in any script line up.
  EntryLine field;
  const std::size_t columns = field.AppendName(name);
  const std::size_t name_length = field.text().size();
  if (columns < kNameField) field.AppendSpaces(kNameField - columns);
  if (text_size_ + field.text().size() > kTextCapacity) Close();

  ConvertedEntry converted = ConvertEntry(name);
  if (count_ == 0 && !converted.copy) {
    // Nothing waits to be named before it: the line goes now.
    AppendOutcome(field, converted.outcome, field.text().substr(0, name_length));
    field.Write();
    return;
  }
  Entry& entry = entries_[count_++];
  entry.field_begin = text_size_;
  entry.name_end = text_size_ + name_length;
  std::memcpy(text_ + text_size_, field.text().data(), field.text().size());
  text_size_ += field.text().size();
  entry.field_end = text_size_;
  const bool left_behind_by_a_kill = converted.copy && converted.copy->LeftBehindByAKill();
  if (converted.copy && open_++ == 0) first_copy_ = std::chrono::steady_clock::now();
  entry.converted = std::move(converted);

  if (count_ == kMostEntries || open_ >= most_open_ || left_behind_by_a_kill ||
      (open_ > 0 && std::chrono::steady_clock::now() - first_copy_ >= kMostDelay)) {
    Close();
  }
}

void CopyBatch::Close() noexcept {
  OutputFile* copies[kMostEntries];
  std::size_t copy_count = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (entries_[i].converted.copy) copies[copy_count++] = &*entries_[i].converted.copy;
  }
  if (copy_count > 0) {
    OutputFile::SyncAll(copies, copy_count);
    for (std::size_t i = 0; i < count_; ++i) {
      ConvertedEntry& converted = entries_[i].converted;
      if (converted.copy) converted.outcome = NameCopy(converted);
    }
    // The names, on the disk before any line tells of them. Should the folder's sync fail, the
    // copies are there all the same, whole; only a power cut could still take a name away.
    static_cast<void>(SyncFolder("."));
  }
  for (std::size_t i = 0; i < count_; ++i) {
    WriteLine(entries_[i]);
    entries_[i] = Entry();
  }
  count_ = 0;
  open_ = 0;
  text_size_ = 0;
}

void CopyBatch::WriteLine(const Entry& entry) const {
  EntryLine line;
  line.Append(std::string_view(text_ + entry.field_begin, entry.field_end - entry.field_begin));
  AppendOutcome(line, entry.converted.outcome,
                std::string_view(text_ + entry.field_begin, entry.name_end - entry.field_begin));
  // The whole line in one write: one system call per entry, and never half a line on screen.
  line.Write();
}

}  // namespace btndim
