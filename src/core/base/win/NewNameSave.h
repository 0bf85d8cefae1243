#pragma once

#include <windows.h>

#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/PendingFile.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The save of a name not there yet. The name is created at once, empty, and held so that others
// may read it but another program that opens it while the save runs gets code 32; the content
// goes into a TPendingFile beside it, which at commit replaces the empty file in one step. So the
// name never holds part of a script: a kill leaves it empty. A failed or abandoned save removes
// it. Where the folder takes no second file, or the rename is refused, the content is written
// into the file of the name itself.
class TNewNameSave final : public ISaveFile {
 public:
  // held: the new, empty file of name, created by the caller and now owned by this save.
  TNewNameSave(const TSteps& steps, std::string name, HANDLE held);
  ~TNewNameSave() override { Abandon(); }

  int Write(const char* data, std::size_t size) override;
  int Commit() override;
  void Abandon() noexcept override;

 private:
  int CommitHeld();
  int FillName();

  TSteps steps_;
  std::string name_;
  HANDLE held_;
  TPendingFile content_;
  bool over_ = false;
};

}  // namespace vindrel::win
