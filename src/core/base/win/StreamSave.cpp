/*
 * Gathers the content of a stream save and lets nothing out before Commit, which copies the spool
 * to the stream, then clears the one and closes the other. Abandon drops the content unsent. In
 * both, stream_ becomes INVALID_HANDLE_VALUE, which marks the save as over: Write and Commit then
 * return ERROR_INVALID_HANDLE, and the destructor's Abandon closes nothing twice.
 */
#include "core/base/win/StreamSave.h"

#include <memory>

#include "core/base/win/PendingFile.h"

namespace vindrel::win {
namespace {

// A pending file in the temporary folder, or none where that takes no new file.
std::unique_ptr<TPendingFile> PendingFileInTemporaryFolder(const TSteps& steps) {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // A result above MAX_PATH is the size the buffer would need, and folder then holds no path.
  if (length == 0 || length > MAX_PATH) return nullptr;
  auto file = std::make_unique<TPendingFile>();
  if (file->Open(steps, std::string(folder, length) + "vindrel-stream") != 0) return nullptr;
  return file;
}

}  // namespace

HANDLE TStreamSave::StandardHandleNamed(const std::string& name) {
  DWORD which = 0;
  if (name == "/dev/stdout") {
    which = STD_OUTPUT_HANDLE;
  } else if (name == "/dev/stderr") {
    which = STD_ERROR_HANDLE;
  } else {
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE standard = GetStdHandle(which);
  HANDLE copy = INVALID_HANDLE_VALUE;
  // GetStdHandle gives null where the process has no such handle. The duplicate lets the save
  // close its handle while the process keeps its own.
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

TStreamSave::TStreamSave(const TSteps& steps, HANDLE stream)
    : steps_(steps), stream_(stream), content_(PendingFileInTemporaryFolder(steps)) {}

int TStreamSave::Write(const char* data, std::size_t size) {
  if (stream_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  return content_.Write(steps_, data, size);
}

int TStreamSave::Commit() {
  if (stream_ == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  int error = content_.CopyTo(steps_, stream_);
  content_.Clear();
  const int fault = steps_.Fault(FsCall::kClose);
  const BOOL closed = CloseHandle(stream_);
  stream_ = INVALID_HANDLE_VALUE;
  // The first failure wins: a failed copy hides a failed close. LastError still belongs to
  // CloseHandle, so no system call may come between them.
  if (error == 0) error = fault != 0 ? fault : closed ? 0 : LastError();
  return error;
}

void TStreamSave::Abandon() noexcept {
  content_.Clear();
  if (stream_ != INVALID_HANDLE_VALUE) CloseHandle(stream_);
  stream_ = INVALID_HANDLE_VALUE;
}

}  // namespace vindrel::win
