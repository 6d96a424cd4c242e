#include "driver/commit_worker.h"

namespace btndim {
namespace {

// Runs a step over the files on the thread that asks for it: the committing thread's steps.
void RunHere(void* /*owner*/, OutputFile* const* files, std::size_t count, ShareRunner::Step step) {
  step(files, count);
}

void Commit(OutputFile* const* files, std::size_t count, CommitResult* results) noexcept {
  OutputFile::CommitAll(files, count, results, ShareRunner{&RunHere, nullptr});
}

}  // namespace

CommitWorker::~CommitWorker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_) thread_->join();
}

void CommitWorker::Start(OutputFile* const* files, std::size_t count,
                         CommitResult* results) noexcept {
  if (!tried_) {
    tried_ = true;
    try {
      thread_.emplace(&CommitWorker::Loop, this);
    } catch (...) {
      // With no thread, each group is committed where it is started.
    }
  }
  if (!thread_) {
    Commit(files, count, results);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_ = files;
    count_ = count;
    results_ = results;
    busy_ = true;
  }
  wake_.notify_all();
}

bool CommitWorker::Done() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  return !busy_;
}

void CommitWorker::Wait() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !busy_; });
}

void CommitWorker::Loop() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A group in hand is committed even once the end is asked for.
    wake_.wait(lock, [this] { return busy_ || quit_; });
    if (!busy_) return;
    OutputFile* const* const files = files_;
    const std::size_t count = count_;
    CommitResult* const results = results_;
    // The disk is waited for without the lock, so the run can ask how far it got.
    lock.unlock();
    Commit(files, count, results);
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
}

}  // namespace btndim
