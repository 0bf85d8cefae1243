// Windows names split at their last "\\" or "/"; "C:" starts a name on drive C.
#include "core/base/FilePaths.h"

namespace vindrel {
namespace {

std::size_t LastSlash(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash == std::string_view::npos && name.size() >= 2 && name[1] == ':') return 1;
  return slash;
}

}  // namespace

std::string FolderOf(std::string_view name) {
  const std::size_t slash = LastSlash(name);
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  if (slash == 1 && name[1] == ':') return std::string(name.substr(0, 2));  // "C:x": drive C
  if (slash == 2 && name[1] == ':') return std::string(name.substr(0, 3));  // "C:\\x": its root
  return std::string(name.substr(0, slash));
}

std::string BaseNameOf(std::string_view name) {
  const std::size_t slash = LastSlash(name);
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace vindrel
