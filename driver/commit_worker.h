#ifndef BTNDIM_DRIVER_COMMIT_WORKER_H_
#define BTNDIM_DRIVER_COMMIT_WORKER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/output_file.h"

namespace btndim {

// Thread contract: one thread, the run's, calls every member; the committing thread touches only
// what `mutex_` guards, and the files and results of the group in hand.
//
// A thread of its own that commits a synced group of copies (OutputFile::CommitAll: the names,
// in the group's order, then the folder's sync) while the run makes the next group and the
// SyncWorker syncs the one after: naming then never holds up making. One group at a time. Its
// commit runs every file-by-file step on its own thread, so it suits a group whose commit needs
// none of the syncing threads (OutputFile::CommitRunsShares). Where it is not asked to work apart,
// or no thread can be had, Start() commits the group itself. The thread takes the signal mask of
// the thread that first calls Start().
class CommitWorker {
 public:
  // `apart`: whether groups are committed on a thread of the worker's own.
  explicit CommitWorker(bool apart) noexcept : tried_(!apart) {}
  CommitWorker(const CommitWorker&) = delete;
  CommitWorker& operator=(const CommitWorker&) = delete;
  // Waits for the group in hand, then ends the thread.
  ~CommitWorker();

  // Starts committing the `count` files of `files` into `results`, which stay the worker's until
  // Wait() returns or Done() says true. REQUIRES: no group in hand.
  void Start(OutputFile* const* files, std::size_t count, CommitResult* results) noexcept;

  // True when no group is in hand: the last one started is committed.
  [[nodiscard]] bool Done() noexcept;

  // Returns once no group is in hand.
  void Wait() noexcept;

 private:
  void Loop() noexcept;

  std::mutex mutex_;
  std::condition_variable wake_;  // a group, or the end
  std::condition_variable done_;  // the group is committed
  OutputFile* const* files_ = nullptr;
  std::size_t count_ = 0;
  CommitResult* results_ = nullptr;
  bool busy_ = false;
  bool quit_ = false;
  // The run's thread alone touches these.
  bool tried_;  // whether the thread was started, or is never to be
  std::optional<std::thread> thread_;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_COMMIT_WORKER_H_
