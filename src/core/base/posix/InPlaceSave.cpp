#include "core/base/posix/InPlaceSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/FilePaths.h"
#include "core/base/posix/NewNameSave.h"
#include "core/base/posix/PosixRecoveryCopy.h"
#include "core/base/posix/PosixTemporaryFiles.h"
#include "core/base/posix/StreamSave.h"

namespace vindrel::posix {

int TInPlaceSave::Begin(const TSteps& steps, const std::string& name, const std::string& resolved,
                        bool create_at_commit, std::unique_ptr<TInPlaceSave>& save) {
  // The old content of a file the user may not read could not be kept aside: refused before
  // anything changes.
  if (!create_at_commit) {
    if (int error = steps.Fault(FsCall::kStat)) return error;
    if (faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) == -1) return errno;
  }
  const std::string& file = resolved.empty() ? name : resolved;
  // What a killed save left beside the file goes, as with a save on any other road.
  RemoveStaleTemporaryFiles(FolderOf(file));
  save.reset(new TInPlaceSave(steps, name, create_at_commit ? std::string() : resolved,
                              create_at_commit, TRecoveryCopy(file).SpoolFolders()));
  return 0;
}

int TInPlaceSave::Write(const char* data, std::size_t size) {
  if (done_) return EBADF;
  return content_.Write(data, size);
}

int TInPlaceSave::Commit() {
  if (done_) return EBADF;
  const int create = create_at_commit_ ? O_CREAT : 0;
  // The file is opened by the full name found as the save began, which also names its recovery
  // copy: the file the copy is named for is the file the save checked for a left copy.
  int fd = -1;
  int error = steps_.Open(target_.empty() ? name_ : target_, O_RDWR | create, 0666, fd);
  struct stat link {};
  if (error == ENOENT && !create_at_commit_ && steps_.LinkStat(name_, link) == 0 &&
      S_ISLNK(link.st_mode)) {
    // The link's file went away while it was saved: the link now names a file not there yet.
    create_at_commit_ = true;
    error = steps_.Open(name_, O_RDWR | O_CREAT, 0666, fd);
  }
  if (error == ENOENT && !create_at_commit_) {
    // The target went away while it was saved: the content is saved as a new name.
    TPendingFile pending;
    error = pending.Open(steps_, FolderOf(name_), BaseNameOf(name_));
    if (error == 0) error = content_.WriteTo(pending.Fd(), true);
    if (error == 0) error = SaveUnderNewName(steps_, name_, pending);
    Abandon();
    return error;
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  if (create_at_commit_) return CommitThroughLink(fd);
  return CommitOn(fd);
}

int TInPlaceSave::CommitThroughLink(int fd) {
  // The link named no file: the open made it, empty, with the kernel's protections for links.
  // Like any new name it gets the whole content in one step, where its folder allows that.
  struct stat created {};
  target_ = ResolvedName(name_);
  const std::string& target = target_;
  TPendingFile pending;
  if (steps_.FileStat(fd, created) != 0 || created.st_size != 0 || target.empty() ||
      pending.Open(steps_, FolderOf(target), BaseNameOf(target)) != 0) {
    return CommitOn(fd);
  }
  int error = content_.WriteTo(pending.Fd(), true);
  if (error == 0) error = ReplaceEmptyFile(steps_, target, created, pending);
  if (error != 0) {
    // Only the empty file this save made goes.
    struct stat now {};
    if (stat(target.c_str(), &now) == 0 && SameFile(now, created) && now.st_size == 0) {
      unlink(target.c_str());
    }
  }
  close(fd);
  Abandon();
  return error;
}

int TInPlaceSave::CommitOn(int fd) {
  const int error = Rewrite(fd);
  Abandon();
  return error;
}

int TInPlaceSave::Rewrite(int fd) {
  struct stat info {};
  int error = steps_.FileStat(fd, info);
  if (error == 0 && !S_ISREG(info.st_mode)) {
    // Another kind of file took the name meanwhile. Opened for reading too, a FIFO would have
    // this process as its reader, and a write larger than its buffer would wait for ever: it is
    // written as the stream it is, opened for writing alone.
    close(fd);
    return WriteStreamNamed(steps_, name_, content_);
  }
  if (error == 0 && steps_.Lock(fd, true) == EAGAIN) error = EAGAIN;
  if (error != 0) {
    close(fd);
    return error;
  }

  // From the first change of the file to the end, a signal that would end the program waits.
  const THeldSignals held;
  const off_t old_size = info.st_size;
  const off_t new_size = content_.Size();
  const TSteps quiet(nullptr);  // putting things back is never made to fail
  // Room first: no byte changes before the new length is sure to fit.
  error = steps_.Allocate(fd, new_size);
  if (error == EOPNOTSUPP || error == ENOSYS || error == ENODEV) error = 0;
  TRecoveryCopy copy(target_.empty() ? name_ : target_);
  if (error == 0 && old_size > 0) error = copy.Make(steps_, fd, old_size);
  if (error != 0) {
    quiet.Truncate(fd, old_size);  // lets reserved room go; no byte has changed
    close(fd);
    return error;
  }
  error = content_.WriteTo(fd, true);
  if (error == 0) error = steps_.Truncate(fd, new_size);
  if (error == 0) error = steps_.Sync(fd);
  if (error != 0) {
    // The old content goes back; reserved room beyond it is let go with the length. The copy
    // stays where that fails: it is the old content then.
    const bool back = old_size == 0 ? quiet.Truncate(fd, 0) == 0 && quiet.Sync(fd) == 0
                                    : copy.PutBack(quiet, fd) == 0;
    if (back) copy.Remove(quiet);
    close(fd);
    return error;
  }
  copy.Remove(steps_);  // the new content is on the disk
  close(fd);
  return 0;
}

void TInPlaceSave::Abandon() noexcept {
  content_.Clear();
  done_ = true;
}

}  // namespace vindrel::posix
