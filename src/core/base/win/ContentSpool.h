#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "core/base/win/PendingFile.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// New content held until an in-place save's commit: in a TPendingFile beside the target (which
// the system removes however the process ends), or in memory where the target's folder takes no
// new file.
class TContentSpool {
 public:
  TContentSpool() = default;
  explicit TContentSpool(std::unique_ptr<TPendingFile> file) : file_(std::move(file)) {}

  int Write(const TSteps& steps, const char* data, std::size_t size);
  // Writes the whole content to to at to's position.
  int CopyTo(const TSteps& steps, HANDLE to) const;
  // Lets the content go.
  void Clear() noexcept;

 private:
  std::unique_ptr<TPendingFile> file_;
  std::string memory_;
};

}  // namespace vindrel::win
