#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/PendingFile.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// The save of a name not there yet. The name is created at once (O_CREAT|O_EXCL, with the
// kernel's protections, as a shell's ">" would), empty and held with the exclusive lock, so a
// second program opening it meanwhile is refused. The content goes into an unnamed file in the
// same folder; at commit that file takes the empty file's mode and replaces it in one step. So the
// name never holds part of a script: a kill leaves it empty. A failed or abandoned save removes
// the name while it is still the empty file this save made.
class TNewNameSave final : public ISaveFile {
 public:
  // Fails with EEXIST when the name is there; then nothing was made.
  static int Begin(const TSteps& steps, const std::string& name, std::unique_ptr<ISaveFile>& save);
  ~TNewNameSave() override;

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  TNewNameSave(const TSteps& steps, std::string name) : steps_(steps), name_(std::move(name)) {}

  TSteps steps_;
  std::string name_;
  int held_ = -1;  // the empty file under the name
  struct stat created_ {};
  TPendingFile content_;
};

// content, synced and given the mode the system gave the empty file made under name (created),
// replaces that file, which must still stand under name.
int ReplaceEmptyFile(const TSteps& steps, const std::string& name, const struct stat& created,
                     TPendingFile& content);

// Puts content under name, which is not there (any more): name is made empty, then replaced by
// content in one step. Used where a target went away while it was saved.
int SaveUnderNewName(const TSteps& steps, const std::string& name, TPendingFile& content);

}  // namespace vindrel::posix
