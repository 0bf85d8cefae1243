#pragma once

#include <string>

namespace vindrel::test {

// The bytes the window's handlers save, run in this process on the core: a fresh list table
// loaded from list_path, a fresh template editor opened from template_path, the script
// generated and saved to a file in a folder of its own. Throws what the steps throw.
std::string CoreScriptBytes(const std::string& list_path, const std::string& template_path);

}  // namespace vindrel::test
