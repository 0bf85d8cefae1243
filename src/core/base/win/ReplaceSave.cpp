#include "core/base/win/ReplaceSave.h"

#include "core/base/win/ContentSpool.h"
#include "core/base/win/FileLook.h"
#include "core/base/win/InPlaceSave.h"

namespace vindrel::win {

int TReplaceSave::Write(const char* data, std::size_t size) {
  if (content_ == nullptr) return ERROR_INVALID_HANDLE;
  return content_->Write(steps_, data, size);
}

int TReplaceSave::GoInPlace() {
  TInPlaceSave in_place(steps_, name_, full_name_, TContentSpool(std::move(content_)));
  return in_place.Commit();
}

int TReplaceSave::Replace() {
  HANDLE target = INVALID_HANDLE_VALUE;
  int error = steps_.Open(name_, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, target);
  // A file this user may write but not read: the replacement needs no read of its content,
  // only of its attributes and security descriptor.
  if (error == ERROR_ACCESS_DENIED) {
    error = steps_.Open(name_, GENERIC_WRITE | FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                        target);
  }
  if (error == ERROR_FILE_NOT_FOUND) {  // gone meanwhile: saved as a new file of that name
    error = content_->Sync(steps_);
    return error != 0 ? error : content_->GiveName(steps_, name_, true);
  }
  if (error != 0) return error;
  if (GetFileType(target) != FILE_TYPE_DISK) {
    error = content_->CopyTo(steps_, target);
    CloseHandle(target);
    return error;
  }
  const int carried = CarryLook(steps_, target, content_->Handle());
  CloseHandle(target);  // a file that is open cannot be replaced
  if (int synced = content_->Sync(steps_)) return synced;
  if (carried != 0 || content_->GiveName(steps_, name_, true) != 0) return GoInPlace();
  return 0;
}

int TReplaceSave::Commit() {
  if (content_ == nullptr) return ERROR_INVALID_HANDLE;
  const int error = Replace();
  Abandon();
  return error;
}

void TReplaceSave::Abandon() noexcept {
  content_.reset();
}

}  // namespace vindrel::win
