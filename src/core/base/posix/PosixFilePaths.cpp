// POSIX names split at their last "/".
#include "core/base/FilePaths.h"

namespace vindrel {

std::string FolderOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The root keeps its slash: cutting "/a" at 0 would give "", which names no folder.
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

std::string BaseNameOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  // "a/" gives "", which IsExistingFile takes as no file.
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace vindrel
