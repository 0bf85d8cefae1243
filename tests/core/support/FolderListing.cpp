/*
 * Reads folder contents and file modes straight from the disk for tests to compare.
 */
#include "support/FolderListing.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace vindrel::test {

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order, so sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path);
  // The mask drops the file type bits: 0100644 gives 0644.
  return info.st_mode & 07777;
}

}  // namespace vindrel::test
