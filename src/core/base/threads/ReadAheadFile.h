#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/FileSystem.h"
#include "core/base/threads/Thread.h"

namespace vindrel {

// A file read on a thread of its own, a few blocks ahead of its reader, so that the system's
// copying of the bytes and the reader's work on them run side by side. Read gives what the
// file's own reads give, in the same order: the same bytes, then the end (done == 0) or the
// error the file gave, after which the file is not read again. The file is read in blocks of
// block_size bytes, at most kAhead of them waiting; either side that has to wait is woken once
// half of them are ready for it, so that the two threads hand blocks over in runs rather than one
// at a time. Where the reading thread fails itself (no memory), Read throws that failure after
// the blocks read before it. The constructor throws where the thread cannot start (TThread::Start)
// and then lets file go. Destruction waits for a read under way and lets the file go.
//
// Read and the destructor are for one thread at a time: the one that reads the lines.
class TReadAheadFile : public IReadableFile {
 public:
  static constexpr std::size_t kAhead = 16;

  TReadAheadFile(std::unique_ptr<IReadableFile> file, std::size_t block_size);
  ~TReadAheadFile() override;
  TReadAheadFile(const TReadAheadFile&) = delete;
  TReadAheadFile& operator=(const TReadAheadFile&) = delete;

  int Read(char* buffer, std::size_t size, std::size_t& done) override;

 private:
  struct TRead {
    std::unique_ptr<char[]> bytes;  // block_size_ bytes, of which size were read
    std::size_t size = 0;
    int error = 0;
  };

  void ReadBlocks();
  void ReadBlocksUntilEnd();

  std::unique_ptr<IReadableFile> file_;
  const std::size_t block_size_;
  std::mutex mutex_;
  std::condition_variable have_read_;  // for Read, waiting for blocks read
  std::condition_variable have_room_;  // for the reading thread, waiting for room
  bool reader_waits_ = false;
  bool reading_waits_ = false;
  bool last_read_ = false;                     // the end or an error is in read_
  std::deque<TRead> read_;                     // blocks read and not yet given, in order
  std::vector<std::unique_ptr<char[]>> free_;  // room for blocks to read
  std::size_t given_ = 0;                      // bytes given of read_.front()
  bool stop_ = false;
  std::exception_ptr failure_;  // the reading thread's own failure, after the blocks in read_
  TThread thread_;
};

}  // namespace vindrel
