#include "core/base/FilePaths.h"

namespace vindrel {

namespace {
#ifdef _WIN32
// Windows takes "\\" and "/" alike, and "C:" starts a name on drive C.
std::size_t LastSlash(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash == std::string_view::npos && name.size() >= 2 && name[1] == ':') return 1;
  return slash;
}
#else
std::size_t LastSlash(std::string_view name) {
  return name.rfind('/');
}
#endif
}  // namespace

std::string FolderOf(std::string_view name) {
  const std::size_t slash = LastSlash(name);
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
#ifdef _WIN32
  if (slash == 1 && name[1] == ':') return std::string(name.substr(0, 2));  // "C:x": drive C
  if (slash == 2 && name[1] == ':') return std::string(name.substr(0, 3));  // "C:\\x": its root
#endif
  return std::string(name.substr(0, slash));
}

std::string BaseNameOf(std::string_view name) {
  const std::size_t slash = LastSlash(name);
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string DefaultExtensionOf(std::string_view stored) {
  const std::size_t start = stored.find_first_not_of("*.");
  if (start == std::string_view::npos) return {};
  const std::string_view ext = stored.substr(start);
  return ext.find_first_of("*?") == std::string_view::npos ? std::string(ext) : std::string();
}

}  // namespace vindrel
