#include "core/base/posix/PosixTemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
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
// How many THeldSignals live, on any thread, and a signal that came meanwhile (0: none). Atomic,
// so that a handler on one thread and the last THeldSignals going on another cannot both miss
// the signal: each writes its own first and reads the other's after (see OnEndingSignal).
std::atomic<int> g_held{0};
std::atomic<int> g_waiting{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void RemoveTemporariesAndEnd(int signal_number) {
  for (int i = 0; i < kSlots; ++i) {
    if (g_used[i]) unlink(g_names[i]);
  }
  struct sigaction restore {};
  restore.sa_handler = SIG_DFL;
  sigemptyset(&restore.sa_mask);
  sigaction(signal_number, &restore, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached: the default action ends the process
}

extern "C" void OnEndingSignal(int signal_number) {
  g_waiting.store(signal_number);
  // Held: the last THeldSignals to go reads g_waiting after its count reached 0.
  if (g_held.load() > 0) return;
  RemoveTemporariesAndEnd(signal_number);
}

void InstallHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal_number : kSignals) {
      struct sigaction current {};
      if (sigaction(signal_number, nullptr, &current) != 0) continue;
      if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
      struct sigaction handler {};
      handler.sa_handler = OnEndingSignal;
      handler.sa_flags = SA_RESTART;
      sigemptyset(&handler.sa_mask);
      for (int other : kSignals) sigaddset(&handler.sa_mask, other);
      sigaction(signal_number, &handler, nullptr);
    }
  });
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

// Runs change with the three signals blocked, so that the handler never sees half a slot.
template <typename Change>
void WithSignalsBlocked(Change change) {
  const sigset_t blocked = EndingSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  change();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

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

THeldSignals::THeldSignals() {
  InstallHandlersOnce();
  const sigset_t blocked = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &blocked, &before_);
  g_held.fetch_add(1);
}

THeldSignals::~THeldSignals() {
  // A signal another thread took while they were held (this thread's own wait blocked and come
  // when the mask is restored, with the handler or the action they have now).
  if (g_held.fetch_sub(1) == 1) {
    if (const int waiting = g_waiting.load(); waiting != 0) RemoveTemporariesAndEnd(waiting);
  }
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

std::uint64_t RandomNumber() {
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
    return value;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  static std::uint64_t counter = 0;
  value = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 20) ^
          (++counter * 0x9E3779B97F4A7C15ULL);
  return value * 6364136223846793005ULL + 1442695040888963407ULL;
}

void HoldAsItsMaker(int fd) {
  const TSteps quiet(nullptr);  // without the lock the name's process id tells instead
  quiet.Lock(fd, true);
}

bool ItsMakerRuns(const std::string& path, unsigned long process_id) {
  const TSteps quiet(nullptr);
  int fd = -1;
  if (quiet.Open(path, O_RDONLY | O_NOFOLLOW, 0, fd) == 0) {
    const int error = quiet.Lock(fd, false);
    close(fd);  // lets the lock taken here go
    if (error == 0) return false;
    if (error == EAGAIN) return true;
  }
  // No lock to ask: the process id tells.
  if (process_id == 0 || process_id > static_cast<unsigned long>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(process_id), 0) == 0 || errno != ESRCH;
}

std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(getpid());
}

int CreateNamedTemporary(const TSteps& steps, const std::string& folder, const std::string& base,
                         std::string& path, int& fd) {
  return WithFreeTemporaryName(base, ProcessId(), RandomNumber, EEXIST, [&](std::string free) {
    // Registered before it exists, so that no moment is left in which a signal would leave it.
    std::string candidate = JoinPath(folder, free);
    TTemporaryNames::Register(candidate);
    int opened = -1;
    if (int error = steps.Open(candidate, O_RDWR | O_CREAT | O_EXCL, 0600, opened)) {
      TTemporaryNames::Unregister(candidate);
      return error;
    }
    HoldAsItsMaker(opened);
    path = std::move(candidate);
    fd = opened;
    return 0;
  });
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const unsigned long owner = TemporaryNameOwner(entry->d_name);
    if (owner == 0) continue;
    const std::string path = JoinPath(folder, entry->d_name);
    if (!ItsMakerRuns(path, owner)) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace vindrel::posix
