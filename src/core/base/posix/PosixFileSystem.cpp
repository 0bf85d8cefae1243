// The file access of POSIX systems.
//
// - Share rule: a file being read holds a shared open-file-description lock (F_OFD_SETLK), a save
//   holds an exclusive one on a new file from its creation and on an existing target from its
//   commit. So readers share a file, and a writer keeps readers and other writers out (EAGAIN,
//   code 32). The locks are advisory: programs that take none are not kept out. A file system
//   without such locks is used unlocked.
// - Only regular files are read; a folder, FIFO or device is refused with EACCES (without
//   waiting on a FIFO).
// - Saves: see SaveRoads.h.
// - A file-size limit makes a write fail with EFBIG instead of ending the process (SIGXFSZ is
//   ignored from the first use of the file access on).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/base/Errors.h"
#include "core/base/FilePaths.h"
#include "core/base/FileSystem.h"
#include "core/base/NamePattern.h"
#include "core/base/posix/FolderMissing.h"
#include "core/base/posix/PosixSteps.h"
#include "core/base/posix/SaveRoads.h"

namespace vindrel {
namespace {

using posix::TSteps;

void IgnoreFileSizeSignalOnce() {
  static std::once_flag once;
  std::call_once(once, [] { signal(SIGXFSZ, SIG_IGN); });
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class TPosixReadableFile final : public IReadableFile {
 public:
  TPosixReadableFile(const TSteps& steps, int fd) : steps_(steps), fd_(fd) {}
  ~TPosixReadableFile() override { steps_.Close(fd_); }  // nothing read is lost by a failure here

  int Read(char* buffer, std::size_t size, std::size_t& done) override {
    return steps_.Read(fd_, buffer, size, done);
  }

 private:
  TSteps steps_;
  int fd_;
};

class TPosixFileSystem final : public IFileSystem {
 public:
  explicit TPosixFileSystem(IFaultPlan* plan) : steps_(plan) { IgnoreFileSizeSignalOnce(); }

  int OpenForReading(const std::string& name, std::unique_ptr<IReadableFile>& file) override {
    int fd = -1;
    if (int error = steps_.Open(name, O_RDONLY, 0, fd)) {
      // Not there: the file, or a folder of its name.
      return error == ENOENT && !IsFolder(FolderOf(name)) ? posix::kFolderMissing : error;
    }
    auto opened = std::make_unique<TPosixReadableFile>(steps_, fd);
    struct stat info {};
    if (int error = steps_.FileStat(fd, info)) return error;
    if (!S_ISREG(info.st_mode)) return EACCES;
    if (steps_.Lock(fd, false) == EAGAIN) return EAGAIN;
    file = std::move(opened);
    return 0;
  }

  int BeginSave(const std::string& name, std::unique_ptr<ISaveFile>& save,
                std::string& left_copy) override {
    return posix::BeginSaveOnItsRoad(steps_, name, save, left_copy);
  }

  bool IsExistingFile(const std::string& name) override {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    const std::string pattern = BaseNameOf(name);
    if (pattern.empty()) return false;
    std::string found = name;
    if (HasWildcards(pattern)) {
      // The folder part is taken literally; names that start with "." match like any other;
      // "." and ".." are no names in the folder.
      const std::string folder = FolderOf(name);
      std::vector<std::string> names;
      if (steps_.Fault(FsCall::kStat) != 0) return false;
      DIR* dir = opendir(folder.c_str());
      if (dir == nullptr) return false;
      for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
      }
      const int error = errno;
      closedir(dir);
      if (error != 0) return false;
      const std::string* first = FirstMatch(pattern, names);
      if (first == nullptr) return false;
      found = JoinPath(folder, *first);
    }
    struct stat info {};
    if (steps_.Stat(found, info) != 0) return false;  // a dangling link counts as nothing
    if (S_ISDIR(info.st_mode)) return false;          // anything else that is there is a file
    return HasPackableTime(info.st_mtime);
  }

 private:
  TSteps steps_;
};

}  // namespace

// The I/O message table's codes for errno values, in the Windows numbering:
//   ENOENT                          2  the file does not exist
//   kFolderMissing, ENOTDIR,        3  a folder in the name is missing, is no folder, or the
//   ENAMETOOLONG, ELOOP                name cannot be resolved
//   EMFILE, ENFILE                  4  too many open files
//   EACCES, EPERM, EROFS, EISDIR    5  access denied (a folder opened as a file included)
//   EAGAIN, ETXTBSY, EBUSY         32  sharing violation: another program holds the file
//   ENOSPC, EDQUOT                112  the disk is full
//   any other errno e      1000 + e    shown as "I/O error 1000+e", so that the system's own
//                                      number can be read off and no Windows code is mimicked
int IoCodeOf(int error) {
  switch (error) {
    case ENOENT:
      return io::kFileNotFound;
    case posix::kFolderMissing:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return io::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return io::kAccessDenied;
    case EAGAIN:
    case ETXTBSY:
    case EBUSY:
      return io::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return io::kSystemDiskFull;
    default:
      return 1000 + error;
  }
}

bool IsBrokenPipe(int io_code) {
  return io_code == IoCodeOf(EPIPE);
}

IFileSystem& SystemFileSystem() {
  static TPosixFileSystem fs(nullptr);
  return fs;
}

std::unique_ptr<IFileSystem> NewSystemFileSystem(IFaultPlan& plan) {
  return std::make_unique<TPosixFileSystem>(&plan);
}

}  // namespace vindrel
