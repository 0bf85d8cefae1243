#include "core/base/win/PendingFile.h"

#include <cstdint>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/TemporaryNames.h"

namespace vindrel::win {
namespace {

std::uint64_t RandomNumber() {
  static std::uint64_t state = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  state += 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(now.QuadPart) ^
           (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Removes the temporary files beside target that processes no longer running left behind (the
// system removes those it had marked; an unmarked one outlives a process killed between taking
// the mark off and the rename).
void RemoveStaleFilesBeside(const std::string& target) {
  WIN32_FIND_DATAA found{};
  const std::string pattern = BesideName(target, ".*.vindrel-*");
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const unsigned long owner = TemporaryNameOwner(found.cFileName);
    if (owner != 0 && owner != GetCurrentProcessId() && !IsRunning(owner)) {
      DeleteFileA(BesideName(target, found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

int TPendingFile::Open(const TSteps& steps, const std::string& target) {
  RemoveStaleFilesBeside(target);
  // DELETE for the mark and the rename, WRITE_DAC and WRITE_OWNER to take the target's access
  // rights and owner; others may read it, and the rename needs it shared for deleting.
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER;
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
  int error = ERROR_FILE_EXISTS;
  for (int attempt = 0;
       attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++attempt) {
    name_ = BesideName(target,
                       TemporaryName(BaseNameOf(target), GetCurrentProcessId(), RandomNumber()));
    HANDLE handle = INVALID_HANDLE_VALUE;
    error = steps.Open(name_, kAccess, CREATE_NEW, handle, kShare);
    if (error == 0) {
      handle_ = handle;
      if (int marked = SetDeleteOnClose(handle_, true)) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        DeleteFileA(name_.c_str());
        return marked;
      }
      return 0;
    }
  }
  return error;
}

int TPendingFile::Write(const TSteps& steps, const char* data, std::size_t size) {
  return steps.WriteAll(handle_, data, size);
}

int TPendingFile::CopyTo(const TSteps& steps, HANDLE to) const {
  if (int error = Rewind(handle_)) return error;
  std::vector<char> block(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle_, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return LastError();
    }
    if (got == 0) return 0;
    if (int error = steps.WriteAll(to, block.data(), got)) return error;
  }
}

int TPendingFile::ReplaceName(const TSteps& steps, const std::string& name) {
  if (int error = steps.Fault(FsCall::kRename)) return error;
  if (int error = SetDeleteOnClose(handle_, false)) return error;
  if (!MoveFileExA(name_.c_str(), name.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = LastError();
    unmarked_ = SetDeleteOnClose(handle_, true) != 0;
    return error;
  }
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  name_.clear();
  SyncFolder(FolderOf(name));
  return 0;
}

void TPendingFile::Drop() noexcept {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  if (unmarked_) DeleteFileA(name_.c_str());
  handle_ = INVALID_HANDLE_VALUE;
  unmarked_ = false;
  name_.clear();
}

}  // namespace vindrel::win
