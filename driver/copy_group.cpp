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

CopyGroup::CopyGroup(std::size_t most_open, std::size_t makers, std::size_t most_entries,
                     bool commit_apart) noexcept
    : large_(most_entries > kFewEntries ? new (std::nothrow) Slots<kMostEntries>[kGroups]
                                        : nullptr),
      most_entries_(
          std::clamp<std::size_t>(most_entries, 1, large_ != nullptr ? kMostEntries : kFewEntries)),
      holding_(std::clamp<std::size_t>(most_open, 1, GroupsHoldingCopies(commit_apart))),
      most_open_(std::clamp<std::size_t>(most_open / holding_, 1, most_entries_)),
      committer_(commit_apart),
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
  // The workers may still hold the copies of the groups in hand.
  worker_.Wait();
  committer_.Wait();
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
  MoveOn();
  Group& group = *making_;
  if (group.count == 0 && synced_ == nullptr && committed_ == nullptr && !file.copy) {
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

  if (group.count == most_entries_ || group.open >= most_open_ || group.left_behind_by_a_kill ||
      (group.open > 0 && std::chrono::steady_clock::now() - group.first_copy >= kMostDelay)) {
    HandOver();
  }
}

void CopyGroup::Close() noexcept {
  if (batch_count_ > 0) MakeBatch();
  HandOver();
  FinishAll();
}

void CopyGroup::HandOver() noexcept {
  // The worker takes one group at a time: the one it synced goes on to be committed first.
  if (synced_ != nullptr) {
    worker_.Wait();
    CommitSynced();
  }
  Group& group = *making_;
  std::size_t& copy_count = group.copy_count;
  copy_count = 0;
  for (std::size_t i = 0; i < group.count; ++i) {
    if (group.entries[i].file.copy) group.copies[copy_count++] = &*group.entries[i].file.copy;
  }
  synced_ = making_;
  if (copy_count > 0) worker_.Start(group.copies, copy_count);
  // A copy under a temporary name is named before the next is made, so a kill leaves at most
  // one; and where few copies may be open, fewer groups hold them at once.
  if (copy_count == 0 || group.left_behind_by_a_kill || holding_ == 1) {
    FinishAll();
  } else if (holding_ == 2 && committed_ != nullptr) {
    committer_.Wait();
    FinishCommitted();
  }
  for (Group& free : groups_) {
    if (&free != synced_ && &free != committed_) making_ = &free;
  }
}

void CopyGroup::MoveOn() noexcept {
  if (committed_ != nullptr && committer_.Done()) FinishCommitted();
  if (synced_ != nullptr && committed_ == nullptr && worker_.Done()) CommitSynced();
}

void CopyGroup::FinishAll() noexcept {
  if (synced_ != nullptr) {
    worker_.Wait();
    CommitSynced();
  }
  if (committed_ != nullptr) {
    committer_.Wait();
    FinishCommitted();
  }
}

void CopyGroup::CommitSynced() noexcept {
  // Groups are committed one after another, and their lines come in the same order.
  if (committed_ != nullptr) {
    committer_.Wait();
    FinishCommitted();
  }
  Group& group = *synced_;
  synced_ = nullptr;
  if (group.copy_count == 0) {
    WriteLines(group);
    return;
  }
  if (OutputFile::CommitRunsShares(group.copies, group.copy_count)) {
    // The syncing threads are free: the next group is not handed over before this returns.
    Commit(group);
    WriteLines(group);
    return;
  }
  committed_ = &group;
  committer_.Start(group.copies, group.copy_count, group.results);
  // Committed here (not apart): its lines come at once.
  if (committer_.Done()) FinishCommitted();
}

void CopyGroup::FinishCommitted() noexcept {
  Group& group = *committed_;
  committed_ = nullptr;
  WriteLines(group);
}

void CopyGroup::Commit(Group& group) noexcept {
  // The platform owns the order that keeps the lines true after a power cut; they come after.
  OutputFile::CommitAll(group.copies, group.copy_count, group.results, worker_.Runner());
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
