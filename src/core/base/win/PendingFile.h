#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// A file that takes a name of its own only once it is complete (a save's new content, a recovery
// copy): until then it lies beside that name under a temporary name (see TemporaryNames.h), and
// the system removes it when the process lets it go, also when the process is ended or killed.
// It is created with FILE_FLAG_DELETE_ON_CLOSE on one handle (so there is no moment in which it
// exists unmarked) and written through a second; at the rename the first handle is closed and
// the second takes the deletion off right before renaming the file in one call. Opening one first
// removes the temporary files a process no longer running left in that folder.
class TPendingFile {
 public:
  TPendingFile() = default;
  ~TPendingFile() { Drop(); }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  // A pending file for the name final_name (in final_name's folder). Fails when that folder
  // takes no new file.
  int Open(const TSteps& steps, const std::string& final_name);
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  int Write(const TSteps& steps, const char* data, std::size_t size);
  int Sync(const TSteps& steps) { return steps.Sync(handle_); }
  // Writes the whole content, from its start, to to at to's position.
  int CopyTo(const TSteps& steps, HANDLE to) const;
  // Gives the content its name in one step (a rename on the handle, FileRenameInfo), replacing a
  // file of that name when replace says so, then flushes it and its folder. Let go once it has
  // the name; on a failure it stays open and removable, a file of that name as it was.
  int GiveName(const TSteps& steps, const std::string& name, bool replace);
  // Lets the file go, which removes it.
  void Drop() noexcept;

 private:
  HANDLE marker_ = INVALID_HANDLE_VALUE;  // FILE_FLAG_DELETE_ON_CLOSE
  HANDLE handle_ = INVALID_HANDLE_VALUE;  // reads, writes, the rename
  std::string name_;
};

}  // namespace vindrel::win
