#include "core/base/threads/ReadAheadFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vindrel {

TReadAheadFile::TReadAheadFile(std::unique_ptr<IReadableFile> file, std::size_t block_size)
    : file_(std::move(file)), block_size_(std::max<std::size_t>(block_size, 1)) {
  // All the room made here, so that the reading thread makes none.
  for (std::size_t i = 0; i < kAhead; ++i) free_.emplace_back(new char[block_size_]);
  thread_.Start([this] { ReadBlocks(); });
}

TReadAheadFile::~TReadAheadFile() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  have_room_.notify_all();
  thread_.Join();
}

int TReadAheadFile::Read(char* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  std::unique_lock lock(mutex_);
  if (read_.empty()) {
    // Woken once half the blocks are read (or the last one is), not for every block.
    reader_waits_ = true;
    have_read_.wait(lock, [this] { return read_.size() >= kAhead / 2 || last_read_; });
    reader_waits_ = false;
  }
  if (read_.empty()) std::rethrow_exception(failure_);  // the reading thread's own failure
  TRead& front = read_.front();
  if (front.error != 0) return front.error;  // stays there: the file is not read again
  if (front.size == 0) return 0;             // the end, also for every Read after it
  done = std::min(size, front.size - given_);
  std::memcpy(buffer, front.bytes.get() + given_, done);
  given_ += done;
  if (given_ == front.size) {
    given_ = 0;
    free_.push_back(std::move(front.bytes));
    read_.pop_front();
    if (reading_waits_ && free_.size() >= kAhead / 2) have_room_.notify_one();
  }
  return 0;
}

void TReadAheadFile::ReadBlocks() {
  try {
    ReadBlocksUntilEnd();
  } catch (...) {
    // No room for the block read (the queue grows): the reader meets it after what was read.
    {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      last_read_ = true;
    }
    have_read_.notify_one();
  }
}

void TReadAheadFile::ReadBlocksUntilEnd() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (free_.empty()) {
      // Woken once half the blocks are free again, not for every block.
      reading_waits_ = true;
      have_room_.wait(lock, [this] { return stop_ || free_.size() >= kAhead / 2; });
      reading_waits_ = false;
    }
    if (stop_) return;
    TRead block;
    block.bytes = std::move(free_.back());
    free_.pop_back();
    lock.unlock();
    block.error = file_->Read(block.bytes.get(), block_size_, block.size);
    lock.lock();
    last_read_ = block.error != 0 || block.size == 0;
    read_.push_back(std::move(block));
    if (reader_waits_ && (read_.size() >= kAhead / 2 || last_read_)) have_read_.notify_one();
    if (last_read_) return;
  }
}

}  // namespace vindrel
