#pragma once

#include <string>
#include <string_view>

namespace vindrel {

// Splitting of file names at their last folder separator, with no access to the disk, by the
// platform's rule ("/" on POSIX; "\\", "/" and a drive's "C:" on Windows).
//   FolderOf("a/b/c") == "a/b", FolderOf("c") == ".", FolderOf("/c") == "/"
//   BaseNameOf("a/b/c") == "c", BaseNameOf("a/b/") == ""
std::string FolderOf(std::string_view name);
std::string BaseNameOf(std::string_view name);
// folder and name with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The extension that a file dialog's stored default extension names, for a typed name without
// one: "*.skv", ".skv" and "skv" all name skv; one that still holds a wildcard ("*.*") names
// none, the empty text.
std::string DefaultExtensionOf(std::string_view stored);

}  // namespace vindrel
