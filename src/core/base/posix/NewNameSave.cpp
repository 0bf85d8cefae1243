#include "core/base/posix/NewNameSave.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/base/FilePaths.h"
#include "core/base/posix/PosixTemporaryFiles.h"

namespace vindrel::posix {

int ReplaceEmptyFile(const TSteps& steps, const std::string& name, const struct stat& created,
                     TPendingFile& content) {
  if (int error = steps.Sync(content.Fd())) return error;
  if (int error = steps.Fault(FsCall::kMode)) return error;
  if (fchmod(content.Fd(), created.st_mode & 07777) == -1) return errno;
  struct stat now {};
  if (int error = steps.LinkStat(name, now)) return error;
  if (!SameFile(now, created)) return EAGAIN;  // another program put a file there meanwhile
  {
    // The name, registered to go when a signal ends the process while it is empty, holds the
    // content from the rename on: no signal may come between the two.
    const THeldSignals held;
    if (int error = content.ReplaceName(steps, name)) return error;
    TTemporaryNames::Unregister(name);
  }
  steps.SyncFolder(FolderOf(name));
  return 0;
}

int TNewNameSave::Begin(const TSteps& steps, const std::string& name,
                        std::unique_ptr<ISaveFile>& save) {
  int fd = -1;
  if (int error = steps.Open(name, O_WRONLY | O_CREAT | O_EXCL, 0666, fd)) return error;
  std::unique_ptr<TNewNameSave> begun(new TNewNameSave(steps, name));
  begun->held_ = fd;
  TTemporaryNames::Register(name);
  if (int error = steps.FileStat(fd, begun->created_)) {
    fstat(fd, &begun->created_);
    return error;  // begun's end removes the name
  }
  if (steps.Lock(fd, true) == EAGAIN) return EAGAIN;  // another program took it at once
  if (int error = begun->content_.Open(steps, FolderOf(name), BaseNameOf(name))) return error;
  save = std::move(begun);
  return 0;
}

TNewNameSave::~TNewNameSave() {
  Abandon();
}

int TNewNameSave::Write(const char* data, std::size_t size) {
  if (!content_.IsOpen()) return EBADF;
  return content_.Write(steps_, data, size);
}

int TNewNameSave::Commit() {
  if (!content_.IsOpen()) return EBADF;
  const int error = ReplaceEmptyFile(steps_, name_, created_, content_);
  if (error != 0) {
    Abandon();
    return error;
  }
  content_.Drop();
  TTemporaryNames::Unregister(name_);
  const int held = held_;
  held_ = -1;
  steps_.Close(held);  // the empty file, no longer under the name
  return 0;
}

void TNewNameSave::Abandon() noexcept {
  content_.Drop();
  if (held_ >= 0) {
    close(held_);
    held_ = -1;
    // Only what this save made goes, and only while the name still stands for it.
    struct stat now {};
    if (lstat(name_.c_str(), &now) == 0 && SameFile(now, created_)) unlink(name_.c_str());
    TTemporaryNames::Unregister(name_);
  }
}

int SaveUnderNewName(const TSteps& steps, const std::string& name, TPendingFile& content) {
  int fd = -1;
  if (int error = steps.Open(name, O_WRONLY | O_CREAT | O_EXCL, 0666, fd)) return error;
  TTemporaryNames::Register(name);
  struct stat created {};
  int error = steps.FileStat(fd, created);
  if (error != 0) fstat(fd, &created);
  if (error == 0) error = ReplaceEmptyFile(steps, name, created, content);
  close(fd);
  if (error != 0) {
    struct stat now {};
    if (lstat(name.c_str(), &now) == 0 && SameFile(now, created)) unlink(name.c_str());
  }
  TTemporaryNames::Unregister(name);
  return error;
}

}  // namespace vindrel::posix
