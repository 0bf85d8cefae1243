/*
 * Turns POSIX file calls into steps that hand back an errno value and set descriptors and byte
 * counts only on success. A step asks the fault plan before it touches the system and returns a
 * planned error instead, though Close still closes and StartWriteBack asks nothing. Opening,
 * reading, writing, syncing and resizing go through Retry, and WriteAll sends its bytes through
 * WriteWithoutPipeSignal. The caller owns the descriptors that Open and OpenUnnamed hand out,
 * until it gives them to Close.
 */
#include "core/base/posix/PosixSteps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vindrel::posix {
namespace {

// The call must report failure as -1 with errno set, and must bear being repeated whole.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// A pipe whose reader has gone must fail the write with EPIPE, not end the program with
// SIGPIPE: the signal is blocked for this thread and one that the write raised is swallowed. The
// kernel raises it also when the reader goes during a write that then returns a part written.
ssize_t WriteWithoutPipeSignal(int fd, const char* data, std::size_t size, off_t offset) {
  sigset_t pipe_only, before, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigemptyset(&pending);
  sigpending(&pending);
  // A SIGPIPE pending before the write is not ours to swallow, so it is left for whoever expects
  // it.
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
  const ssize_t wrote =
      Retry([&] { return offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset); });
  // The cleanup below can overwrite errno, which WriteAll reads after the return.
  const int error = errno;
  sigemptyset(&pending);
  sigpending(&pending);
  if (!was_pending && sigismember(&pending, SIGPIPE) == 1) {
    // The zero timeout takes the signal without waiting. This must come before the old mask is
    // restored, which would deliver it.
    const timespec no_wait{0, 0};
    Retry([&] { return sigtimedwait(&pipe_only, nullptr, &no_wait); });
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return wrote;
}

}  // namespace

int TSteps::Open(const std::string& name, int flags, unsigned mode, int& fd) const {
  if (int error = Fault(FsCall::kOpen)) return error;
  const int opened = Retry([&] {
    return open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  });
  if (opened == -1) return errno;
  const int status = fcntl(opened, F_GETFL);
  // Only O_NONBLOCK is cleared, so flags such as O_APPEND stay in force.
  if (status == -1 || fcntl(opened, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    close(opened);
    return error;
  }
  fd = opened;
  return 0;
}

int TSteps::OpenUnnamed(const std::string& folder, int& fd) const {
  if (int error = Fault(FsCall::kOpen)) return error;
  // Without O_EXCL, which would forbid LinkUnnamed from naming the file later.
  const int opened =
      Retry([&] { return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (opened == -1) return errno;
  fd = opened;
  return 0;
}

int TSteps::Read(int fd, char* buffer, std::size_t size, std::size_t& done) const {
  if (int error = Fault(FsCall::kRead)) return error;
  const ssize_t got = Retry([&] { return read(fd, buffer, size); });
  if (got == -1) return errno;
  // 0 means end of file, and fewer bytes than asked for is no error.
  done = static_cast<std::size_t>(got);
  return 0;
}

int TSteps::ReadAt(int fd, char* buffer, std::size_t size, off_t offset, std::size_t& done) const {
  if (int error = Fault(FsCall::kRead)) return error;
  const ssize_t got = Retry([&] { return pread(fd, buffer, size, offset); });
  if (got == -1) return errno;
  done = static_cast<std::size_t>(got);
  return 0;
}

int TSteps::WriteAll(int fd, const char* data, std::size_t size, off_t offset) const {
  // A write may take only part: of 10 bytes at offset 100, 4 written leave 6 for offset 104. The
  // fault plan is asked each round, so an error can follow bytes already written.
  while (size > 0) {
    if (int error = Fault(FsCall::kWrite)) return error;
    const ssize_t wrote = WriteWithoutPipeSignal(fd, data, size, offset);
    if (wrote == -1) return errno;
    // No progress without an error would otherwise loop forever.
    if (wrote == 0) return EIO;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
    // A negative offset must stay so: -1 plus 4 would turn the next round into a pwrite at 3.
    if (offset >= 0) offset += wrote;
  }
  return 0;
}

void TSteps::StartWriteBack([[maybe_unused]] int fd, [[maybe_unused]] off_t offset,
                            [[maybe_unused]] std::size_t size) const {
#if defined(SYNC_FILE_RANGE_WRITE)
  sync_file_range(fd, offset, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#endif
}

int TSteps::Sync(int fd) const {
  if (int error = Fault(FsCall::kSync)) return error;
  return Retry([&] { return fsync(fd); }) == -1 ? errno : 0;
}

void TSteps::SyncFolder(const std::string& folder) const {
  if (Fault(FsCall::kSync) != 0) return;
  // Syncing the folder makes its entries durable, such as a name just changed by Rename.
  const int dir = Retry([&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (dir == -1) return;
  Retry([&] { return fsync(dir); });
  close(dir);
}

int TSteps::Close(int fd) const {
  const int fault = Fault(FsCall::kClose);
  // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
  const int error = close(fd) == -1 && errno != EINTR ? errno : 0;
  return fault != 0 ? fault : error;
}

int TSteps::Lock(int fd, bool exclusive) const {
  if (int error = Fault(FsCall::kLock)) return error;
  // The lock belongs to the open file description, so a second open in this same process conflicts
  // too. Zeroing also clears l_pid, which F_OFD_SETLK requires.
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  if (fcntl(fd, F_OFD_SETLK, &lock) == -1) return errno == EACCES ? EAGAIN : errno;
  return 0;
}

int TSteps::FileStat(int fd, struct stat& info) const {
  if (int error = Fault(FsCall::kStat)) return error;
  return fstat(fd, &info) == -1 ? errno : 0;
}

int TSteps::LinkStat(const std::string& name, struct stat& info) const {
  if (int error = Fault(FsCall::kStat)) return error;
  return lstat(name.c_str(), &info) == -1 ? errno : 0;
}

int TSteps::Stat(const std::string& name, struct stat& info) const {
  if (int error = Fault(FsCall::kStat)) return error;
  return stat(name.c_str(), &info) == -1 ? errno : 0;
}

int TSteps::Remove(const std::string& name) const {
  if (int error = Fault(FsCall::kRemove)) return error;
  return unlink(name.c_str()) == -1 ? errno : 0;
}

int TSteps::Rename(const std::string& from, const std::string& to) const {
  if (int error = Fault(FsCall::kRename)) return error;
  return rename(from.c_str(), to.c_str()) == -1 ? errno : 0;
}

int TSteps::LinkUnnamed(int fd, const std::string& name) const {
  if (int error = Fault(FsCall::kRename)) return error;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // Following the /proc link reaches the file itself. Unlike Rename, this fails with EEXIST on a
  // taken name.
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == -1 ? errno
                                                                                         : 0;
}

int TSteps::Allocate(int fd, off_t length) const {
  if (int error = Fault(FsCall::kAllocate)) return error;
  // fallocate rejects a length of 0, yet an empty file needs no room.
  if (length <= 0) return 0;
  return Retry([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); }) == -1 ? errno : 0;
}

int TSteps::Truncate(int fd, off_t length) const {
  if (int error = Fault(FsCall::kTruncate)) return error;
  return Retry([&] { return ftruncate(fd, length); }) == -1 ? errno : 0;
}

}  // namespace vindrel::posix
