#include "core/base/win/StreamSave.h"

namespace vindrel::win {

int TStreamSave::Write(const char* data, std::size_t size) {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  return steps_.WriteAll(device_, data, size);
}

int TStreamSave::Commit() {
  if (device_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  const int fault = steps_.Fault(FsCall::kClose);
  const BOOL closed = CloseHandle(device_);
  device_ = INVALID_HANDLE_VALUE;
  return fault != 0 ? fault : closed ? 0 : LastError();
}

void TStreamSave::Abandon() noexcept {
  if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
  device_ = INVALID_HANDLE_VALUE;
}

}  // namespace vindrel::win
