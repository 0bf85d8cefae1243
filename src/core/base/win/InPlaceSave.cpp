/*
 * Collects the new content and touches the target only in Commit, which ends the save whether it
 * succeeds or not.
 */
#include "core/base/win/InPlaceSave.h"

#include "core/base/win/WindowsRecoveryCopy.h"

namespace vindrel::win {

int TInPlaceSave::Write(const char* data, std::size_t size) {
  if (over_) return ERROR_INVALID_HANDLE;
  return content_.Write(steps_, data, size);
}

int TInPlaceSave::Rewrite(HANDLE target) {
  // What is not a disk file has no old content to keep and no end to set.
  if (GetFileType(target) != FILE_TYPE_DISK) return content_.CopyTo(steps_, target);
  TRecoveryCopy copy;
  if (int error = copy.Make(steps_, name_, full_name_, target)) return error;
  int error = Rewind(target);
  if (error == 0) error = content_.CopyTo(steps_, target);
  if (error == 0) error = steps_.Truncate(target);
  if (error == 0) error = steps_.Sync(target);
  // PutBack runs only after a failure. The copy goes once the target is whole again, new or old;
  // error still tells the first failure.
  if (error == 0 || copy.PutBack(TSteps(nullptr), target) == 0) copy.Remove();
  return error;
}

int TInPlaceSave::Commit() {
  if (over_) return ERROR_INVALID_HANDLE;
  HANDLE target = INVALID_HANDLE_VALUE;
  int error = steps_.Open(name_, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, target);
  if (error == 0) {
    error = Rewrite(target);
    CloseHandle(target);
  }
  Abandon();
  return error;
}

void TInPlaceSave::Abandon() noexcept {
  content_.Clear();
  over_ = true;
}

}  // namespace vindrel::win
