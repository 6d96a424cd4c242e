#include "driver/copy_makers.h"

#include <algorithm>
#include <utility>

namespace btndim {

CopyMakers::CopyMakers(std::size_t most) noexcept
    : wanted_(std::min(kMostThreads, most > 1 ? most - 1 : 0)) {}

CopyMakers::~CopyMakers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::size_t i = 0; i < started_; ++i) threads_[i]->join();
}

void CopyMakers::MakeAll(const std::string* names, ProcessedFile* files,
                         std::size_t count) noexcept {
  if (!tried_) {
    tried_ = true;
    try {
      for (; started_ < wanted_; ++started_) threads_[started_].emplace(&CopyMakers::Loop, this);
    } catch (...) {
      // As many threads as could be had; with none, the run's thread makes every entry.
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  names_ = names;
  files_ = files;
  count_ = count;
  next_ = 0;
  ++batch_;
  busy_ = started_;
  lock.unlock();
  wake_.notify_all();
  lock.lock();
  MakeUntaken(lock);
  // An entry taken is the taker's until it is made.
  done_.wait(lock, [this] { return busy_ == 0; });
}

void CopyMakers::MakeUntaken(std::unique_lock<std::mutex>& lock) noexcept {
  while (next_ < count_) {
    const std::size_t i = next_++;
    lock.unlock();
    files_[i] = ProcessFile(names_[i], TemporaryNames::kRefused);
    lock.lock();
  }
}

void CopyMakers::Loop() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  unsigned long seen = 0;
  for (;;) {
    wake_.wait(lock, [this, seen] { return batch_ != seen || quit_; });
    if (batch_ == seen) return;  // the end, with no batch in hand
    seen = batch_;
    MakeUntaken(lock);
    if (--busy_ == 0) done_.notify_all();
  }
}

}  // namespace btndim
