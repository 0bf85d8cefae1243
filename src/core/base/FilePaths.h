#pragma once

#include <string>
#include <string_view>

namespace vindrel {

// Splitting of POSIX file names at their last "/", with no access to the disk.
//   FolderOf("a/b/c") == "a/b", FolderOf("c") == ".", FolderOf("/c") == "/"
//   BaseNameOf("a/b/c") == "c", BaseNameOf("a/b/") == ""
std::string FolderOf(std::string_view name);
std::string BaseNameOf(std::string_view name);
// folder and name with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace vindrel
