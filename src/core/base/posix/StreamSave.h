#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/ContentSpool.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The save of a stream: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N (written through a
// copy of descriptor N, so a file opened for append stays appended to), and any other target that
// is not a regular file (FIFO, terminal, device), never truncated or replaced. A stream cannot
// take back what it got, so the content waits in an unnamed file in the temporary folder (TMPDIR,
// else /tmp; memory where that has no room) and goes out at commit: nothing of it outlives the
// process.
class TStreamSave final : public ISaveFile {
 public:
  // The descriptor a name such as /dev/stdout or /proc/self/fd/3 stands for, or -1.
  static int DescriptorNamed(const std::string& name);
  // descriptor: the one the name stands for, or -1 to open the name at commit.
  static int Begin(const TSteps& steps, const std::string& name, int descriptor,
                   std::unique_ptr<ISaveFile>& save);

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override { done_ = true; }

 private:
  TStreamSave(const TSteps& steps, std::string name, int descriptor);

  TSteps steps_;
  std::string name_;
  int descriptor_;
  TContentSpool content_;
  bool done_ = false;
};

// Opens name for writing alone (a FIFO without a reader fails with ENXIO at once) and writes the
// whole content to it at its position.
int WriteStreamNamed(const TSteps& steps, const std::string& name, const TContentSpool& content);

}  // namespace vindrel::posix
