#ifndef BTNDIM_DRIVER_SYNC_WORKER_H_
#define BTNDIM_DRIVER_SYNC_WORKER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/output_file.h"

namespace btndim {

// Thread contract: one thread, the run's, calls every member; the syncing threads touch only what
// `mutex_` guards, and the files of the group in hand.
//
// Threads of their own that put a group of copies on the disk (as OutputFile::SyncStepFor says:
// OutputFile::SyncAll, a share of the group each, at once, so a file system that syncs files one
// by one commits them together; or one sync of the whole file system, on one of them) while the
// run goes on making the next group: making copies never waits for the disk. One group at a
// time. Where no thread can be had (no memory for one, say), Start() syncs the group
// itself. The threads take the signal mask of the thread that first calls Start(): started while
// a StopRequest lives, they never take a stop signal.
class SyncWorker {
 public:
  SyncWorker() = default;
  SyncWorker(const SyncWorker&) = delete;
  SyncWorker& operator=(const SyncWorker&) = delete;
  // Waits for the group in hand, then ends the threads.
  ~SyncWorker();

  // Starts syncing the `count` files of `files`, which stay the worker's until Wait() returns or
  // Done() says true. REQUIRES: no group in hand.
  void Start(OutputFile* const* files, std::size_t count) noexcept {
    Start(files, count, OutputFile::SyncStepFor(files, count));
  }

  // Runs a step over files, a share a thread, and returns once all are done (for
  // OutputFile::CommitAll). REQUIRES: no group in hand when it runs.
  [[nodiscard]] ShareRunner Runner() noexcept { return ShareRunner{&RunInShares, this}; }

  // True when no group is in hand: the last one started is synced.
  [[nodiscard]] bool Done() noexcept;

  // Returns once no group is in hand.
  void Wait() noexcept;

 private:
  static constexpr std::size_t kThreads = 8;

  using Step = ShareRunner::Step;

  static void RunInShares(void* worker, OutputFile* const* files, std::size_t count, Step step);
  void Start(OutputFile* const* files, std::size_t count, SyncStep step) noexcept;
  void Loop(std::size_t share) noexcept;

  // Guards the fields up to `quit_`, which every thread reads and writes.
  std::mutex mutex_;
  std::condition_variable wake_;  // a group to sync, or the end
  std::condition_variable done_;  // the group is synced
  OutputFile* const* files_ = nullptr;
  std::size_t count_ = 0;
  Step step_ = nullptr;         // what each thread runs over its share
  bool in_shares_ = true;       // false: the first thread runs it over the whole group
  unsigned long group_ = 0;     // how many groups were started
  std::size_t unfinished_ = 0;  // shares of the group in hand still being synced
  bool quit_ = false;
  // The run's thread alone writes these, before the first group reaches the syncing threads,
  // which only read `started_` once woken under `mutex_`.
  bool tried_ = false;
  std::size_t started_ = 0;  // threads running
  std::optional<std::thread> threads_[kThreads];
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_SYNC_WORKER_H_
