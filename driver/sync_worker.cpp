#include "driver/sync_worker.h"

namespace btndim {

SyncWorker::~SyncWorker() {
  if (!thread_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_->join();
}

void SyncWorker::Start(OutputFile* const* files, std::size_t count) noexcept {
  if (!tried_) {
    tried_ = true;
    try {
      thread_.emplace(&SyncWorker::Loop, this);
    } catch (...) {
      // No thread to be had: each group is synced where it is started.
    }
  }
  if (!thread_) {
    OutputFile::SyncAll(files, count);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_ = files;
    count_ = count;
    busy_ = true;
  }
  wake_.notify_one();
}

bool SyncWorker::Done() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !busy_;
}

void SyncWorker::Wait() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !busy_; });
}

void SyncWorker::Loop() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return busy_ || quit_; });
    if (!busy_) return;
    OutputFile* const* const files = files_;
    const std::size_t count = count_;
    // The disk is waited for without the lock, so the run can ask how far it got.
    lock.unlock();
    OutputFile::SyncAll(files, count);
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
}

}  // namespace btndim
