// The file access of Windows, on the ANSI calls. Failures are the system's own codes
// (GetLastError), which are already the numbering of the I/O message table.
//
// - Reading: CreateFileA(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL):
//   readers share a file, and a file that another program writes cannot be read (code 32). Only
//   disk files are read; a device or pipe is refused with code 5.
// - Saving: one class per road, chosen by SaveRoads.h (a new name, a device, a file replaced in
//   one step, a file rewritten in place with a recovery copy of its old content).
// - The existence test: FindFirstFileA with the name as pattern (its wildcards, its case rule),
//   the first entry it yields, a folder is false, and the entry's last-write time must convert
//   by FileTimeToLocalFileTime and FileTimeToDosDateTime (the years 1980 to 2107).
#include <windows.h>

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/SaveRoads.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel {
namespace {

using win::TSteps;

class TWindowsReadableFile final : public IReadableFile {
 public:
  TWindowsReadableFile(const TSteps& steps, HANDLE handle) : steps_(steps), handle_(handle) {}
  ~TWindowsReadableFile() override {
    steps_.Fault(FsCall::kClose);
    CloseHandle(handle_);
  }
  int Read(char* buffer, std::size_t size, std::size_t& done) override {
    return steps_.Read(handle_, buffer, size, done);
  }

 private:
  TSteps steps_;
  HANDLE handle_;
};

bool ExistsOnWindows(const TSteps& steps, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (steps.Fault(FsCall::kStat) != 0) return false;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  FILETIME local{};
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time)) {
    return false;
  }
  // Windows refuses the years after 2107 in FileTimeToDosDateTime; wine wraps them into the
  // seven bits of the year instead. The packed date must hold the year the file carries.
  SYSTEMTIME written{};
  return FileTimeToSystemTime(&local, &written) && written.wYear <= 2107;
}

class TWindowsFileSystem final : public IFileSystem {
 public:
  explicit TWindowsFileSystem(IFaultPlan* plan) : steps_(plan) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (int error = steps_.Open(name, GENERIC_READ, OPEN_EXISTING, handle)) return error;
    auto opened = std::make_unique<TWindowsReadableFile>(steps_, handle);
    if (int error = steps_.Fault(FsCall::kStat)) return error;
    if (GetFileType(handle) != FILE_TYPE_DISK) return ERROR_ACCESS_DENIED;
    file = std::move(opened);
    return 0;
  }

  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save,
                std::string& left_copy) override {
    return win::BeginSaveOnItsRoad(steps_, name, save, left_copy);
  }

  bool IsExistingFile(const std::string& name) override { return ExistsOnWindows(steps_, name); }

 private:
  TSteps steps_;
};

}  // namespace

int IoCodeOf(int error) {
  return error;  // the system's codes are the table's
}

bool IsBrokenPipe(int io_code) {
  return io_code == ERROR_NO_DATA || io_code == ERROR_BROKEN_PIPE;
}

IFileSystem& SystemFileSystem() {
  static TWindowsFileSystem fs(nullptr);
  return fs;
}

std::unique_ptr<IFileSystem> NewSystemFileSystem(IFaultPlan& plan) {
  return std::make_unique<TWindowsFileSystem>(&plan);
}

}  // namespace vindrel
