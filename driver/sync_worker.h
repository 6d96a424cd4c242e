#ifndef BTNDIM_DRIVER_SYNC_WORKER_H_
#define BTNDIM_DRIVER_SYNC_WORKER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/output_file.h"

namespace btndim {

// A thread of its own that puts a group of copies on the disk (OutputFile::SyncAll) while the run
// goes on making the next group, so making copies never waits for the disk. One group at a time.
// Where no thread can be had (no memory for one, say), Start() syncs the group itself. The thread
// takes the signal mask of the thread that first calls Start(): made while a StopRequest lives,
// it never takes a stop signal.
class SyncWorker {
 public:
  SyncWorker() = default;
  SyncWorker(const SyncWorker&) = delete;
  SyncWorker& operator=(const SyncWorker&) = delete;
  // Waits for the group in hand, then ends the thread.
  ~SyncWorker();

  // Starts syncing the `count` files of `files`, which stay the worker's until Wait() returns or
  // Done() says true. REQUIRES: no group in hand.
  void Start(OutputFile* const* files, std::size_t count) noexcept;

  // True when no group is in hand: the last one started is synced.
  [[nodiscard]] bool Done() noexcept;

  // Returns once no group is in hand.
  void Wait() noexcept;

 private:
  void Loop() noexcept;

  std::mutex mutex_;
  std::condition_variable wake_;  // a group to sync, or the end
  std::condition_variable done_;  // the group is synced
  OutputFile* const* files_ = nullptr;
  std::size_t count_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  bool tried_ = false;
  std::optional<std::thread> thread_;
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_SYNC_WORKER_H_
