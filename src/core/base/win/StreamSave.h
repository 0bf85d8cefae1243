#pragma once

#include <windows.h>

#include "core/base/FileSystem.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The save of a device (NUL, CON, a serial port): written as the stream it is, as the content
// comes; nothing of it can be taken back, and nothing is removed on a failure.
class TStreamSave final : public ISaveFile {
 public:
  TStreamSave(const TSteps& steps, HANDLE device) : steps_(steps), device_(device) {}
  ~TStreamSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  TSteps steps_;
  HANDLE device_;
};

}  // namespace vindrel::win
