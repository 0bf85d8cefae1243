#include "core/base/posix/ReplaceSave.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/base/FilePaths.h"
#include "core/base/posix/LateClose.h"
#include "core/base/posix/NewNameSave.h"

namespace vindrel::posix {
namespace {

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

}  // namespace

int TReplaceSave::Begin(const TSteps& steps, const std::string& name, const std::string& resolved,
                        const struct stat& target, std::unique_ptr<ISaveFile>& save) {
  std::unique_ptr<TReplaceSave> begun(new TReplaceSave(steps, name, resolved, target));
  if (int error = begun->content_.Open(steps, FolderOf(name), BaseNameOf(name))) return error;
  save = std::move(begun);
  return 0;
}

int TReplaceSave::GoInPlace() {
  std::unique_ptr<TInPlaceSave> in_place;
  if (int error = TInPlaceSave::Begin(steps_, name_, resolved_, false, in_place)) return error;
  if (int error = in_place->Content().Take(content_.Fd(), content_.Size())) return error;
  content_.Drop();
  in_place_ = std::move(in_place);
  return 0;
}

int TReplaceSave::Write(const char* data, std::size_t size) {
  if (in_place_) return in_place_->Write(data, size);
  if (!content_.IsOpen()) return EBADF;
  const int error = content_.Write(steps_, data, size);
  if (!IsOutOfRoom(error)) return error;
  // No room beside the target: in place needs only what the new content adds.
  if (int switch_error = GoInPlace()) return switch_error;
  return in_place_->Write(data, size);
}

int TReplaceSave::Commit() {
  if (in_place_) return in_place_->Commit();
  if (!content_.IsOpen()) return EBADF;
  int error = steps_.Sync(content_.Fd());
  if (IsOutOfRoom(error)) {
    if (int switch_error = GoInPlace()) return switch_error;
    return in_place_->Commit();
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  int target = -1;
  error = steps_.Open(name_, O_WRONLY, 0, target);
  if (error == ENOENT) {
    // The target went away while it was saved: the content is saved as a new name.
    error = SaveUnderNewName(steps_, name_, content_);
    Abandon();
    return error;
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  error = Replace(target);
  if (error == 0 || in_place_) return error;
  Abandon();
  return error;
}

// The target, open: checked to be still the file Begin found, locked, its metadata carried to the
// new file, and replaced. Where it cannot be, the save goes in place.
int TReplaceSave::Replace(int target) {
  struct stat now {
  }, link{};
  if (int error = steps_.FileStat(target, now)) {
    close(target);
    return error;
  }
  const bool same = S_ISREG(now.st_mode) && now.st_nlink == 1 &&
                    steps_.LinkStat(name_, link) == 0 && !S_ISLNK(link.st_mode) &&
                    SameFile(now, link) && SameFile(now, target_);
  if (same && steps_.Lock(target, true) == EAGAIN) {
    close(target);
    return EAGAIN;
  }
  // Not the same file any more, or metadata that cannot be carried over: in place.
  bool in_place = !same || CarryMetadata(steps_, target, content_.Fd(), now) != 0;
  int error = 0;
  if (!in_place) {
    error = steps_.Sync(content_.Fd());
    in_place = IsOutOfRoom(error);
  }
  if (!in_place && error == 0) {
    bool link_failed = false;
    error = content_.ReplaceName(steps_, name_, &link_failed);
    // An unnamed file that cannot be linked (no /proc, a file system that refuses), or no room
    // for the link: the same content goes in place.
    in_place = error != 0 && (link_failed || IsOutOfRoom(error));
  }
  if (in_place) {
    close(target);
    if (int switch_error = GoInPlace()) return switch_error;
    return in_place_->Commit();
  }
  if (error != 0) {
    close(target);
    return error;
  }
  steps_.SyncFolder(FolderOf(name_));
  content_.Drop();
  // The replaced file goes with this last descriptor of it: a large one after the save returns.
  CloseReplacedFile(target, now.st_size);
  return 0;
}

void TReplaceSave::Abandon() noexcept {
  content_.Drop();
  if (in_place_) in_place_->Abandon();
}

}  // namespace vindrel::posix
