#ifndef BTNDIM_DRIVER_COPY_MAKERS_H_
#define BTNDIM_DRIVER_COPY_MAKERS_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "driver/process_file.h"

namespace btndim {

// Thread contract: one thread, the run's, calls every member; the making threads touch only what
// `mutex_` guards, and the entries of the batch in hand, each entry by one thread.
//
// Threads of their own that run the per-file procedure for a batch of entries at once, the run's
// thread among them, each taking the next entry not yet taken: on a file system where making
// files goes faster side by side, copies are made several at a time. Each copy is made with no
// name at all (TemporaryNames::kRefused), so a kill leaves nothing of any of them. The threads
// are started by the first batch, and take the signal mask of the thread that runs it. Where no
// thread can be had, the run's thread makes the whole batch.
class CopyMakers {
 public:
  // At most `most` threads make copies at once, the run's own included.
  explicit CopyMakers(std::size_t most) noexcept;
  CopyMakers(const CopyMakers&) = delete;
  CopyMakers& operator=(const CopyMakers&) = delete;
  ~CopyMakers();

  // ProcessFile(names[i], TemporaryNames::kRefused) into files[i], for each of the `count`
  // entries, returning once all are made. An entry whose copy could only be made under a
  // temporary name comes back as not created: the caller makes it again, alone.
  void MakeAll(const std::string* names, ProcessedFile* files, std::size_t count) noexcept;

 private:
  static constexpr std::size_t kMostThreads = 8;

  // Makes entries of the batch in hand until none is left to take.
  void MakeUntaken(std::unique_lock<std::mutex>& lock) noexcept;
  void Loop() noexcept;

  std::size_t wanted_;  // threads beside the run's
  // Guards the fields up to `quit_`.
  std::mutex mutex_;
  std::condition_variable wake_;  // a batch to make, or the end
  std::condition_variable done_;  // the helpers are done with the batch
  const std::string* names_ = nullptr;
  ProcessedFile* files_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;     // the first entry no thread has taken
  unsigned long batch_ = 0;  // how many batches were started
  std::size_t busy_ = 0;     // helpers still making entries of the batch in hand
  bool quit_ = false;
  // The run's thread alone writes these, before the first batch reaches the helpers.
  bool tried_ = false;
  std::size_t started_ = 0;
  std::optional<std::thread> threads_[kMostThreads];
};

}  // namespace btndim

#endif  // BTNDIM_DRIVER_COPY_MAKERS_H_
