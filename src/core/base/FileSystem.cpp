#include "core/base/FileSystem.h"

#ifdef _WIN32
#include "core/base/win/WindowsFileSystem.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace vindrel {
namespace {
#ifndef _WIN32

// Retries a system call that a signal interrupted.
template <typename Call>
auto Retry(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

int OpenWithoutWaiting(const std::string& path, int flags, int& fd) {
  const int opened =
      Retry([&] { return open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (opened == -1) return errno;
  // Non-blocking was only for the open itself; reads and writes of a pipe wait as usual.
  const int status = fcntl(opened, F_GETFL);
  if (status == -1 || fcntl(opened, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    close(opened);
    return error;
  }
  fd = opened;
  return 0;
}

// Six characters for a unique name, from the system's random source (the clock if it has none).
std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(getpid()) << 20);
    for (unsigned char& byte : bytes) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kChars[byte % (sizeof kChars - 1)];
  return suffix;
}

class PosixFs final : public IFileSystem {
 public:
  int OpenForReading(const std::string& path, int& fd) override {
    return OpenWithoutWaiting(path, O_RDONLY, fd);
  }

  int OpenForWriting(const std::string& path, int& fd) override {
    return OpenWithoutWaiting(path, O_WRONLY, fd);
  }

  int CreateUnique(const std::string& folder, const std::string& prefix, unsigned mode,
                   std::string& path, int& fd) override {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = folder + "/" + prefix + RandomSuffix();
      const int opened = Retry([&] {
        return open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                    static_cast<mode_t>(mode));
      });
      if (opened != -1) {
        path = std::move(candidate);
        fd = opened;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int Read(int fd, char* buffer, std::size_t size, std::size_t& done) override {
    const ssize_t got = Retry([&] { return read(fd, buffer, size); });
    if (got == -1) return errno;
    done = static_cast<std::size_t>(got);
    return 0;
  }

  int Write(int fd, const char* data, std::size_t size, std::size_t& done) override {
    // A pipe whose reader has gone must fail the write with EPIPE, not end the program with
    // SIGPIPE: block the signal for this thread and swallow one that the write raised.
    sigset_t pipe_only, before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    const ssize_t wrote = Retry([&] { return write(fd, data, size); });
    const int error = errno;
    if (wrote == -1 && error == EPIPE && !was_pending) {
      const timespec no_wait{0, 0};
      Retry([&] { return sigtimedwait(&pipe_only, nullptr, &no_wait); });
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (wrote == -1) return error;
    done = static_cast<std::size_t>(wrote);
    return 0;
  }

  int Sync(int fd) override {
    return Retry([&] { return fsync(fd); }) == -1 ? errno : 0;
  }

  int SyncFolder(const std::string& folder) override {
    const int dir = Retry([&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir == -1) return errno;
    const int error = Retry([&] { return fsync(dir); }) == -1 ? errno : 0;
    close(dir);
    return error;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str()) == -1 ? errno : 0;
  }

  int Close(int fd) override {
    // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
    return close(fd) == -1 && errno != EINTR ? errno : 0;
  }

  int Lock(int fd, bool exclusive) override {
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    if (fcntl(fd, F_OFD_SETLK, &lock) == -1) return errno == EACCES ? EAGAIN : errno;
    return 0;
  }

  int Stat(const std::string& path, struct stat& info) override {
    return stat(path.c_str(), &info) == -1 ? errno : 0;
  }

  int LinkStat(const std::string& path, struct stat& info) override {
    return lstat(path.c_str(), &info) == -1 ? errno : 0;
  }

  int FileStat(int fd, struct stat& info) override { return fstat(fd, &info) == -1 ? errno : 0; }

  int ReadLink(const std::string& path, std::string& target) override {
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t got = readlink(path.c_str(), buffer.data(), buffer.size());
      if (got == -1) return errno;
      if (static_cast<std::size_t>(got) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(got));
        target = std::move(buffer);
        return 0;
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return errno;
    std::vector<std::string> found;
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir);
      if (entry == nullptr) break;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      found.emplace_back(entry->d_name);
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) return error;
    names = std::move(found);
    return 0;
  }

  int Remove(const std::string& path) override { return unlink(path.c_str()) == -1 ? errno : 0; }

  int SetMode(int fd, unsigned mode) override {
    return fchmod(fd, static_cast<mode_t>(mode)) == -1 ? errno : 0;
  }
};

#endif  // _WIN32

IFileSystem*& Current() {
  static IFileSystem* current = &SystemFileSystem();
  return current;
}

}  // namespace

IFileSystem& SystemFileSystem() {
#ifdef _WIN32
  return WindowsFileSystem();  // the machine's own file system there
#else
  static PosixFs fs;
  return fs;
#endif
}

IFileSystem& CurrentFileSystem() {
  return *Current();
}

ScopedFileSystem::ScopedFileSystem(IFileSystem& fs) : previous_(Current()) {
  Current() = &fs;
}

ScopedFileSystem::~ScopedFileSystem() {
  Current() = previous_;
}

}  // namespace vindrel
