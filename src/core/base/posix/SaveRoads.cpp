#include "core/base/posix/SaveRoads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/FilePaths.h"
#include "core/base/posix/FolderMissing.h"
#include "core/base/posix/InPlaceSave.h"
#include "core/base/posix/LateClose.h"
#include "core/base/posix/NewNameSave.h"
#include "core/base/posix/PosixRecoveryCopy.h"
#include "core/base/posix/ReplaceSave.h"
#include "core/base/posix/StreamSave.h"

namespace vindrel::posix {
namespace {

// Whether a new file in the target's folder can stand in for target in everything but content.
bool MayBeReplaced(const std::string& name, const struct stat& target) {
  const std::string folder = FolderOf(name);
  struct stat folder_info {};
  return S_ISREG(target.st_mode) && target.st_nlink == 1 &&
         (geteuid() == 0 || target.st_uid == geteuid()) &&
         stat(folder.c_str(), &folder_info) == 0 &&
         faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
         !((folder_info.st_mode & S_ISVTX) != 0 && target.st_uid != geteuid());
}

int BeginInPlace(const TSteps& steps, const std::string& name, const std::string& resolved,
                 bool create_at_commit, std::unique_ptr<ISaveFile>& save) {
  std::unique_ptr<TInPlaceSave> in_place;
  if (int error = TInPlaceSave::Begin(steps, name, resolved, create_at_commit, in_place)) {
    return error;
  }
  save = std::move(in_place);
  return 0;
}

// resolved: name's full name, every link followed ("" for a link to a file not there).
int BeginOnExisting(const TSteps& steps, const std::string& name, const std::string& resolved,
                    std::unique_ptr<ISaveFile>& save) {
  struct stat target {};
  if (int error = steps.LinkStat(name, target)) return error;
  struct stat info {};
  if (int error = steps.Stat(name, info)) {
    if (error != ENOENT || !S_ISLNK(target.st_mode)) return error;
    return BeginInPlace(steps, name, resolved, true, save);  // the link names no file yet
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A file that nobody may write is read-only, also for root, whom the system would let.
  if (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0) return EACCES;
  if (int error = steps.Fault(FsCall::kStat)) return error;
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == -1) return errno;

  if (!S_ISREG(info.st_mode)) return TStreamSave::Begin(steps, name, -1, save);
  if (MayBeReplaced(name, target) &&
      TReplaceSave::Begin(steps, name, resolved, target, save) == 0) {
    return 0;
  }
  return BeginInPlace(steps, name, resolved, false, save);  // no file beside it: in place
}

}  // namespace

int BeginSaveOnItsRoad(const TSteps& steps, const std::string& name,
                       std::unique_ptr<ISaveFile>& save, std::string& left_copy) {
  // The room files replaced by earlier saves take is free before this one needs any.
  WaitForLateCloses();
  const int descriptor = TStreamSave::DescriptorNamed(name);
  if (descriptor >= 0) return TStreamSave::Begin(steps, name, descriptor, save);
  const int error = TNewNameSave::Begin(steps, name, save);
  if (error == EEXIST) {
    // Nothing has changed yet: a copy an interrupted save left of this file stops the save here.
    const std::string resolved = ResolvedName(name);
    left_copy = TRecoveryCopy::LeftBehind(resolved);
    if (!left_copy.empty()) return 0;
    return BeginOnExisting(steps, name, resolved, save);
  }
  if (error == ENOENT) return kFolderMissing;
  if (error == EISDIR) {
    // "name/": a folder's name, or a file's that is taken for one.
    struct stat info {};
    if (lstat(name.c_str(), &info) == -1) return errno == ENOENT ? kFolderMissing : errno;
  }
  return error;
}

}  // namespace vindrel::posix
