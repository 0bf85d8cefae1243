/*
 * Keeps content in the pending file where there is one, else in a string.
 */
#include "core/base/win/ContentSpool.h"

namespace vindrel::win {

int TContentSpool::Write(const TSteps& steps, const char* data, std::size_t size) {
  if (file_ != nullptr) return file_->Write(steps, data, size);
  memory_.append(data, size);
  return 0;
}

int TContentSpool::CopyTo(const TSteps& steps, HANDLE to) const {
  if (file_ != nullptr) return file_->CopyTo(steps, to);
  return steps.WriteAll(to, memory_.data(), memory_.size());
}

void TContentSpool::Clear() noexcept {
  file_.reset();
  // A mere clear() could keep the room; the swap lets it go.
  std::string().swap(memory_);
}

}  // namespace vindrel::win
