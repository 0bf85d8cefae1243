#pragma once

#include <windows.h>

#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/ContentSpool.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The save of a stream: standard output or standard error named as /dev/stdout or /dev/stderr,
// or a device (NUL, CON, a serial port). A stream cannot take back what it got, so the content
// waits in a pending file in the temporary folder (which the system removes however the process
// ends; memory where that folder takes no new file) and goes out at commit.
class TStreamSave final : public ISaveFile {
 public:
  // The standard handle that a name such as /dev/stdout stands for (a copy of it, which the save
  // closes), or INVALID_HANDLE_VALUE for any other name.
  static HANDLE StandardHandleNamed(const std::string& name);

  TStreamSave(const TSteps& steps, HANDLE stream);
  ~TStreamSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  TSteps steps_;
  HANDLE stream_;
  TContentSpool content_;
};

}  // namespace vindrel::win
