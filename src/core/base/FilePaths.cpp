#include "core/base/FilePaths.h"

// The splitting of names at their folder is the platform's (posix/, win/); these are the same on
// every platform.
namespace vindrel {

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
