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

// Removes the temporary files beside target whose makers have gone (the
// system removes them with their process; one outlives it only where the system cannot mark it,
// or when the process was killed between taking the mark off and the rename).
void RemoveStaleFilesBeside(const std::string& target) {
  WIN32_FIND_DATAA found{};
  const std::string pattern = BesideName(target, ".*.vindrel-*");
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const unsigned long owner = TemporaryNameOwner(found.cFileName);
    const std::string path = BesideName(target, found.cFileName);
    if (owner != 0 && !ItsMakerRuns(path, owner)) DeleteFileA(path.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The rename of a file to name, replacing a file of that name if replace: a FILE_RENAME_INFO with
// the system's own form of name's full path ("\??\C:\a\b", "\??\UNC\host\share\b").
int RenameInfoFor(const std::string& name, bool replace, std::vector<char>& info) {
  char full[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full)
    return length == 0 ? LastError() : ERROR_FILENAME_EXCED_RANGE;
  std::string path(full, length);
  if (path.rfind("\\\\?\\", 0) == 0) {
    path.erase(0, 4);
  }
  path = path.rfind("\\\\", 0) == 0 ? "\\??\\UNC\\" + path.substr(2) : "\\??\\" + path;
  const int wide =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (wide == 0) return LastError();
  info.assign(sizeof(FILE_RENAME_INFO) + static_cast<std::size_t>(wide) * sizeof(WCHAR), 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(wide) * sizeof(WCHAR);
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), rename->FileName,
                      wide);
  return 0;
}

}  // namespace

int TPendingFile::Open(const TSteps& steps, const std::string& final_name) {
  RemoveStaleFilesBeside(final_name);
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  int error = WithFreeTemporaryName(
      BaseNameOf(final_name), GetCurrentProcessId(), RandomNumber, ERROR_FILE_EXISTS,
      [&](const std::string& free) {
        name_ = BesideName(final_name, free);
        const int open_error = steps.Open(name_, DELETE, CREATE_NEW, marker_, kShareAll,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
        return open_error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : open_error;
      });
  if (error != 0) {
    marker_ = INVALID_HANDLE_VALUE;
    name_.clear();
    return error;
  }
  // Others may read it; the rename needs it shared for deleting. WRITE_DAC and WRITE_OWNER let it
  // take a target's access rights and owner.
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
  error = steps.Open(name_, kAccess | WRITE_DAC | WRITE_OWNER, OPEN_EXISTING, handle_, kShare);
  if (error == ERROR_ACCESS_DENIED) {
    error = steps.Open(name_, kAccess, OPEN_EXISTING, handle_, kShare);
  }
  if (error != 0) {
    handle_ = INVALID_HANDLE_VALUE;
    Drop();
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

int TPendingFile::GiveName(const TSteps& steps, const std::string& name, bool replace) {
  std::vector<char> rename;
  if (int error = RenameInfoFor(name, replace, rename)) return error;
  if (int error = steps.Fault(FsCall::kRename)) return error;
  // Closing the marking handle marks the file for deletion; the other handle takes that back
  // right before the rename, which is one call on that handle.
  if (marker_ != INVALID_HANDLE_VALUE) CloseHandle(marker_);
  marker_ = INVALID_HANDLE_VALUE;
  if (int error = SetDeleteOnClose(handle_, false)) return error;
  if (!SetFileInformationByHandle(handle_, FileRenameInfo, rename.data(),
                                  static_cast<DWORD>(rename.size()))) {
    const int error = LastError();
    SetDeleteOnClose(handle_, true);
    return error;
  }
  FlushFileBuffers(handle_);  // the rename, with the file's own record, on the disk
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  name_.clear();
  SyncFolder(FolderOf(name));
  return 0;
}

void TPendingFile::Drop() noexcept {
  if (marker_ != INVALID_HANDLE_VALUE) CloseHandle(marker_);
  if (handle_ != INVALID_HANDLE_VALUE) {
    SetDeleteOnClose(handle_, true);  // also after a failed rename took the mark off
    CloseHandle(handle_);
  }
  marker_ = handle_ = INVALID_HANDLE_VALUE;
  name_.clear();
}

}  // namespace vindrel::win
