#include "core/base/win/NewNameSave.h"

namespace vindrel::win {

TNewNameSave::TNewNameSave(const TSteps& steps, std::string name, HANDLE held)
    : steps_(steps), name_(std::move(name)), held_(held) {
  content_.Open(steps_, name_);  // else the content goes into the held file
}

int TNewNameSave::Write(const char* data, std::size_t size) {
  if (over_) return ERROR_INVALID_HANDLE;
  if (content_.IsOpen()) return content_.Write(steps_, data, size);
  return steps_.WriteAll(held_, data, size);
}

int TNewNameSave::CommitHeld() {
  if (int error = steps_.Sync(held_)) return error;
  const int fault = steps_.Fault(FsCall::kClose);
  const BOOL closed = CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
  return fault != 0 ? fault : closed ? 0 : LastError();
}

// Where the rename is refused, the content is written into the (still empty) file of the name.
int TNewNameSave::FillName() {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (int error = steps_.Open(name_, GENERIC_WRITE, OPEN_EXISTING, file)) return error;
  int error = content_.CopyTo(steps_, file);
  if (error == 0) error = steps_.Sync(file);
  CloseHandle(file);
  return error;
}

int TNewNameSave::Commit() {
  if (over_) return ERROR_INVALID_HANDLE;
  int error = 0;
  if (!content_.IsOpen()) {
    error = CommitHeld();
  } else {
    // The held file is let go first: a file that is open cannot be replaced.
    error = content_.Sync(steps_);
    if (error == 0) error = steps_.Fault(FsCall::kClose);
    if (error == 0) {
      CloseHandle(held_);
      held_ = INVALID_HANDLE_VALUE;
      if (content_.GiveName(steps_, name_, true) != 0) error = FillName();
    }
  }
  if (error != 0) {
    Abandon();
    return error;
  }
  over_ = true;
  return 0;
}

void TNewNameSave::Abandon() noexcept {
  if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
  if (!over_) DeleteFileA(name_.c_str());
  content_.Drop();
  over_ = true;
}

}  // namespace vindrel::win
