#pragma once

#include <windows.h>

#include <string>

#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// The recovery copy of an in-place save on Windows (the rule of its name and place is in
// RecoveryCopy.h): beside the file where its folder takes a new file, else in
// %LOCALAPPDATA%\Vindrel. Made whole and flushed, with its folder entry, before the first byte of
// the file changes; removed only by Remove, once the file's new content is durable or its old
// content is back.
class TRecoveryCopy {
 public:
  TRecoveryCopy() = default;
  ~TRecoveryCopy();  // lets the copy go, but leaves it where it is
  TRecoveryCopy(const TRecoveryCopy&) = delete;
  TRecoveryCopy& operator=(const TRecoveryCopy&) = delete;

  // Copies target's whole content (target_name's file, open for reading; full_name its full name)
  // into a new copy, which gets its name only once it is complete and flushed.
  int Make(const TSteps& steps, const std::string& target_name, const std::string& full_name,
           HANDLE target);
  // Writes the copy's content back over target from its start, ends and flushes the file.
  int PutBack(const TSteps& steps, HANDLE target);
  void Remove() noexcept;  // the copy is otherwise left where it is
  const std::string& Path() const { return name_; }

  // The copy an interrupted in-place save of name (full_name its full name) left, its maker gone
  // (ItsMakerRuns), while it differs from the file; "" when there is none. A copy that holds what
  // the file holds is removed.
  static std::string LeftBehind(const std::string& name, const std::string& full_name);

 private:
  std::string name_;
  HANDLE held_ = INVALID_HANDLE_VALUE;  // open for writing from the naming to Remove
};

// The full name of name (GetFullPathNameA: the current folder's, no link followed); name itself
// where it has none.
std::string FullNameOf(const std::string& name);

}  // namespace vindrel::win
