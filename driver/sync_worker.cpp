#include "driver/sync_worker.h"

namespace btndim {

SyncWorker::~SyncWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::size_t i = 0; i < started_; ++i) threads_[i]->join();
}

void SyncWorker::RunInShares(void* worker, OutputFile* const* files, std::size_t count, Step step) {
  auto* self = static_cast<SyncWorker*>(worker);
  self->Start(files, count, SyncStep{step, true});
  self->Wait();
}

void SyncWorker::Start(OutputFile* const* files, std::size_t count, SyncStep step) noexcept {
  if (!tried_) {
    tried_ = true;
    try {
      for (; started_ < kThreads; ++started_)
        threads_[started_].emplace(&SyncWorker::Loop, this, started_);
    } catch (...) {
      // As many threads as could be had; with none, each group is synced where it is started.
    }
  }
  if (started_ == 0) {
    step.step(files, count);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_ = files;
    count_ = count;
    step_ = step.step;
    in_shares_ = step.in_shares;
    ++group_;
    unfinished_ = started_;
  }
  wake_.notify_all();
}

bool SyncWorker::Done() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  return unfinished_ == 0;
}

void SyncWorker::Wait() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return unfinished_ == 0; });
}

void SyncWorker::Loop(std::size_t share) noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  // The threads are started before the first group, however late each comes to run.
  unsigned long seen = 0;
  for (;;) {
    wake_.wait(lock, [this, seen] { return group_ != seen || quit_; });
    if (group_ == seen) return;  // the end, with no group in hand
    seen = group_;
    // The shares split the group as evenly as the threads that run allow.
    const std::size_t shares = in_shares_ ? started_ : 1;
    const std::size_t begin = share < shares ? count_ * share / shares : count_;
    const std::size_t end = share < shares ? count_ * (share + 1) / shares : count_;
    OutputFile* const* const files = files_;
    const Step step = step_;
    // The disk is waited for without the lock, so the run can ask how far it got.
    lock.unlock();
    if (end > begin) step(files + begin, end - begin);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }
}

}  // namespace btndim
