#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/InPlaceSave.h"
#include "core/base/posix/PendingFile.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The save of a regular file the new one can stand in for in everything but content (no link in
// the name, one hard link, a folder the user may write, not another owner's file in a sticky
// folder). The new content goes into an unnamed file in its folder, which at commit takes owner,
// group, mode and every extended attribute (the ACL with them) and is renamed over the target,
// the signals that end the program held meanwhile. If anything cannot be carried over, or the
// folder runs out of room, the save goes on as a TInPlaceSave; if the target went away, the
// content is saved as a new name.
class TReplaceSave final : public ISaveFile {
 public:
  // resolved: name's full name (see TInPlaceSave::Begin); target: what lstat said of name.
  // Fails when no file can be made beside the target; the caller then goes in place.
  static int Begin(const TSteps& steps, const std::string& name, const std::string& resolved,
                   const struct stat& target, std::unique_ptr<ISaveFile>& save);
  ~TReplaceSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  TReplaceSave(const TSteps& steps, std::string name, std::string resolved,
               const struct stat& target)
      : steps_(steps), name_(std::move(name)), resolved_(std::move(resolved)), target_(target) {}
  int GoInPlace();
  int Replace(int target);

  TSteps steps_;
  std::string name_;
  std::string resolved_;
  struct stat target_ {};
  TPendingFile content_;
  std::unique_ptr<TInPlaceSave> in_place_;  // once the save went in place
};

}  // namespace vindrel::posix
