#include "driver/copy_group.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "driver/entry_line.h"

namespace btndim {
namespace {

// How long the first copy of a group waits to be handed over at most.
constexpr std::chrono::milliseconds kMostDelay{100};

}  // namespace

CopyGroup::CopyGroup(std::size_t most_open) noexcept
    : most_open_(std::clamp<std::size_t>(most_open / 2, 1, kMostEntries)),
      overlap_(most_open >= 2) {}

CopyGroup::~CopyGroup() {
  // The worker may still hold the copies of the group in hand.
  worker_.Wait();
}

void CopyGroup::Add(std::string name) noexcept {
  if (synced_ != nullptr && worker_.Done()) FinishSynced();
  ProcessedFile file = ProcessFile(name);
  Group& group = *making_;
  if (group.count == 0 && synced_ == nullptr && !file.copy) {
    // Nothing waits to be named before it: the line goes now.
    EntryLine(name).Write(file.outcome);
    return;
  }
  if (file.copy) {
    if (group.open++ == 0) group.first_copy = std::chrono::steady_clock::now();
    group.left_behind_by_a_kill = group.left_behind_by_a_kill || file.copy->LeftBehindByAKill();
  }
  // Moving a string takes no memory.
  group.entries[group.count++] = Entry{std::move(name), std::move(file)};

  if (group.count == kMostEntries || group.open >= most_open_ || group.left_behind_by_a_kill ||
      (group.open > 0 && std::chrono::steady_clock::now() - group.first_copy >= kMostDelay)) {
    HandOver();
  }
}

void CopyGroup::Close() noexcept {
  HandOver();
  if (synced_ != nullptr) {
    worker_.Wait();
    FinishSynced();
  }
}

void CopyGroup::HandOver() noexcept {
  if (synced_ != nullptr) {
    worker_.Wait();
    FinishSynced();
  }
  Group& group = *making_;
  std::size_t& copy_count = group.copy_count;
  copy_count = 0;
  for (std::size_t i = 0; i < group.count; ++i) {
    if (group.entries[i].file.copy) group.copies[copy_count++] = &*group.entries[i].file.copy;
  }
  synced_ = making_;
  making_ = making_ == &groups_[0] ? &groups_[1] : &groups_[0];
  if (copy_count > 0) worker_.Start(group.copies, copy_count);
  // A copy under a temporary name is named before the next is made, so a kill leaves at most
  // one; and with room for one copy open, the next waits for it too.
  if (copy_count == 0 || group.left_behind_by_a_kill || !overlap_) {
    worker_.Wait();
    FinishSynced();
  }
}

void CopyGroup::FinishSynced() noexcept {
  Group& group = *synced_;
  synced_ = nullptr;
  // The platform owns the order that keeps the lines true after a power cut; they come after.
  OutputFile::CommitAll(group.copies, group.copy_count, group.results, worker_.Runner());
  std::size_t copy = 0;
  for (std::size_t i = 0; i < group.count; ++i) {
    Entry& entry = group.entries[i];
    if (!entry.file.copy) continue;
    entry.file.outcome = CommittedOutcome(group.results[copy++], entry.name);
    entry.file.copy.reset();
  }
  for (std::size_t i = 0; i < group.count; ++i) {
    EntryLine(group.entries[i].name).Write(group.entries[i].file.outcome);
    group.entries[i] = Entry();
  }
  group.count = 0;
  group.open = 0;
  group.left_behind_by_a_kill = false;
}

}  // namespace btndim
