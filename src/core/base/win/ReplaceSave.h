#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/PendingFile.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The save of an existing disk file in a folder that takes a new file. The new content goes into
// a TPendingFile beside it. At commit the file is opened as the share rule says (held for writing
// elsewhere: 32); the pending file takes its attributes, owner and access rights, checked (see
// CarryLook), and is renamed over it in one step. If anything cannot be carried over, or the
// rename is refused (another program holds the file open, sharing it for writing), the save goes
// on as a TInPlaceSave with the same content; if the file went away, the content is saved as a
// new file of that name. A kill leaves the old file or the new one, and the system removes the
// pending file (see TPendingFile). A device is written as the stream it is.
class TReplaceSave final : public ISaveFile {
 public:
  // full_name: name's full name (FullNameOf), found as the save began.
  TReplaceSave(const TSteps& steps, std::string name, std::string full_name,
               std::unique_ptr<TPendingFile> content)
      : steps_(steps),
        name_(std::move(name)),
        full_name_(std::move(full_name)),
        content_(std::move(content)) {}
  ~TReplaceSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  int Replace();
  int GoInPlace();

  TSteps steps_;
  std::string name_;
  std::string full_name_;
  std::unique_ptr<TPendingFile> content_;
};

}  // namespace vindrel::win
