#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/base/FileSystem.h"

namespace vindrel::win {

// The system steps of the Windows file access, each one first asking the fault plan (if any).
// Every call returns 0 or the system's code it failed with (GetLastError), which is already the
// numbering of the I/O message table.
class TSteps {
 public:
  explicit TSteps(IFaultPlan* plan) : plan_(plan) {}

  int Fault(FsCall kind) const { return plan_ != nullptr ? plan_->Next(kind) : 0; }

  // CreateFileA; others may share the file as share says (by default: only read it).
  int Open(const std::string& name, DWORD access, DWORD disposition, HANDLE& handle,
           DWORD share = FILE_SHARE_READ, DWORD flags = FILE_ATTRIBUTE_NORMAL) const;
  int Read(HANDLE handle, char* buffer, std::size_t size, std::size_t& done) const;
  int WriteAll(HANDLE handle, const char* data, std::size_t size) const;
  int Sync(HANDLE handle) const;
  int Truncate(HANDLE handle) const;  // ends the file at the handle's position
  int Remove(const std::string& name) const;

 private:
  IFaultPlan* plan_;
};

int LastError();
int Rewind(HANDLE handle);
// Whether the system deletes the file of handle (opened with DELETE access) once its last
// handle is closed, which a killed process's handles are too.
int SetDeleteOnClose(HANDLE handle, bool remove);
// Whether the save that made the file at path (a pending file, a recovery copy) still runs: it
// holds the file open for writing as long as it uses it, so that opening it without sharing
// writes fails. Where the file cannot be opened for another reason, the process id tells, which
// a later process may have again.
bool ItsMakerRuns(const std::string& path, DWORD process_id);
// Best effort, nothing reported: hands the folder's entries to the disk (where the system lets a
// folder be flushed), so that a file just made or renamed there keeps its name after a power cut.
void SyncFolder(const std::string& folder);
// entry in the folder of name, written as name writes its folder ("C:\a\b" and "x" give
// "C:\a\entry" and "entry"): a bare name's folder is the current folder.
std::string BesideName(const std::string& name, const std::string& entry);

}  // namespace vindrel::win
