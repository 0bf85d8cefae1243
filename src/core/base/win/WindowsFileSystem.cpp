#include "core/base/win/WindowsFileSystem.h"

#include <windows.h>

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "core/base/FileSystem.h"

namespace vindrel {
namespace {

int LastError() {
  return kSystemError + static_cast<int>(GetLastError());
}

// A name that is not there, or whose folder is not there: the errno value that TLineFile reads
// as "not there" (it tells the two apart by looking at the folder).
bool IsNotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// 100-nanosecond ticks since 1601 to seconds since 1970.
time_t UnixTime(const FILETIME& time) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr ULONGLONG kTicksTo1970 = 116444736000000000ULL;
  constexpr LONGLONG kTicksPerSecond = 10000000;
  return static_cast<time_t>((static_cast<LONGLONG>(ticks) - static_cast<LONGLONG>(kTicksTo1970)) /
                             kTicksPerSecond);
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

class WindowsFs final : public IFileSystem {
 public:
  int OpenForReading(const std::string& path, int& fd) override {
    return Open(path, GENERIC_READ, OPEN_EXISTING, false, fd);
  }

  int OpenForWriting(const std::string& path, int& fd) override {
    return Open(path, GENERIC_WRITE, OPEN_EXISTING, true, fd);
  }

  int CreateUnique(const std::string& folder, const std::string& prefix, unsigned,
                   std::string& path, int& fd) override {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = folder + "\\" + prefix + UniqueSuffix(attempt);
      const int error = Open(candidate, GENERIC_WRITE, CREATE_NEW, false, fd);
      if (error == 0) {
        path = std::move(candidate);
        return 0;
      }
      if (error != kSystemError + ERROR_FILE_EXISTS &&
          error != kSystemError + ERROR_ALREADY_EXISTS) {
        return error;
      }
    }
    return kSystemError + ERROR_FILE_EXISTS;
  }

  int Read(int fd, char* buffer, std::size_t size, std::size_t& done) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return kSystemError + ERROR_INVALID_HANDLE;
    DWORD got = 0;
    const DWORD want = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    if (!ReadFile(handle, buffer, want, &got, nullptr)) {
      if (GetLastError() != ERROR_HANDLE_EOF) return LastError();
      got = 0;
    }
    done = got;
    return 0;
  }

  int Write(int fd, const char* data, std::size_t size, std::size_t& done) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return kSystemError + ERROR_INVALID_HANDLE;
    DWORD wrote = 0;
    const DWORD want = size > kMaxChunk ? kMaxChunk : static_cast<DWORD>(size);
    if (!WriteFile(handle, data, want, &wrote, nullptr)) return LastError();
    done = wrote;
    return 0;
  }

  int Sync(int fd) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return kSystemError + ERROR_INVALID_HANDLE;
    return FlushFileBuffers(handle) ? 0 : LastError();
  }

  int SyncFolder(const std::string&) override { return 0; }  // MOVEFILE_WRITE_THROUGH did it

  int Rename(const std::string& from, const std::string& to) override {
    ReleaseHandlesOn(to);
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }

  int Close(int fd) override {
    Entry entry;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      const auto found = open_.find(fd);
      if (found == open_.end()) return kSystemError + ERROR_INVALID_HANDLE;
      entry = found->second;
      open_.erase(found);
    }
    if (entry.handle == INVALID_HANDLE_VALUE) return 0;  // let go before a replacement
    return CloseHandle(entry.handle) ? 0 : LastError();
  }

  int Lock(int, bool) override { return 0; }

  int Stat(const std::string& path, struct stat& info) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
      const DWORD error = GetLastError();
      return IsNotThere(error) ? ENOENT : kSystemError + static_cast<int>(error);
    }
    info = {};
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.st_mode = static_cast<decltype(info.st_mode)>((folder ? S_IFDIR : S_IFREG) |
                                                       (read_only ? 0444 : 0666));
    info.st_size = static_cast<decltype(info.st_size)>(
        (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    info.st_mtime = UnixTime(data.ftLastWriteTime);
    return 0;
  }

  int LinkStat(const std::string& path, struct stat& info) override { return Stat(path, info); }

  int FileStat(int fd, struct stat& info) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return kSystemError + ERROR_INVALID_HANDLE;
    info = {};
    switch (GetFileType(handle)) {
      case FILE_TYPE_DISK:
        info.st_mode = S_IFREG | 0666;
        break;
      case FILE_TYPE_CHAR:
        info.st_mode = S_IFCHR | 0666;
        break;
      case FILE_TYPE_PIPE:
        info.st_mode = S_IFIFO | 0666;
        break;
      default:
        if (GetLastError() != NO_ERROR) return LastError();
        break;
    }
    return 0;
  }

  int ReadLink(const std::string&, std::string&) override {
    return kSystemError + ERROR_NOT_SUPPORTED;
  }

  int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) {  // a folder without even "." (a drive's root)
        names.clear();
        return 0;
      }
      return IsNotThere(error) ? ENOENT : kSystemError + static_cast<int>(error);
    }
    std::vector<std::string> found;
    do {
      const std::string name = data.cFileName;
      if (name != "." && name != "..") found.push_back(name);
    } while (FindNextFileA(search, &data));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return kSystemError + static_cast<int>(error);
    names = std::move(found);
    return 0;
  }

  int Remove(const std::string& path) override {
    return DeleteFileA(path.c_str()) ? 0 : LastError();
  }

  int SetMode(int, unsigned) override { return 0; }  // no permission bits on Windows

 private:
  static constexpr DWORD kMaxChunk = 1u << 30;

  struct Entry {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    bool replace_check = false;  // opened by OpenForWriting: let go before a replacement
  };

  int Open(const std::string& path, DWORD access, DWORD disposition, bool replace_check, int& fd) {
    const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    std::lock_guard<std::mutex> guard(mutex_);
    fd = next_fd_++;
    open_[fd] = Entry{handle, path, replace_check};
    return 0;
  }

  HANDLE HandleOf(int fd) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = open_.find(fd);
    return found == open_.end() ? INVALID_HANDLE_VALUE : found->second.handle;
  }

  void ReleaseHandlesOn(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [fd, entry] : open_) {
      if (entry.replace_check && entry.path == path && entry.handle != INVALID_HANDLE_VALUE) {
        CloseHandle(entry.handle);
        entry.handle = INVALID_HANDLE_VALUE;
      }
    }
  }

  std::mutex mutex_;
  std::map<int, Entry> open_;
  int next_fd_ = 3;
};

}  // namespace

IFileSystem& WindowsFileSystem() {
  static WindowsFs fs;
  return fs;
}

bool IsExistingFileOnWindows(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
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

}  // namespace vindrel
