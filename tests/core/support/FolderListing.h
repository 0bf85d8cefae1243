#pragma once

#include <string>
#include <vector>

namespace vindrel::test {

// The names in a folder, hidden ones included, sorted; throws std::runtime_error.
std::vector<std::string> FolderNames(const std::string& folder);

// The permission bits (07777) of a file, or throws std::runtime_error.
unsigned ModeOf(const std::string& path);

}  // namespace vindrel::test
