/*
 * Passes blocks of text from the thread that makes them to one writing thread. A block goes from
 * Hand into waiting_, is written with the mutex let go, and comes back emptied through written_ to
 * EmptyBlock. mutex_ guards both lists, the flags and failure_; changed_ wakes whichever side
 * waits on them.
 */
#include "core/base/threads/WriteBehind.h"

#include <utility>

#include "core/base/LineFile.h"

namespace vindrel {

TWriteBehind::TWriteBehind(TLineFile& file) : file_(file) {
  written_.reserve(kWaiting);  // so that the writing thread makes no room for them
}

TWriteBehind::~TWriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.Join();
}

std::string TWriteBehind::EmptyBlock() {
  std::lock_guard lock(mutex_);
  if (written_.empty()) return {};
  std::string block = std::move(written_.back());
  written_.pop_back();
  return block;
}

void TWriteBehind::Hand(std::string block) {
  if (!thread_.Started()) thread_.Start([this] { WriteBlocks(); });
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
    if (failure_) return;  // dropped, as everything after a failure
    waiting_.push_back(std::move(block));
  }
  changed_.notify_all();
}

std::exception_ptr TWriteBehind::Drain() {
  {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last block has left waiting_ while it is still being
    // written.
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.Join();
  std::lock_guard lock(mutex_);
  stop_ = false;  // a later Hand starts writing again
  return failure_;
}

std::exception_ptr TWriteBehind::Failure() {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void TWriteBehind::WriteBlocks() {
  try {
    WriteBlocksUntilStopped();
  } catch (...) {
    // The writing thread's own failure (no memory): held as a failing write is.
    {
      // Unwinding has already released the loop's lock, so it can be taken here. writing_ must be
      // reset, or Drain would wait forever.
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      waiting_.clear();
      writing_ = false;
    }
    changed_.notify_all();
  }
}

void TWriteBehind::WriteBlocksUntilStopped() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    // Looked at before the queue, so blocks still waiting are dropped; Drain therefore sets stop_
    // only once none are left.
    if (stop_) return;
    std::string block = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      file_.WriteLines(block);
    } catch (...) {
      failure = std::current_exception();
    }
    block.clear();
    lock.lock();
    writing_ = false;
    if (failure) {
      failure_ = failure;
      waiting_.clear();
    }
    if (written_.size() < kWaiting) written_.push_back(std::move(block));
    changed_.notify_all();
  }
}

}  // namespace vindrel
