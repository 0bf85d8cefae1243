#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The file that becomes a save's target at its commit: a file beside the target under a
// temporary name (see TemporaryNames.h), marked for deletion from its creation on, so that the
// system removes it when its handle closes, also when the process is ended or killed. The mark
// comes off only for the rename that makes it the target. Opening one first removes the files a
// process no longer running left beside the target.
class TPendingFile {
 public:
  TPendingFile() = default;
  ~TPendingFile() { Drop(); }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  // Fails when the target's folder takes no new file.
  int Open(const TSteps& steps, const std::string& target);
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  int Write(const TSteps& steps, const char* data, std::size_t size);
  // Writes the whole content, from its start, to to at to's position.
  int CopyTo(const TSteps& steps, HANDLE to) const;
  int Sync(const TSteps& steps) { return steps.Sync(handle_); }
  // Gives the content name in one step, replacing the file of that name
  // (MoveFileExA, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Let go once it has the
  // name; on a failure it stays open and marked, the file of name as it was.
  int ReplaceName(const TSteps& steps, const std::string& name);
  // Lets the file go, which removes it.
  void Drop() noexcept;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string name_;
  bool unmarked_ = false;  // the mark could not be put back after a failed rename
};

}  // namespace vindrel::win
