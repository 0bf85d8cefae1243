#pragma once

#include <windows.h>

#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/ContentSpool.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The save of an existing disk file that is rewritten where it is: one held open by another
// program that lets it be written but not replaced, one in a folder that takes no new file, one
// whose attributes, owner or access rights a new file could not take. Only a file this user may
// read goes this way: the old content of one that cannot be read could not be kept, so its save
// is refused (code 5) before anything changes.
//
// The new content waits in a TContentSpool. At commit the file is opened as the share rule says
// (held for writing elsewhere: 32); its complete old content is copied to a recovery copy (see
// TRecoveryCopy) and flushed; then the new content is written, the end set and the file flushed;
// only then the copy goes. A failure on the way puts the old content back from the copy (and
// keeps the copy if that fails too). A kill leaves the old content, the new one, or a mix with
// the complete old content in the recovery copy, which the next save reports.
class TInPlaceSave final : public ISaveFile {
 public:
  // full_name: name's full name (FullNameOf), found as the save began; it names the recovery
  // copy in the user's folder.
  TInPlaceSave(const TSteps& steps, std::string name, std::string full_name, TContentSpool content)
      : steps_(steps),
        name_(std::move(name)),
        full_name_(std::move(full_name)),
        content_(std::move(content)) {}
  ~TInPlaceSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  int Rewrite(HANDLE target);

  TSteps steps_;
  std::string name_;
  std::string full_name_;
  TContentSpool content_;
  bool over_ = false;
};

}  // namespace vindrel::win
