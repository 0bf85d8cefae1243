/*
 * Passes file calls on to another file system, except those told to fail. Each operation first
 * asks Next, which counts the call under its kind and returns the error to inject, or 0 to go
 * ahead. An injected error is returned without touching the inner file system, with Close as the
 * one exception. Several operations share a kind, so a fault's number counts them together.
 */
#include "core/base/FaultyFileSystem.h"

namespace vindrel {

// The count is not restarted here: nth is measured from the last Reset, or from the start. After
// two reads, FailAt(kRead, 3, e) hits the very next one, while an nth of 2 is already past and
// does not fire.
void TFaultyFileSystem::FailAt(FsCall kind, int nth, int error) {
  Fault& fault = Slot(kind);
  fault.nth = nth;
  fault.error = error;
  fault.from_on = false;
}

void TFaultyFileSystem::FailFrom(FsCall kind, int nth, int error) {
  FailAt(kind, nth, error);
  // Set after FailAt, which clears it. With an nth already passed, the next call of this kind
  // fails at once.
  Slot(kind).from_on = true;
}

// Drops the counts along with the faults, so numbering begins again at 1.
void TFaultyFileSystem::Reset() {
  faults_ = {};
}

int TFaultyFileSystem::Next(FsCall kind) {
  Fault& fault = Slot(kind);
  ++fault.count;
  // An nth of 0 means no fault is set. The call has been counted all the same, and without this
  // test a from_on fault would match every count.
  if (fault.nth == 0) return 0;
  // With nth 2, calls 1, 2, 3 give 0, error, 0 for a single fault and 0, error, error with
  // from_on.
  const bool hit = fault.from_on ? fault.count >= fault.nth : fault.count == fault.nth;
  return hit ? fault.error : 0;
}

int TFaultyFileSystem::OpenForReading(const std::string& path, int& fd) {
  if (int error = Next(FsCall::kOpen)) return error;
  return inner_.OpenForReading(path, fd);
}

int TFaultyFileSystem::OpenForWriting(const std::string& path, int& fd) {
  if (int error = Next(FsCall::kOpen)) return error;
  return inner_.OpenForWriting(path, fd);
}

int TFaultyFileSystem::CreateUnique(const std::string& folder, const std::string& prefix,
                                    unsigned mode, std::string& path, int& fd) {
  // Shares its count with both opens: after one OpenForReading, this is open number 2. On an
  // injected error path and fd keep what the caller had in them.
  if (int error = Next(FsCall::kOpen)) return error;
  return inner_.CreateUnique(folder, prefix, mode, path, fd);
}

int TFaultyFileSystem::Read(int fd, char* buffer, std::size_t size, std::size_t& done) {
  // done is left unset on an injected failure, so callers must look at the result first.
  if (int error = Next(FsCall::kRead)) return error;
  return inner_.Read(fd, buffer, size, done);
}

int TFaultyFileSystem::Write(int fd, const char* data, std::size_t size, std::size_t& done) {
  if (int error = Next(FsCall::kWrite)) return error;
  return inner_.Write(fd, data, size, done);
}

int TFaultyFileSystem::Sync(int fd) {
  if (int error = Next(FsCall::kSync)) return error;
  return inner_.Sync(fd);
}

int TFaultyFileSystem::SyncFolder(const std::string& folder) {
  // Counted with Sync: when a file is synced and then its folder, the folder is number 2.
  if (int error = Next(FsCall::kSync)) return error;
  return inner_.SyncFolder(folder);
}

int TFaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int error = Next(FsCall::kRename)) return error;
  return inner_.Rename(from, to);
}

int TFaultyFileSystem::Close(int fd) {
  // Asked before the real close but returned after it, so a test of failing closes leaks no
  // descriptors. The injected error wins over the real result.
  const int error = Next(FsCall::kClose);
  const int result = inner_.Close(fd);  // the descriptor is released in every case
  return error != 0 ? error : result;
}

int TFaultyFileSystem::Lock(int fd, bool exclusive) {
  if (int error = Next(FsCall::kLock)) return error;
  return inner_.Lock(fd, exclusive);
}

int TFaultyFileSystem::Stat(const std::string& path, struct stat& info) {
  if (int error = Next(FsCall::kStat)) return error;
  return inner_.Stat(path, info);
}

int TFaultyFileSystem::LinkStat(const std::string& path, struct stat& info) {
  if (int error = Next(FsCall::kStat)) return error;
  return inner_.LinkStat(path, info);
}

int TFaultyFileSystem::FileStat(int fd, struct stat& info) {
  if (int error = Next(FsCall::kStat)) return error;
  return inner_.FileStat(fd, info);
}

int TFaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  // Links read and folders listed count as kStat too, together with the three stat calls, which
  // matters when choosing nth.
  if (int error = Next(FsCall::kStat)) return error;
  return inner_.ReadLink(path, target);
}

int TFaultyFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  if (int error = Next(FsCall::kStat)) return error;
  return inner_.ListFolder(folder, names);
}

int TFaultyFileSystem::Remove(const std::string& path) {
  if (int error = Next(FsCall::kRemove)) return error;
  return inner_.Remove(path);
}

int TFaultyFileSystem::SetMode(int fd, unsigned mode) {
  if (int error = Next(FsCall::kMode)) return error;
  return inner_.SetMode(fd, mode);
}

}  // namespace vindrel
