#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The file that becomes a save's target at its commit: an unnamed file (O_TMPFILE) in the
// target's folder, or where the file system offers none, a named temporary file there (see
// TemporaryNames.h, removed on a signal and by a later save once its process is gone).
// Bytes are appended and handed to the disk as they come, so the commit's sync has little left.
class TPendingFile {
 public:
  TPendingFile() = default;
  ~TPendingFile() { Drop(); }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  int Open(const TSteps& steps, const std::string& folder, const std::string& target_base);
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  off_t Size() const { return size_; }
  int Write(const TSteps& steps, const char* data, std::size_t size);
  // Replaces name by this file in one step (the signals that end the program held meanwhile):
  // an unnamed file gets a free temporary name beside it first, then is renamed over name.
  // The file has no name of its own afterwards, whether this succeeded or failed; link_failed
  // tells a failure to give the unnamed file its temporary name.
  int ReplaceName(const TSteps& steps, const std::string& name, bool* link_failed = nullptr);
  // Removes the file (its name, if it has one) and lets it go.
  void Drop() noexcept;

 private:
  int fd_ = -1;
  std::string named_;  // the temporary name, while it has one
  std::string folder_;
  std::string base_;
  off_t size_ = 0;
};

}  // namespace vindrel::posix
