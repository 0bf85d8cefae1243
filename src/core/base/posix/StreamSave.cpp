/*
 * Gathers what is saved to a stream in a spool and sends it out only at commit. The number
 * DescriptorNamed finds, passed on to Begin, decides whether Commit writes through a copy of that
 * descriptor or opens the name. Commit works once: after it, or after Abandon, Write and Commit
 * give EBADF.
 */
#include "core/base/posix/StreamSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/base/posix/PosixTemporaryFiles.h"

namespace vindrel::posix {

int TStreamSave::DescriptorNamed(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0 || name.size() == length) continue;
    const std::string digits = name.substr(length);
    // Nine digits at most keep the number within an int for atoi: "/dev/fd/12" gives 12,
    // "/dev/fd/3x" gives -1.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
      return -1;
    }
    return std::atoi(digits.c_str());
  }
  return -1;
}

TStreamSave::TStreamSave(const TSteps& steps, std::string name, int descriptor)
    : steps_(steps),
      name_(std::move(name)),
      descriptor_(descriptor),
      content_(steps, {TemporaryFolder()}) {}

int TStreamSave::Begin(const TSteps& steps, const std::string& name, int descriptor,
                       std::unique_ptr<ISaveFile>& save) {
  if (descriptor >= 0) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags == -1) return errno;
    // O_RDONLY is zero, so the access mode is masked out and compared, not tested as a bit.
    if ((flags & O_ACCMODE) == O_RDONLY) return EACCES;
  }
  save.reset(new TStreamSave(steps, name, descriptor));
  return 0;
}

int TStreamSave::Write(const char* data, std::size_t size) {
  if (done_) return EBADF;
  return content_.Write(data, size);
}

int TStreamSave::Commit() {
  if (done_) return EBADF;
  done_ = true;
  if (descriptor_ < 0) {
    const int error = WriteStreamNamed(steps_, name_, content_);
    content_.Clear();
    return error;
  }
  const int fd = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (fd == -1) return errno;
  const int error = content_.WriteTo(fd, false);
  // Closes the copy alone; the process's own descriptor stays open.
  const int close_error = steps_.Close(fd);
  content_.Clear();
  return error != 0 ? error : close_error;
}

int WriteStreamNamed(const TSteps& steps, const std::string& name, const TContentSpool& content) {
  int fd = -1;
  if (int error = steps.Open(name, O_WRONLY, 0, fd)) return error;
  const int error = content.WriteTo(fd, false);
  const int close_error = steps.Close(fd);
  // The write's error goes first; a close error counts only where the write went well.
  return error != 0 ? error : close_error;
}

}  // namespace vindrel::posix
