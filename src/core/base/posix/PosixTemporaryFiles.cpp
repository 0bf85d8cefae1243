#include "core/base/posix/PosixTemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/base/FilePaths.h"
#include "core/base/TemporaryNames.h"

namespace vindrel::posix {
namespace {

constexpr int kSlots = 16;
constexpr std::size_t kSlotSize = 4096;

// Names to remove on a signal; a slot is in use while its flag is set. Written only with the
// signals blocked, read by the handler.
char g_names[kSlots][kSlotSize];
volatile sig_atomic_t g_used[kSlots];
std::atomic<bool> g_named_only{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporariesAndEnd(int signal_number) {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) unlink(g_names[i]);
  }
  struct sigaction restore {};
  restore.sa_handler = SIG_DFL;
  sigemptyset(&restore.sa_mask);
  sigaction(signal_number, &restore, nullptr);
  raise(signal_number);
}

void InstallHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal_number : kSignals) {
      struct sigaction current {};
      if (sigaction(signal_number, nullptr, &current) != 0) continue;
      if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
      struct sigaction handler {};
      handler.sa_handler = RemoveTemporariesAndEnd;
      sigemptyset(&handler.sa_mask);
      for (int other : kSignals) sigaddset(&handler.sa_mask, other);
      sigaction(signal_number, &handler, nullptr);
    }
  });
}

// Runs change with the three signals blocked, so that the handler never sees half a slot.
template <typename Change>
void WithSignalsBlocked(Change change) {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (int signal_number : kSignals) sigaddset(&blocked, signal_number);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  change();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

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

constexpr std::size_t kSpoolInMemory = 16 * 1024 * 1024;

}  // namespace

bool TTemporaryNames::Register(const std::string& name) {
  if (name.size() >= kSlotSize) return false;
  InstallHandlersOnce();
  bool registered = false;
  WithSignalsBlocked([&] {
    for (int i = 0; i < kSlots && !registered; ++i) {
      if (g_used[i]) continue;
      std::memcpy(g_names[i], name.c_str(), name.size() + 1);
      g_used[i] = 1;
      registered = true;
    }
  });
  return registered;
}

void TTemporaryNames::Unregister(const std::string& name) {
  WithSignalsBlocked([&] {
    for (int i = 0; i < kSlots; ++i) {
      if (g_used[i] && name == g_names[i]) {
        g_used[i] = 0;
        return;
      }
    }
  });
}

int CreateNamedTemporary(const TSteps& steps, const std::string& folder, const std::string& base,
                         std::string& path, int& fd) {
  const std::string prefix =
      JoinPath(folder, TemporaryNamePrefix(base, static_cast<unsigned long>(getpid())));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + RandomSuffix();
    int opened = -1;
    // Registered before it exists, so that no moment is left in which a signal would leave it.
    TTemporaryNames::Register(candidate);
    const int error = steps.Open(candidate, O_RDWR | O_CREAT | O_EXCL, 0600, opened);
    if (error == 0) {
      path = std::move(candidate);
      fd = opened;
      return 0;
    }
    TTemporaryNames::Unregister(candidate);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const auto owner = static_cast<pid_t>(TemporaryNameOwner(entry->d_name));
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == -1 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

void UseNamedTemporaryFilesOnly(bool named_only) {
  g_named_only = named_only;
}

bool NamedTemporaryFilesOnly() {
  return g_named_only;
}

TSpool::~TSpool() {
  if (fd_ >= 0) close(fd_);
}

int TSpool::Write(const char* data, std::size_t size) {
  if (fd_ < 0 && memory_.size() + size > kSpoolInMemory) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
    const TSteps plain(nullptr);
    int fd = -1;
    if (plain.OpenUnnamed(folder, fd) == 0) {
      if (plain.WriteAll(fd, memory_.data(), memory_.size()) == 0) {
        fd_ = fd;
        std::string().swap(memory_);
      } else {
        close(fd);
      }
    }
  }
  if (fd_ >= 0) {
    if (int error = TSteps(nullptr).WriteAll(fd_, data, size, size_)) return error;
  } else {
    try {
      memory_.append(data, size);
    } catch (const std::bad_alloc&) {
      return ENOMEM;
    }
  }
  size_ += static_cast<off_t>(size);
  return 0;
}

int TSpool::Take(const TSteps& steps, int fd, off_t size) {
  std::string block(1 << 20, '\0');
  for (off_t offset = 0; offset < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(block.size())));
    std::size_t got = 0;
    if (int error = steps.ReadAt(fd, block.data(), want, offset, got)) return error;
    if (got == 0) return EIO;
    if (int error = Write(block.data(), got)) return error;
    offset += static_cast<off_t>(got);
  }
  return 0;
}

int TSpool::ReadAt(off_t offset, char* buffer, std::size_t size) const {
  if (fd_ < 0) {
    std::memcpy(buffer, memory_.data() + offset, size);
    return 0;
  }
  while (size > 0) {
    const ssize_t got = pread(fd_, buffer, size, offset);
    if (got == -1 && errno == EINTR) continue;
    if (got == -1) return errno;
    if (got == 0) return EIO;
    buffer += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

}  // namespace vindrel::posix
