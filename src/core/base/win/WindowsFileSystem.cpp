// The file access of Windows, on the ANSI calls. Failures are the system's own codes
// (GetLastError), which are already the numbering of the I/O message table.
//
// - Reading: CreateFileA(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL):
//   readers share a file, and a file that another program writes cannot be read (code 32). Only
//   disk files are read; a device or pipe is refused with code 5.
// - A save of a name not there yet: CreateFileA(GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW),
//   written directly and held while it is written; a failed save deletes it.
// - A save of an existing file: checked at once (a folder or a read-only file: 5), the new
//   content collected in a file beside it (in memory where the folder cannot be written). At
//   commit the target is opened for writing as the share rule says (held: 32); a device is
//   written as the stream it is; a disk file is replaced by ReplaceFileA, which keeps its ACL,
//   attributes, owner and streams, or, where that cannot be done, written in place: its old
//   content kept in memory, the new written over it, the end set and the file flushed, the old
//   content put back on a failure.
// - The existence test: FindFirstFileA with the name as pattern (its wildcards, its case rule),
//   the first entry it yields, a folder is false, and the entry's last-write time must convert
//   by FileTimeToLocalFileTime and FileTimeToDosDateTime (the years 1980 to 2107).
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/FilePaths.h"
#include "core/base/FileSystem.h"
#include "core/base/TemporaryNames.h"

namespace vindrel {
namespace {

constexpr DWORD kMaxChunk = 1u << 30;

int LastError() {
  return static_cast<int>(GetLastError());
}

// Asks the fault plan, if any, whether the next step of kind must fail.
class TPlan {
 public:
  explicit TPlan(IFaultPlan* plan) : plan_(plan) {}
  int Fault(FsCall kind) const { return plan_ != nullptr ? plan_->Next(kind) : 0; }

 private:
  IFaultPlan* plan_;
};

int Open(const TPlan& plan, const std::string& name, DWORD access, DWORD disposition,
         HANDLE& handle) {
  if (int error = plan.Fault(FsCall::kOpen)) return error;
  handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? LastError() : 0;
}

int WriteAll(const TPlan& plan, HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    if (int error = plan.Fault(FsCall::kWrite)) return error;
    DWORD wrote = 0;
    const DWORD want = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    if (!WriteFile(handle, data, want, &wrote, nullptr)) return LastError();
    if (wrote == 0) return ERROR_WRITE_FAULT;
    data += wrote;
    size -= wrote;
  }
  return 0;
}

int ReadSome(const TPlan& plan, HANDLE handle, char* buffer, std::size_t size, std::size_t& done) {
  if (int error = plan.Fault(FsCall::kRead)) return error;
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

int Sync(const TPlan& plan, HANDLE handle) {
  if (int error = plan.Fault(FsCall::kSync)) return error;
  return FlushFileBuffers(handle) ? 0 : LastError();
}

int Rewind(HANDLE handle) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) ? 0 : LastError();
}

// Names for the new content of a save: the process id and a counter, made unique by CREATE_NEW.
std::string UniqueSuffix(unsigned attempt) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                            GetTickCount() ^ (++counter * 2654435761ULL) ^ attempt;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    suffix += kChars[(seed >> 33) % (sizeof kChars - 1)];
  }
  return suffix;
}

// Whether a process of that id runs (a process not there cannot be opened).
bool IsRunning(DWORD process_id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Removes the files beside targets in folder that processes no longer running left behind.
void RemoveStaleFilesBeside(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(JoinPath(folder, ".*.vindrel-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const unsigned long owner = TemporaryNameOwner(found.cFileName);
    if (owner != 0 && owner != GetCurrentProcessId() && !IsRunning(owner)) {
      DeleteFileA(JoinPath(folder, found.cFileName).c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

class TWindowsReadableFile final : public IReadableFile {
 public:
  TWindowsReadableFile(const TPlan& plan, HANDLE handle) : plan_(plan), handle_(handle) {}
  ~TWindowsReadableFile() override {
    plan_.Fault(FsCall::kClose);
    CloseHandle(handle_);
  }
  int Read(char* buffer, std::size_t size, std::size_t& done) override {
    return ReadSome(plan_, handle_, buffer, size, done);
  }

 private:
  TPlan plan_;
  HANDLE handle_;
};

class TWindowsSave final : public ISaveFile {
 public:
  TWindowsSave(const TPlan& plan, std::string name) : plan_(plan), name_(std::move(name)) {}
  ~TWindowsSave() override { Abandon(); }

  int Begin();
  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  enum class Road { kNewFile, kBeside, kInMemory, kDone };

  int CommitExisting();
  int CommitInPlace(HANDLE target);
  int WriteContent(HANDLE handle);

  TPlan plan_;
  std::string name_;
  Road road_ = Road::kDone;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // the new file, or the file beside the target
  std::string beside_;                  // the file beside the target
  std::string content_;                 // the new content, where it has no file beside
  bool device_ = false;                 // the name is a device's, opened as a new file
};

int TWindowsSave::Begin() {
  HANDLE handle = INVALID_HANDLE_VALUE;
  const int error = Open(plan_, name_, GENERIC_WRITE, CREATE_NEW, handle);
  if (error == 0) {
    file_ = handle;
    road_ = Road::kNewFile;
    device_ = GetFileType(handle) != FILE_TYPE_DISK;  // a device name such as NUL or CON
    return 0;
  }
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;

  if (int fault = plan_.Fault(FsCall::kStat)) return fault;
  const DWORD attributes = GetFileAttributesA(name_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  road_ = Road::kInMemory;
  RemoveStaleFilesBeside(FolderOf(name_));
  const std::string prefix =
      JoinPath(FolderOf(name_), TemporaryNamePrefix(BaseNameOf(name_), GetCurrentProcessId()));
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + UniqueSuffix(attempt);
    const int made = Open(plan_, candidate, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle);
    if (made == 0) {
      file_ = handle;
      beside_ = candidate;
      road_ = Road::kBeside;
      break;
    }
    if (made != ERROR_FILE_EXISTS && made != ERROR_ALREADY_EXISTS) break;  // kept in memory
  }
  return 0;
}

int TWindowsSave::Write(const char* data, std::size_t size) {
  switch (road_) {
    case Road::kNewFile:
    case Road::kBeside:
      return WriteAll(plan_, file_, data, size);
    case Road::kInMemory:
      content_.append(data, size);
      return 0;
    case Road::kDone:
      break;
  }
  return ERROR_INVALID_HANDLE;
}

int TWindowsSave::Commit() {
  int error = ERROR_INVALID_HANDLE;
  if (road_ == Road::kNewFile) {
    error = device_ ? 0 : Sync(plan_, file_);
    if (error == 0) {
      const int fault = plan_.Fault(FsCall::kClose);
      const BOOL closed = CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      error = fault != 0 ? fault : closed ? 0 : LastError();
    }
  } else if (road_ != Road::kDone) {
    error = CommitExisting();
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  road_ = Road::kDone;
  Abandon();  // lets the file beside go, if it is still there
  return 0;
}

int TWindowsSave::CommitExisting() {
  HANDLE target = INVALID_HANDLE_VALUE;
  if (int error = Open(plan_, name_, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, target)) {
    if (error != ERROR_ACCESS_DENIED) return error;
    if (int write_only = Open(plan_, name_, GENERIC_WRITE, OPEN_EXISTING, target)) {
      return write_only;
    }
  }
  if (GetFileType(target) != FILE_TYPE_DISK || road_ == Road::kInMemory) {
    return CommitInPlace(target);
  }
  if (int error = Sync(plan_, file_)) {
    CloseHandle(target);
    return error;
  }
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  CloseHandle(target);  // the replacement needs the file let go
  // ReplaceFileA carries the attributes over; where it is stood in for (wine), so do we.
  const DWORD attributes = GetFileAttributesA(name_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesA(beside_.c_str(),
                       attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  if (int error = plan_.Fault(FsCall::kRename)) return error;
  if (ReplaceFileA(name_.c_str(), beside_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    beside_.clear();
    return 0;
  }
  const int error = LastError();
  // Not replaceable (the folder cannot be written, another program shares the file for writing
  // but not for deleting): the same content, in place, if the share rule lets it.
  HANDLE source = CreateFileA(beside_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return error;
  file_ = source;
  if (int open_error = Open(plan_, name_, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, target)) {
    return open_error;
  }
  return CommitInPlace(target);
}

int TWindowsSave::WriteContent(HANDLE handle) {
  if (road_ == Road::kInMemory) return WriteAll(plan_, handle, content_.data(), content_.size());
  if (int error = Rewind(file_)) return error;
  std::string block(1 << 20, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file_, block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return LastError();
    }
    if (got == 0) return 0;
    if (int error = WriteAll(plan_, handle, block.data(), got)) return error;
  }
}

int TWindowsSave::CommitInPlace(HANDLE target) {
  if (GetFileType(target) != FILE_TYPE_DISK) {
    const int error = WriteContent(target);
    CloseHandle(target);
    return error;
  }
  // The old content, kept until the new one is complete.
  std::string old;
  int error = 0;
  for (std::string block(1 << 20, '\0');;) {
    std::size_t got = 0;
    error = ReadSome(plan_, target, block.data(), block.size(), got);
    if (error != 0 || got == 0) break;
    old.append(block.data(), got);
  }
  if (error == ERROR_ACCESS_DENIED) error = 0;  // a file that may be written, not read
  if (error == 0) error = Rewind(target);
  if (error != 0) {
    CloseHandle(target);
    return error;
  }
  error = WriteContent(target);
  if (error == 0) error = SetEndOfFile(target) ? 0 : LastError();
  if (error == 0) error = Sync(plan_, target);
  if (error != 0) {
    const TPlan quiet(nullptr);
    if (Rewind(target) == 0 && WriteAll(quiet, target, old.data(), old.size()) == 0) {
      SetEndOfFile(target);
      FlushFileBuffers(target);
    }
  }
  CloseHandle(target);
  return error;
}

void TWindowsSave::Abandon() noexcept {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  if (road_ == Road::kNewFile && !device_) DeleteFileA(name_.c_str());
  if (!beside_.empty()) DeleteFileA(beside_.c_str());
  beside_.clear();
  std::string().swap(content_);
  road_ = Road::kDone;
}

bool ExistsOnWindows(const TPlan& plan, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (plan.Fault(FsCall::kStat) != 0) return false;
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
  explicit TWindowsFileSystem(IFaultPlan* plan) : plan_(plan) {}

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (int error = Open(plan_, name, GENERIC_READ, OPEN_EXISTING, handle)) return error;
    auto opened = std::make_unique<TWindowsReadableFile>(plan_, handle);
    if (int error = plan_.Fault(FsCall::kStat)) return error;
    if (GetFileType(handle) != FILE_TYPE_DISK) return ERROR_ACCESS_DENIED;
    file = std::move(opened);
    return 0;
  }

  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save) override {
    auto begun = std::make_unique<TWindowsSave>(plan_, name);
    if (int error = begun->Begin()) return error;
    save = std::move(begun);
    return 0;
  }

  bool IsExistingFile(const std::string& name) override { return ExistsOnWindows(plan_, name); }

 private:
  TPlan plan_;
};

}  // namespace

int IoCodeOf(int error) {
  return error;  // the system's codes are the table's
}

IFileSystem& SystemFileSystem() {
  static TWindowsFileSystem fs(nullptr);
  return fs;
}

std::unique_ptr<IFileSystem> NewSystemFileSystem(IFaultPlan& plan) {
  return std::make_unique<TWindowsFileSystem>(&plan);
}

}  // namespace vindrel
