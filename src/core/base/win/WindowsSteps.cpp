/*
 * Wraps Win32 file calls, mostly as steps that give 0 or an error code. The TSteps methods ask
 * Fault first and return its nonzero code without touching the system, so a planned failure
 * reaches the caller the same way as a real one. The free functions work directly on a handle or
 * path and ask no plan. Codes come from GetLastError right after the failing call, before another
 * call can replace them.
 */
#include "core/base/win/WindowsSteps.h"

#include "core/base/FilePaths.h"

namespace vindrel::win {
namespace {

// ReadFile and WriteFile take a DWORD count, so a larger size_t is cut to 1 GiB per call instead
// of being truncated by the cast.
constexpr DWORD kMaxChunk = 1u << 30;

}  // namespace

int LastError() {
  return static_cast<int>(GetLastError());
}

int TSteps::Open(const std::string& name, DWORD access, DWORD disposition, HANDLE& handle,
                 DWORD share, DWORD flags) const {
  if (int error = Fault(FsCall::kOpen)) return error;
  handle = CreateFileA(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
  return handle == INVALID_HANDLE_VALUE ? LastError() : 0;
}

// Reads at most one chunk, so done may be less than size and a caller wanting more calls again.
// The end of the file, or a pipe closed at its other end, is a success with done 0; on an error
// done is left as it was.
int TSteps::Read(HANDLE handle, char* buffer, std::size_t size, std::size_t& done) const {
  if (int error = Fault(FsCall::kRead)) return error;
  DWORD got = 0;
  const DWORD want = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
  if (!ReadFile(handle, buffer, want, &got, nullptr)) {
    if (GetLastError() != ERROR_HANDLE_EOF && GetLastError() != ERROR_BROKEN_PIPE) {
      return LastError();
    }
    got = 0;
  }
  done = got;
  return 0;
}

int TSteps::WriteAll(HANDLE handle, const char* data, std::size_t size) const {
  while (size > 0) {
    if (int error = Fault(FsCall::kWrite)) return error;
    DWORD wrote = 0;
    const DWORD want = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    if (!WriteFile(handle, data, want, &wrote, nullptr)) return LastError();
    // A successful call that wrote nothing would leave size unchanged and repeat forever, so it
    // counts as a failure.
    if (wrote == 0) return ERROR_WRITE_FAULT;
    data += wrote;
    size -= wrote;
  }
  return 0;
}

int TSteps::Sync(HANDLE handle) const {
  if (int error = Fault(FsCall::kSync)) return error;
  return FlushFileBuffers(handle) ? 0 : LastError();
}

int TSteps::Truncate(HANDLE handle) const {
  if (int error = Fault(FsCall::kTruncate)) return error;
  return SetEndOfFile(handle) ? 0 : LastError();
}

int TSteps::Remove(const std::string& name) const {
  if (int error = Fault(FsCall::kRemove)) return error;
  return DeleteFileA(name.c_str()) ? 0 : LastError();
}

int Rewind(HANDLE handle) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) ? 0 : LastError();
}

int SetDeleteOnClose(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)
             ? 0
             : LastError();
}

namespace {

bool IsRunning(DWORD process_id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  // ERROR_INVALID_PARAMETER means that no process has this id. Other failures, such as denied
  // access, count as running.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace

bool ItsMakerRuns(const std::string& path, DWORD process_id) {
  const HANDLE probe = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  // Any other failure, a missing file included, leaves the decision to the process id, where 0
  // means that none is known and gives false.
  if (GetLastError() == ERROR_SHARING_VIOLATION) return true;
  return process_id != 0 && IsRunning(process_id);
}

void SyncFolder(const std::string& folder) {
  const HANDLE handle = CreateFileA(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(handle);
  CloseHandle(handle);
}

std::string BesideName(const std::string& name, const std::string& entry) {
  const std::string base = BaseNameOf(name);
  return name.substr(0, name.size() - base.size()) + entry;
}

}  // namespace vindrel::win
