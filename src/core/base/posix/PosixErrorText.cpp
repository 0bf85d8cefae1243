// What POSIX says for a failure of its file access.
#include <cstring>

#include "core/base/FileSystem.h"

namespace vindrel {

std::string SystemErrorText(int error) {
  return std::strerror(error);
}

}  // namespace vindrel
