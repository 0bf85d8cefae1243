// What POSIX says for a failure of its file access.
#include <cstring>

#include "core/base/FileSystem.h"
#include "core/base/posix/FolderMissing.h"

namespace vindrel {

std::string SystemErrorText(int error) {
  return std::strerror(error == posix::kFolderMissing ? ENOENT : error);
}

}  // namespace vindrel
