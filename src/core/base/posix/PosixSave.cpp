#include "core/base/posix/PosixSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/posix/PosixTemporaryFiles.h"

namespace vindrel::posix {
namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

// The descriptor that a name such as /dev/stdout or /proc/self/fd/3 stands for, or -1.
int DescriptorNamed(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0 || name.size() == length) continue;
    const std::string digits = name.substr(length);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
      return -1;
    }
    return std::atoi(digits.c_str());
  }
  return -1;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system that offers no unnamed files answers one of these.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The owner, group, mode and extended attributes of from, given to to (both open). Fails when
// any of them cannot be carried over exactly.
int CarryMetadata(const TSteps& steps, int from, int to, const struct stat& info) {
  if (int error = steps.Fault(FsCall::kMode)) return error;
  struct stat mine {};
  if (fstat(to, &mine) == -1) return errno;
  if ((mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) &&
      fchown(to, info.st_uid, info.st_gid) == -1) {
    return errno;
  }
  if (fchmod(to, info.st_mode & 07777) == -1) return errno;

  ssize_t listed = flistxattr(from, nullptr, 0);
  if (listed == -1 && errno != ENOTSUP) return errno;
  if (listed > 0) {
    std::vector<char> names(static_cast<std::size_t>(listed));
    listed = flistxattr(from, names.data(), names.size());
    if (listed == -1) return errno;
    std::vector<char> value;
    for (const char* attribute = names.data(); attribute < names.data() + listed;
         attribute += std::strlen(attribute) + 1) {
      const ssize_t size = fgetxattr(from, attribute, nullptr, 0);
      if (size == -1) return errno;
      value.resize(static_cast<std::size_t>(size) + 1);
      const ssize_t got = fgetxattr(from, attribute, value.data(), value.size());
      if (got == -1) return errno;
      if (fsetxattr(to, attribute, value.data(), static_cast<std::size_t>(got), 0) == -1) {
        return errno;
      }
    }
  }
  // What the system quietly dropped (a set-group-ID bit outside one's groups) counts too.
  if (fstat(to, &mine) == -1) return errno;
  if (mine.st_uid != info.st_uid || mine.st_gid != info.st_gid ||
      (mine.st_mode & 07777) != (info.st_mode & 07777)) {
    return EPERM;
  }
  return 0;
}

class TPosixSave final : public ISaveFile {
 public:
  TPosixSave(const TSteps& steps, std::string name) : steps_(steps), name_(std::move(name)) {}
  ~TPosixSave() override { Abandon(); }

  int Begin();
  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  enum class Road { kNewFile, kDescriptor, kStream, kRename, kInPlace, kDone };

  int BeginOnExisting();
  int BeginRename();
  void StartSpool() { spool_ = std::make_unique<TSpool>(); }
  int SwitchToInPlace();
  int CommitNewFile();
  int CommitDescriptor();
  int CommitStream();
  int CommitRename();
  // Opens the target as ">" does (no truncation), readable too where the user may read it.
  int OpenTarget(int& fd, bool& readable) const;
  int CommitInPlace(int fd, bool readable);
  int WriteContentAt(int fd, bool at_offsets) const;
  int ReadContent(off_t offset, char* buffer, std::size_t size) const;
  off_t ContentSize() const { return spool_ ? spool_->Size() : temp_size_; }
  void DropTemporary() noexcept;

  TSteps steps_;
  std::string name_;
  Road road_ = Road::kDone;
  int fd_ = -1;                    // the new file, or the unnamed / named temporary file beside it
  std::string temp_name_;          // the temporary file's name while it has one
  off_t temp_size_ = 0;            // bytes written to fd_ (the new file or the temporary one)
  struct stat created_ {};         // the new file this save created
  int descriptor_ = -1;            // the descriptor the name stands for
  struct stat target_ {};          // the target as Begin found it (lstat)
  bool create_at_commit_ = false;  // a link to a file not there yet
  std::unique_ptr<TSpool> spool_;
};

int TPosixSave::Begin() {
  descriptor_ = DescriptorNamed(name_);
  if (descriptor_ >= 0) {
    const int flags = fcntl(descriptor_, F_GETFL);
    if (flags == -1) return errno;
    if ((flags & O_ACCMODE) == O_RDONLY) return EACCES;
    road_ = Road::kDescriptor;
    StartSpool();
    return 0;
  }
  int fd = -1;
  const int error = steps_.Open(name_, O_WRONLY | O_CREAT | O_EXCL, 0666, fd);
  if (error == EEXIST) return BeginOnExisting();
  if (error == ENOENT) return ENOTDIR;  // a folder of the name is not there
  if (error == EISDIR) {
    // "name/": a folder's name, or a file's that is taken for one.
    struct stat info {};
    if (lstat(name_.c_str(), &info) == -1) return errno == ENOENT ? ENOTDIR : errno;
  }
  if (error != 0) return error;

  fd_ = fd;
  road_ = Road::kNewFile;
  TTemporaryNames::Register(name_);
  if (int stat_error = steps_.FileStat(fd_, created_)) {
    fstat(fd_, &created_);
    Abandon();
    return stat_error;
  }
  if (steps_.Lock(fd_, true) == EAGAIN) {  // another program took it the moment it was made
    Abandon();
    return EAGAIN;
  }
  return 0;
}

int TPosixSave::BeginOnExisting() {
  if (int error = steps_.LinkStat(name_, target_)) return error;
  struct stat info {};
  if (int error = steps_.Stat(name_, info)) {
    if (error != ENOENT || !S_ISLNK(target_.st_mode)) return error;
    create_at_commit_ = true;  // the link names a file not there yet
    road_ = Road::kInPlace;
    StartSpool();
    return 0;
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A file that nobody may write is read-only, also for root, whom the system would let.
  if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0) return EACCES;
  if (int error = steps_.Fault(FsCall::kStat)) return error;
  if (faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) == -1) return errno;

  StartSpool();
  if (!S_ISREG(info.st_mode)) {
    road_ = Road::kStream;
    return 0;
  }
  road_ = Road::kInPlace;
  const std::string folder = FolderOf(name_);
  struct stat folder_info {};
  const bool renameable = S_ISREG(target_.st_mode) && target_.st_nlink == 1 &&
                          (geteuid() == 0 || target_.st_uid == geteuid()) &&
                          stat(folder.c_str(), &folder_info) == 0 &&
                          faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
                          !((folder_info.st_mode & S_ISVTX) != 0 && target_.st_uid != geteuid());
  if (renameable) BeginRename();
  return 0;
}

int TPosixSave::BeginRename() {
  const std::string folder = FolderOf(name_);
  RemoveStaleTemporaryFiles(folder);
  int fd = -1;
  int error = ENOTSUP;
  if (!NamedTemporaryFilesOnly()) error = steps_.OpenUnnamed(folder, fd);
  if (error != 0 && (NamedTemporaryFilesOnly() || NoUnnamedFiles(error))) {
    error = CreateNamedTemporary(steps_, folder, BaseNameOf(name_), temp_name_, fd);
  }
  if (error != 0) return 0;  // no file beside it: the save goes in place
  fd_ = fd;
  temp_size_ = 0;
  spool_.reset();
  road_ = Road::kRename;
  return 0;
}

int TPosixSave::SwitchToInPlace() {
  auto spool = std::make_unique<TSpool>();
  if (int error = spool->Take(steps_, fd_, temp_size_)) return error;
  DropTemporary();
  spool_ = std::move(spool);
  road_ = Road::kInPlace;
  return 0;
}

int TPosixSave::Write(const char* data, std::size_t size) {
  switch (road_) {
    // Both write a file of their own, which Commit syncs: the disk may take each block as soon
    // as it is written, and the sync has only the last ones to wait for.
    case Road::kNewFile: {
      const int error = steps_.WriteAll(fd_, data, size);
      if (error == 0) {
        steps_.StartWriteBack(fd_, temp_size_, size);
        temp_size_ += static_cast<off_t>(size);
      }
      return error;
    }
    case Road::kRename: {
      const int error = steps_.WriteAll(fd_, data, size, temp_size_);
      if (error == 0) {
        steps_.StartWriteBack(fd_, temp_size_, size);
        temp_size_ += static_cast<off_t>(size);
        return 0;
      }
      if (!IsOutOfRoom(error)) return error;
      // No room beside the target: in place needs only what the new content adds.
      if (int switch_error = SwitchToInPlace()) return switch_error;
      return spool_->Write(data, size);
    }
    case Road::kDescriptor:
    case Road::kStream:
    case Road::kInPlace:
      return spool_->Write(data, size);
    case Road::kDone:
      break;
  }
  return EBADF;
}

int TPosixSave::Commit() {
  int error = EBADF;
  switch (road_) {
    case Road::kNewFile:
      error = CommitNewFile();
      break;
    case Road::kDescriptor:
      error = CommitDescriptor();
      break;
    case Road::kStream:
      error = CommitStream();
      break;
    case Road::kRename:
      error = CommitRename();
      break;
    case Road::kInPlace: {
      int fd = -1;
      bool readable = false;
      error = OpenTarget(fd, readable);
      if (error == 0) error = CommitInPlace(fd, readable);
      break;
    }
    case Road::kDone:
      break;
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  DropTemporary();
  spool_.reset();
  road_ = Road::kDone;
  return 0;
}

int TPosixSave::CommitNewFile() {
  if (int error = steps_.Sync(fd_)) return error;
  const int fd = fd_;
  fd_ = -1;
  if (int error = steps_.Close(fd)) return error;  // Abandon removes the file
  TTemporaryNames::Unregister(name_);
  steps_.SyncFolder(FolderOf(name_));
  return 0;
}

int TPosixSave::CommitDescriptor() {
  const int fd = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (fd == -1) return errno;
  int error = WriteContentAt(fd, false);
  const int close_error = steps_.Close(fd);
  return error != 0 ? error : close_error;
}

int TPosixSave::CommitStream() {
  int fd = -1;
  if (int error = steps_.Open(name_, O_WRONLY, 0, fd)) return error;
  const int error = WriteContentAt(fd, false);
  const int close_error = steps_.Close(fd);
  return error != 0 ? error : close_error;
}

int TPosixSave::OpenTarget(int& fd, bool& readable) const {
  const int create = create_at_commit_ ? O_CREAT : 0;
  readable = true;
  int error = steps_.Open(name_, O_RDWR | create, 0666, fd);
  if (error == EACCES) {
    readable = false;
    error = steps_.Open(name_, O_WRONLY | create, 0666, fd);
  }
  return error;
}

int TPosixSave::CommitRename() {
  int error = steps_.Sync(fd_);
  if (error != 0 && !IsOutOfRoom(error)) return error;
  int target = -1;
  bool readable = false;
  if (int open_error = OpenTarget(target, readable)) return open_error;
  if (error != 0) return CommitInPlace(target, readable);

  struct stat now {
  }, link{};
  if (int stat_error = steps_.FileStat(target, now)) {
    close(target);
    return stat_error;
  }
  const bool same = S_ISREG(now.st_mode) && now.st_nlink == 1 &&
                    steps_.LinkStat(name_, link) == 0 && !S_ISLNK(link.st_mode) &&
                    SameFile(now, link) && SameFile(now, target_);
  if (same && steps_.Lock(target, true) == EAGAIN) {
    close(target);
    return EAGAIN;
  }
  if (!same || CarryMetadata(steps_, target, fd_, now) != 0) {
    return CommitInPlace(target, readable);
  }
  error = steps_.Sync(fd_);
  if (error != 0 && !IsOutOfRoom(error)) {
    close(target);
    return error;
  }
  if (error == 0 && temp_name_.empty()) {
    // The unnamed file gets a free name beside the target (registered from before the link
    // until after the rename), then the target's name. Where it cannot be linked (no /proc, a
    // file system that refuses), the same content goes in place.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int named_fd = -1;
    std::string named;
    error =
        CreateNamedTemporary(TSteps(nullptr), FolderOf(name_), BaseNameOf(name_), named, named_fd);
    if (error == 0) {
      close(named_fd);
      unlink(named.c_str());
      error = steps_.Fault(FsCall::kRename);
      if (error == 0 &&
          linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == -1) {
        error = errno;
      }
      if (error == 0) {
        temp_name_ = named;
      } else {
        TTemporaryNames::Unregister(named);
      }
    }
    if (error != 0 && !IsOutOfRoom(error)) return CommitInPlace(target, readable);
  }
  if (error == 0) {
    error = steps_.Fault(FsCall::kRename);
    if (error == 0 && rename(temp_name_.c_str(), name_.c_str()) == -1) error = errno;
  }
  if (error != 0) {
    if (!temp_name_.empty()) {
      unlink(temp_name_.c_str());
      TTemporaryNames::Unregister(temp_name_);
      temp_name_.clear();
    }
    if (IsOutOfRoom(error)) return CommitInPlace(target, readable);
    close(target);
    return error;
  }
  TTemporaryNames::Unregister(temp_name_);
  temp_name_.clear();
  steps_.SyncFolder(FolderOf(name_));
  close(target);
  return 0;
}

int TPosixSave::CommitInPlace(int fd, bool readable) {
  struct stat info {};
  int error = steps_.FileStat(fd, info);
  if (error == 0 && steps_.Lock(fd, true) == EAGAIN) error = EAGAIN;
  if (error == 0 && !S_ISREG(info.st_mode)) error = WriteContentAt(fd, false);
  if (error != 0 || !S_ISREG(info.st_mode)) {
    const int close_error = steps_.Close(fd);
    return error != 0 ? error : close_error;
  }

  const off_t old_size = info.st_size;
  const off_t new_size = ContentSize();
  const TSteps quiet(nullptr);  // putting things back is never made to fail
  // Room first: no byte changes before the new length is sure to fit.
  error = steps_.Allocate(fd, new_size);
  if (error == EOPNOTSUPP || error == ENOSYS || error == ENODEV) error = 0;
  TSpool backup;
  if (error == 0 && readable) error = backup.Take(steps_, fd, old_size);
  if (error != 0) {
    quiet.Truncate(fd, old_size);  // lets reserved room go; no byte has changed
    close(fd);
    return error;
  }
  error = WriteContentAt(fd, true);
  if (error == 0) error = steps_.Truncate(fd, new_size);
  if (error == 0) error = steps_.Sync(fd);
  if (error != 0) {
    // The old content goes back; reserved room beyond it is let go with the length.
    std::string block;
    for (off_t offset = 0; readable && offset < old_size;) {
      const std::size_t take =
          static_cast<std::size_t>(std::min<off_t>(old_size - offset, kCopyBlock));
      block.resize(take);
      if (backup.ReadAt(offset, block.data(), take) != 0 ||
          quiet.WriteAll(fd, block.data(), take, offset) != 0) {
        break;
      }
      offset += static_cast<off_t>(take);
    }
    quiet.Truncate(fd, old_size);
    quiet.Sync(fd);
    close(fd);
    return error;
  }
  close(fd);  // the new content is on the disk
  return 0;
}

int TPosixSave::ReadContent(off_t offset, char* buffer, std::size_t size) const {
  if (spool_) return spool_->ReadAt(offset, buffer, size);
  while (size > 0) {
    std::size_t got = 0;
    if (int error = TSteps(nullptr).ReadAt(fd_, buffer, size, offset, got)) return error;
    if (got == 0) return EIO;
    buffer += got;
    size -= got;
    offset += static_cast<off_t>(got);
  }
  return 0;
}

int TPosixSave::WriteContentAt(int fd, bool at_offsets) const {
  std::string block;
  const off_t size = ContentSize();
  for (off_t offset = 0; offset < size;) {
    const std::size_t take = static_cast<std::size_t>(std::min<off_t>(size - offset, kCopyBlock));
    block.resize(take);
    if (int error = ReadContent(offset, block.data(), take)) return error;
    if (int error = steps_.WriteAll(fd, block.data(), take, at_offsets ? offset : -1)) {
      return error;
    }
    offset += static_cast<off_t>(take);
  }
  return 0;
}

void TPosixSave::DropTemporary() noexcept {
  if (road_ == Road::kNewFile) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) {
    unlink(temp_name_.c_str());
    TTemporaryNames::Unregister(temp_name_);
    temp_name_.clear();
  }
}

void TPosixSave::Abandon() noexcept {
  if (road_ == Road::kNewFile) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Only what this save made goes, and only while the name still stands for it.
    struct stat now {};
    if (lstat(name_.c_str(), &now) == 0 && SameFile(now, created_)) unlink(name_.c_str());
    TTemporaryNames::Unregister(name_);
  } else {
    DropTemporary();
  }
  spool_.reset();
  road_ = Road::kDone;
}

}  // namespace

int BeginPosixSave(const TSteps& steps, const std::string& name, std::unique_ptr<ISaveFile>& save) {
  auto begun = std::make_unique<TPosixSave>(steps, name);
  if (int error = begun->Begin()) return error;
  save = std::move(begun);
  return 0;
}

}  // namespace vindrel::posix
