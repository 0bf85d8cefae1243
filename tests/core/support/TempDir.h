#pragma once

#include <string>
#include <string_view>

namespace vindrel::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of a name inside the folder.
  std::string File(std::string_view name) const;
  // Writes bytes to a name inside the folder and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole content of a file, or throws std::runtime_error.
std::string ReadFileBytes(const std::string& path);

}  // namespace vindrel::test
