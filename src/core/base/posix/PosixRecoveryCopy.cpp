#include "core/base/posix/PosixRecoveryCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/FilePaths.h"
#include "core/base/RecoveryCopy.h"
#include "core/base/posix/PosixTemporaryFiles.h"

namespace vindrel::posix {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// The user's recovery folders, the first choice first: the one the environment names, the one in
// the account's home (where HOME is another user's, as after su), and where no home can be
// written, one of the user's own in /tmp, else in $TMPDIR. With every_place, also those that
// another environment would have named (HOME's when XDG_STATE_HOME is set, /tmp's and $TMPDIR's
// both): where a copy left by a save under other variables can be.
std::vector<std::string> UserRecoveryFolders(bool every_place = false) {
  std::vector<std::string> folders;
  const auto add = [&](std::string folder) {
    if (folder.empty()) return;
    for (const std::string& known : folders) {
      if (known == folder) return;
    }
    folders.push_back(std::move(folder));
  };
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  add(PosixRecoveryFolder(state != nullptr ? state : "", home != nullptr ? home : ""));
  if (every_place && home != nullptr) add(PosixRecoveryFolder("", home));
  if (const passwd* user = getpwuid(geteuid())) add(PosixRecoveryFolder("", user->pw_dir));
  const std::string own = "vindrel-" + std::to_string(geteuid());
  add(JoinPath("/tmp", own));
  add(JoinPath(TemporaryFolder(), own));
  return folders;
}

// Makes folder and the folders above it that are missing, for this user alone, each one's entry
// synced in the folder above it.
bool MakeFolders(const TSteps& steps, const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string above = FolderOf(folder);
  if (above != folder && above != "." && !MakeFolders(steps, above)) return false;
  if (mkdir(folder.c_str(), 0700) == -1) return errno == EEXIST;
  steps.SyncFolder(above);
  return true;
}

// The user's recovery folder, made where missing: this user's own, no link to another's.
bool MakeOwnFolder(const TSteps& steps, const std::string& folder) {
  if (!MakeFolders(steps, folder)) return false;
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// The user's folder goes once it holds no copy (rmdir takes only an empty folder), so that saves
// leave no empty folder behind; its entry's removal is synced in the folder above it.
void LetGoOfUserFolder(const TSteps& steps, const std::string& folder) {
  if (rmdir(folder.c_str()) == 0) steps.SyncFolder(FolderOf(folder));
}

bool IsOwnFolder(const std::string& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

bool MayWrite(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Copies size bytes from from (offset 0) to to (offset 0); read_failed tells a failure to read.
int CopyBytes(const TSteps& steps, int from, int to, off_t size, bool* read_failed = nullptr) {
  std::string block(kBlock, '\0');
  for (off_t offset = 0; offset < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - offset, kBlock));
    std::size_t got = 0;
    int error = steps.ReadAt(from, block.data(), want, offset, got);
    if (error == 0 && got == 0) error = EIO;
    if (error != 0) {
      if (read_failed != nullptr) *read_failed = true;
      return error;
    }
    if (int error = steps.WriteAll(to, block.data(), got, offset)) return error;
    offset += static_cast<off_t>(got);
  }
  return 0;
}

bool SameContent(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  std::string x(kBlock, '\0'), y(kBlock, '\0');
  for (off_t offset = 0; offset < sa.st_size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(sa.st_size - offset, kBlock));
    if (pread(a, x.data(), want, offset) != static_cast<ssize_t>(want) ||
        pread(b, y.data(), want, offset) != static_cast<ssize_t>(want) ||
        std::memcmp(x.data(), y.data(), want) != 0) {
      return false;
    }
    offset += static_cast<off_t>(want);
  }
  return true;
}

// The search for a left copy (FindLeftRecoveryCopy) on POSIX calls, for the target open as fd.
class TPosixCopyPlaces final : public IRecoveryCopyPlaces {
 public:
  explicit TPosixCopyPlaces(int target) : target_(target) {
    known_ = target_ >= 0 && fstat(target_, &info_) == 0;
  }

  std::vector<std::string> Entries(const std::string& folder) override {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
  }
  std::string Join(const std::string& folder, const std::string& entry) override {
    return JoinPath(folder, entry);
  }
  bool MakerRuns(const std::string& path, unsigned long process_id) override {
    return ItsMakerRuns(path, process_id);
  }
  bool IsTheTarget(const std::string& path) override {
    struct stat named {};
    return known_ && stat(path.c_str(), &named) == 0 && SameFile(named, info_);
  }
  bool HoldsWhatTheTargetHolds(const std::string& path) override {
    const int copy = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const bool same = copy >= 0 && target_ >= 0 && SameContent(copy, target_);
    if (copy >= 0) close(copy);
    return same;
  }
  void Remove(const std::string& path) override { unlink(path.c_str()); }

 private:
  int target_;
  struct stat info_ {};
  bool known_ = false;
};

}  // namespace

std::string ResolvedName(const std::string& name) {
  char* resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text(resolved);
  std::free(resolved);
  return text;
}

TRecoveryCopy::TRecoveryCopy(std::string resolved) : resolved_(std::move(resolved)) {}

TRecoveryCopy::~TRecoveryCopy() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> TRecoveryCopy::SpoolFolders() const {
  std::vector<std::string> folders;
  const std::string beside = FolderOf(resolved_);
  if (MayWrite(beside)) folders.push_back(beside);
  for (std::string& user : UserRecoveryFolders()) {
    if (user != beside && IsOwnFolder(user)) folders.push_back(std::move(user));
  }
  folders.push_back(TemporaryFolder());
  return folders;
}

int TRecoveryCopy::Make(const TSteps& steps, int target, off_t size) {
  const std::string beside = FolderOf(resolved_);
  const std::string base = BaseNameOf(resolved_);
  std::vector<std::string> folders;
  if (MayWrite(beside)) folders.push_back(beside);
  for (std::string& user : UserRecoveryFolders()) {
    if (user != beside) folders.push_back(std::move(user));
  }
  int error = EACCES;
  for (const std::string& folder : folders) {
    const bool is_beside = folder == beside;
    // The user's folder is made when a copy goes into it, and only then.
    if (!is_beside && !MakeOwnFolder(steps, folder)) continue;
    const std::string stem =
        is_beside ? RecoveryStemBeside(base) : RecoveryStemInUserFolder(base, resolved_);
    const std::string path = JoinPath(folder, RecoveryCopyName(stem, ProcessId()));
    // Whole before it has its name: written unnamed, synced, then linked; where the file system
    // offers no unnamed files, written under a temporary name and renamed.
    int fd = -1;
    std::string named;
    error = steps.OpenUnnamed(folder, fd);
    // Another save that just took its own copy away may have removed the emptied user's folder
    // meanwhile: it is made once more.
    if (error == ENOENT && !is_beside && MakeOwnFolder(steps, folder)) {
      error = steps.OpenUnnamed(folder, fd);
    }
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
      error = CreateNamedTemporary(steps, folder, base, named, fd);
    }
    if (error != 0) {
      if (!is_beside) LetGoOfUserFolder(steps, folder);
      continue;
    }
    HoldAsItsMaker(fd);  // until the copy goes
    bool read_failed = false;
    error = CopyBytes(steps, target, fd, size, &read_failed);
    if (error == 0) error = steps.Sync(fd);
    if (error == 0) error = named.empty() ? steps.LinkUnnamed(fd, path) : steps.Rename(named, path);
    if (!named.empty()) {
      if (error != 0) unlink(named.c_str());
      TTemporaryNames::Unregister(named);
    }
    if (error != 0) {
      close(fd);
      if (!is_beside) LetGoOfUserFolder(steps, folder);
      if (read_failed) return error;  // the target's own failure: no other place helps
      continue;
    }
    steps.SyncFolder(folder);
    fd_ = fd;
    path_ = path;
    in_user_folder_ = !is_beside;
    size_ = size;
    return 0;
  }
  return error;
}

int TRecoveryCopy::PutBack(const TSteps& steps, int target) const {
  if (int error = CopyBytes(steps, fd_, target, size_)) return error;
  if (int error = steps.Truncate(target, size_)) return error;
  return steps.Sync(target);
}

void TRecoveryCopy::Remove(const TSteps& steps) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (path_.empty()) return;
  unlink(path_.c_str());
  steps.SyncFolder(FolderOf(path_));
  if (in_user_folder_) LetGoOfUserFolder(steps, FolderOf(path_));
  path_.clear();
}

std::string TRecoveryCopy::LeftBehind(const std::string& resolved) {
  if (resolved.empty()) return {};
  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const int target = open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const std::string base = BaseNameOf(resolved);
  std::vector<TRecoveryCopyPlace> places{{FolderOf(resolved), RecoveryStemBeside(base), true}};
  for (std::string& user : UserRecoveryFolders(true)) {
    places.push_back({std::move(user), RecoveryStemInUserFolder(base, resolved), false});
  }
  TPosixCopyPlaces platform(target);
  const std::string found = FindLeftRecoveryCopy(platform, places);
  if (target >= 0) close(target);
  return found;
}

}  // namespace vindrel::posix
