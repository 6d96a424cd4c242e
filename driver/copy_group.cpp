#include "driver/copy_group.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "driver/entry_line.h"

namespace btndim {
namespace {

// How long the first copy of a group waits to be handed over at most.
constexpr std::chrono::milliseconds kMostDelay{100};

}  // namespace

CopyGroup::CopyGroup(std::size_t most_open, std::size_t makers, std::size_t most_entries) noexcept
    : large_(most_entries > kFewEntries ? new (std::nothrow) Slots<kMostEntries>[kGroups]
                                        : nullptr),
      most_entries_(
          std::clamp<std::size_t>(most_entries, 1, large_ != nullptr ? kMostEntries : kFewEntries)),
      most_open_(std::clamp<std::size_t>(most_open / 2, 1, most_entries_)),
      overlap_(most_open >= 2),
      several_makers_(makers > 1),
      makers_(makers) {
  if (large_ == nullptr) few_.emplace();
  for (std::size_t i = 0; i < kGroups; ++i) {
    if (large_ != nullptr) {
      groups_[i].Place(large_[i]);
    } else {
      groups_[i].Place(few_->slots[i]);
    }
  }
}

CopyGroup::~CopyGroup() {
  // The worker may still hold the copies of the group in hand.
  worker_.Wait();
}

void CopyGroup::Add(std::string name) noexcept {
  if (in_batches_) {
    // Moving a string takes no memory.
    batch_names_[batch_count_++] = std::move(name);
    if (batch_count_ >= BatchRoom()) MakeBatch();
    return;
  }
  ProcessedFile file = ProcessFile(name);
  // Only a copy made with no name shows that none will take a temporary one, of which a kill may
  // leave one at most.
  in_batches_ = several_makers_ && file.copy && !file.copy->LeftBehindByAKill();
  Take(std::move(name), std::move(file));
}

std::size_t CopyGroup::BatchRoom() const noexcept {
  const Group& group = *making_;
  return std::min(
      {kBatch, most_open_ - std::min(most_open_, group.open), most_entries_ - group.count});
}

void CopyGroup::MakeBatch() noexcept {
  const std::size_t count = batch_count_;
  batch_count_ = 0;
  makers_.MakeAll(batch_names_, batch_files_, count);
  for (std::size_t i = 0; i < count; ++i) {
    ProcessedFile& file = batch_files_[i];
    // A copy not created (a temporary name, refused in a batch, may make it; or the folder takes
    // none, which a second try says again), or one that found no memory beside the others, is
    // made again, alone; a temporary name is then named before the next is made.
    if (file.outcome.text == message::kCannotCreate || file.outcome.text == message::kNoMemory) {
      file = ProcessFile(batch_names_[i]);
      if (file.copy && file.copy->LeftBehindByAKill()) in_batches_ = false;
    }
    Take(std::move(batch_names_[i]), std::move(file));
    batch_files_[i] = ProcessedFile();
  }
}

void CopyGroup::Take(std::string name, ProcessedFile file) noexcept {
  if (synced_ != nullptr && worker_.Done()) {
    SettleRiding(*synced_);
    // A group whose names may wait is named as the next is handed over (see below).
    if (!OutputFile::NamesMayWait(synced_->copies, synced_->copy_count)) FinishSynced();
  }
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

  // Unless no copy of the next is on its way to be handed over soon.
  if (synced_ != nullptr && group.open == 0 && worker_.Done()) FinishSynced();
  if (group.count == most_entries_ || group.open >= most_open_ || group.left_behind_by_a_kill ||
      (group.open > 0 && std::chrono::steady_clock::now() - group.first_copy >= kMostDelay)) {
    HandOver();
  }
}

void CopyGroup::Close() noexcept {
  if (batch_count_ > 0) MakeBatch();
  HandOver();
  if (synced_ != nullptr) {
    worker_.Wait();
    FinishSynced();
  }
}

void CopyGroup::HandOver() noexcept {
  // The group before is named while this one is synced, where naming it needs no syncing
  // threads: its names then wait for no sync of this one, and this one's sync for no name. Where
  // this one's sync carries names given before it, the names come first, and their lines once
  // it is done.
  Group* before = synced_;
  synced_ = nullptr;
  if (before != nullptr) {
    worker_.Wait();
    SettleRiding(*before);
    if (OutputFile::CommitRunsShares(before->copies, before->copy_count)) {
      Finish(*before);
      before = nullptr;
    }
  }
  Group& group = *making_;
  std::size_t& copy_count = group.copy_count;
  copy_count = 0;
  for (std::size_t i = 0; i < group.count; ++i) {
    if (group.entries[i].file.copy) group.copies[copy_count++] = &*group.entries[i].file.copy;
  }
  synced_ = making_;
  for (Group& free : groups_) {
    if (&free != synced_ && &free != before) making_ = &free;
  }
  if (copy_count > 0) {
    const SyncStep step = OutputFile::SyncStepFor(group.copies, copy_count);
    if (before != nullptr &&
        OutputFile::NamesGoWith(before->copies, before->copy_count, group.copies, copy_count)) {
      OutputFile::NameAll(before->copies, before->copy_count, before->results);
      riding_ = before;
      before = nullptr;
    }
    worker_.Start(group.copies, copy_count, step);
  }
  // Before anything more is made: the group being made takes the room this one leaves.
  if (before != nullptr) Finish(*before);
  // A copy under a temporary name is named before the next is made, so a kill leaves at most
  // one; and with room for one copy open, the next waits for it too.
  if (copy_count == 0 || group.left_behind_by_a_kill || !overlap_) {
    worker_.Wait();
    FinishSynced();
  }
}

void CopyGroup::SettleRiding(Group& synced) noexcept {
  if (riding_ == nullptr) return;
  Group& group = *riding_;
  riding_ = nullptr;
  OutputFile::SettleNames(group.copies, group.copy_count, group.results, synced.copies);
  WriteLines(group);
}

void CopyGroup::FinishSynced() noexcept {
  Group& group = *synced_;
  synced_ = nullptr;
  SettleRiding(group);
  Finish(group);
}

void CopyGroup::Finish(Group& group) noexcept {
  // The platform owns the order that keeps the lines true after a power cut; they come after.
  OutputFile::CommitAll(group.copies, group.copy_count, group.results, worker_.Runner());
  WriteLines(group);
}

void CopyGroup::WriteLines(Group& group) noexcept {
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
