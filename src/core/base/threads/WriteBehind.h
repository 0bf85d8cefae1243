#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/threads/Thread.h"

namespace vindrel {

class TLineFile;

// Writes a file being saved on a thread of its own, so that the thread that makes its bytes
// never waits for the file: whole blocks of lines (each followed by CR LF) are handed over and
// written in order with TLineFile::WriteLines. The first failure is held and the blocks after
// it are dropped; Drain waits for the blocks handed over, ends the writing thread (so that what
// follows, such as the save's commit, runs with no other thread of ours) and gives that failure.
// Hand waits while kWaiting blocks are still to be written, so what waits stays bounded.
// Between the first Hand and Drain the file is the writing thread's alone. Without Drain, the
// destructor waits only for the block being written and drops the others. Failed() tells at
// once the failure held so far, if any, so that a long run need not make what would only be
// dropped. Hand throws where the writing thread cannot start (TThread::Start); the writing thread's
// own failures (no memory) are held as the file's are.
//
// Every call is for one thread at a time, the one that makes the bytes.
class TWriteBehind {
 public:
  static constexpr std::size_t kWaiting = 4;

  explicit TWriteBehind(TLineFile& file);
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  // An empty block to fill, with the room of a block written before where there is one.
  std::string EmptyBlock();
  void Hand(std::string block);
  std::exception_ptr Drain();
  std::exception_ptr Failure();

 private:
  void WriteBlocks();
  void WriteBlocksUntilStopped();

  TLineFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  std::vector<std::string> written_;  // empty blocks, their room kept
  bool writing_ = false;              // a block is being written
  bool stop_ = false;
  std::exception_ptr failure_;
  TThread thread_;
};

}  // namespace vindrel
