#include "core/base/posix/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/base/FilePaths.h"
#include "core/base/TemporaryNames.h"
#include "core/base/posix/PosixTemporaryFiles.h"

namespace vindrel::posix {
namespace {

// A file system that offers no unnamed files answers one of these.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

int TPendingFile::Open(const TSteps& steps, const std::string& folder,
                       const std::string& target_base) {
  Drop();
  RemoveStaleTemporaryFiles(folder);
  folder_ = folder;
  base_ = target_base;
  size_ = 0;
  int fd = -1;
  int error = steps.OpenUnnamed(folder, fd);
  if (error != 0 && NoUnnamedFiles(error)) {
    error = CreateNamedTemporary(steps, folder, target_base, named_, fd);
  }
  if (error != 0) return error;
  HoldAsItsMaker(fd);  // also under the name it has for a moment at the commit
  fd_ = fd;
  return 0;
}

int TPendingFile::Write(const TSteps& steps, const char* data, std::size_t size) {
  const int error = steps.WriteAll(fd_, data, size, size_);
  if (error != 0) return error;
  steps.StartWriteBack(fd_, size_, size);
  size_ += static_cast<off_t>(size);
  return 0;
}

int TPendingFile::ReplaceName(const TSteps& steps, const std::string& name, bool* link_failed) {
  // A signal that would end the program waits until the name holds one whole file again.
  const THeldSignals held;
  int error = 0;
  if (named_.empty()) {
    // The unnamed file gets a free name beside the target for the moment between the link and
    // the rename (registered, so a signal's end removes it; a kill's is removed by a later save).
    error = WithFreeTemporaryName(base_, ProcessId(), RandomNumber, EEXIST, [&](std::string free) {
      std::string candidate = JoinPath(folder_, free);
      TTemporaryNames::Register(candidate);
      const int link_error = steps.LinkUnnamed(fd_, candidate);
      if (link_error != 0) {
        TTemporaryNames::Unregister(candidate);
        return link_error;
      }
      named_ = std::move(candidate);
      return 0;
    });
    if (error != 0 && link_failed != nullptr) *link_failed = true;
  }
  if (error == 0) error = steps.Rename(named_, name);
  if (error == 0) {
    TTemporaryNames::Unregister(named_);
    named_.clear();
    return 0;
  }
  if (!named_.empty()) {
    unlink(named_.c_str());
    TTemporaryNames::Unregister(named_);
    named_.clear();
  }
  return error;
}

void TPendingFile::Drop() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!named_.empty()) {
    unlink(named_.c_str());
    TTemporaryNames::Unregister(named_);
    named_.clear();
  }
  size_ = 0;
}

}  // namespace vindrel::posix
