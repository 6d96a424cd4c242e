#ifndef BTNDIM_DRIVER_COPY_GROUP_H_
#define BTNDIM_DRIVER_COPY_GROUP_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "driver/commit_worker.h"
#include "driver/copy_makers.h"
#include "driver/process_file.h"
#include "driver/sync_worker.h"

namespace btndim {

// Thread contract: one thread, the run's, calls every member and touches every field; a group
// handed over (`synced_`) has its copies in the SyncWorker's hands until the worker says it is
// done, and one being committed (`committed_`) its copies and results in the CommitWorker's, and
// nothing else touches them meanwhile.
//
// The entries of a run, processed one after another, whose copies are held until their bytes
// and then their names are on the disk: a group of copies is synced, then named, then the folder
// is synced, and only then do the group's lines come, in the order the entries were added. So a
// line that says a copy was made is true even after a power cut. While one group is synced (a
// SyncWorker), the next is made; the one before is named and its folder synced either apart
// (`commit_apart`: a CommitWorker's thread, while the run makes the next, so making never waits
// for a name) or by the run's thread before the next is synced. A group whose naming needs the
// syncing threads is always named by the run's thread. The groups are named one after another,
// and their lines come in the same order.
//
// A group is handed over to be synced once it holds its most entries or every copy it may
// hold open, once ~100 ms passed since its first copy (so lines keep coming on a slow disk), and
// by Close(). A group that holds a copy that a kill would leave under a temporary name is synced
// and named at once, before anything else is made. The groups are always named whole, so a stop
// that ends the run between two entries keeps every copy made so far. It takes no memory of its
// own but for the workers' and the makers' threads, and room for groups of more than kFewEntries
// where it is asked for (taken as it starts; without the memory, groups stay at kFewEntries):
// every line gets out when memory has run out.
//
// With more than one maker, once a copy was made with no name (so none will take a temporary
// one), entries are made in batches of up to kBatch, several at once (CopyMakers), and then taken
// into the group in the order they were added, as one made alone would be. A batch never holds
// more copies than the group has room for. A stop ends the run once the batch in hand is made.
class CopyGroup {
 public:
  // `most_open` is how many copies may be held open at once (at least one), by all the groups
  // together (with room for fewer than kGroups, fewer groups hold copies at once); `makers`, how
  // many threads may make copies at once, the run's own included; `most_entries`, how many entries
  // a group holds at most (up to kMostEntries); `commit_apart`, whether groups are named on a
  // thread of their own.
  explicit CopyGroup(std::size_t most_open, std::size_t makers = 1, std::size_t most_entries = 256,
                     bool commit_apart = false) noexcept;
  CopyGroup(const CopyGroup&) = delete;
  CopyGroup& operator=(const CopyGroup&) = delete;
  // Drops what was not named: an unnamed copy leaves nothing.
  ~CopyGroup();

  static constexpr std::size_t kFewEntries = 256;
  static constexpr std::size_t kMostEntries = 1024;
  static constexpr std::size_t kBatch = 64;
  // One group made, one synced, one committed, at once.
  static constexpr std::size_t kGroups = 3;

  // How many groups hold copies open at once, with room for them: where groups are committed
  // apart (`commit_apart`), all three; else the one being made and the one being synced, since
  // the run's thread commits each before the next is synced.
  [[nodiscard]] static constexpr std::size_t GroupsHoldingCopies(bool commit_apart) noexcept {
    return commit_apart ? kGroups : 2;
  }

  // Runs the per-file procedure for the entry `name` (see ProcessFile()). Its line comes at once
  // when nothing waits to be named before it, else with its group.
  void Add(std::string name) noexcept;

  // Names every copy held and writes the lines that wait.
  void Close() noexcept;

 private:
  struct Entry {
    std::string name;
    ProcessedFile file;
  };
  // Room for a group's entries, their copies and what committing them gave.
  template <std::size_t kEntries>
  struct Slots {
    Entry entries[kEntries];
    OutputFile* copies[kEntries];  // what the worker syncs, in the entries' order
    CommitResult results[kEntries];
  };
  struct Group {
    Entry* entries = nullptr;
    OutputFile** copies = nullptr;
    CommitResult* results = nullptr;
    std::size_t count = 0;
    std::size_t open = 0;  // entries holding a copy
    bool left_behind_by_a_kill = false;
    std::chrono::steady_clock::time_point first_copy;
    std::size_t copy_count = 0;  // how many of `copies` there are, once handed over

    template <std::size_t kEntries>
    void Place(Slots<kEntries>& room) noexcept {
      entries = room.entries;
      copies = room.copies;
      results = room.results;
    }
  };

  // Takes the made entry `name` into the group being made, or writes its line now.
  void Take(std::string name, ProcessedFile file) noexcept;
  // Makes the entries of the batch at once, then takes each in turn.
  void MakeBatch() noexcept;
  // How many entries a batch may hold now: no more copies than the group being made has room for.
  [[nodiscard]] std::size_t BatchRoom() const noexcept;
  // Hands the group being made over to be synced, once the one the worker synced before is on
  // its way to be committed.
  void HandOver() noexcept;
  // Moves the groups on as far as they went without waiting: a committed group's lines, then a
  // synced group to be committed.
  void MoveOn() noexcept;
  // Waits until every group handed over is committed and its lines written.
  void FinishAll() noexcept;
  // Writes the lines of the committed group, once the CommitWorker is done with it.
  void FinishCommitted() noexcept;
  // Commits the synced group: on the CommitWorker, or here where its commit needs the syncing
  // threads (then with its lines).
  void CommitSynced() noexcept;
  // Commits the copies of `group`, once synced (names and folder), here.
  void Commit(Group& group) noexcept;
  // Writes the lines of `group`, once committed.
  void WriteLines(Group& group) noexcept;

  // The groups' room: kFewEntries each in the object itself, kept off the heap, or, for more,
  // `large_` (kGroups Slots). Only the room in use is made, so the other costs no memory.
  struct FewRoom {
    Slots<kFewEntries> slots[kGroups];
  };
  std::optional<FewRoom> few_;
  std::unique_ptr<Slots<kMostEntries>[]> large_;
  std::size_t most_entries_;
  std::size_t holding_;    // how many groups may hold copies at once
  std::size_t most_open_;  // a group's share
  Group groups_[kGroups];
  Group* making_ = &groups_[0];
  Group* synced_ = nullptr;     // handed over: being synced, or synced and not yet committed
  Group* committed_ = nullptr;  // being committed, or committed, its lines still to come
  SyncWorker worker_;
  CommitWorker committer_;
  bool several_makers_;      // whether copies may be made several at once
  bool in_batches_ = false;  // set once a copy was made with no name, while several may be made
  std::string batch_names_[kBatch];
  ProcessedFile batch_files_[kBatch];
  std::size_t batch_count_ = 0;
  CopyMakers makers_;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_COPY_GROUP_H_
