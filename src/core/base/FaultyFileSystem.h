#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/base/FileSystem.h"

namespace vindrel {

// A file access that forwards every call to another one and makes chosen calls fail, so that
// tests can make each step of an operation fail in turn.
//
// Calls are counted per kind (FsCall), from 1. FailAt(kind, n, error) makes the n-th call of that
// kind fail with the errno value error; FailFrom makes that call and every later one of its kind
// fail. A failing call does nothing, except Close, which still releases the descriptor. Reset()
// clears counts and faults.
//
//   TFaultyFileSystem faulty(SystemFileSystem());
//   faulty.FailAt(FsCall::kWrite, 2, ENOSPC);
//   TLineFile file(&faulty);  // or: ScopedFileSystem scope(faulty); TLineFile file;
class TFaultyFileSystem final : public IFileSystem {
 public:
  explicit TFaultyFileSystem(IFileSystem& inner) : inner_(inner) {}

  void FailAt(FsCall kind, int nth, int error);
  void FailFrom(FsCall kind, int nth, int error);
  int Count(FsCall kind) const { return Slot(kind).count; }
  void Reset();

  int OpenForReading(const std::string& path, int& fd) override;
  int OpenForWriting(const std::string& path, int& fd) override;
  int CreateUnique(const std::string& folder, const std::string& prefix, unsigned mode,
                   std::string& path, int& fd) override;
  int Read(int fd, char* buffer, std::size_t size, std::size_t& done) override;
  int Write(int fd, const char* data, std::size_t size, std::size_t& done) override;
  int Sync(int fd) override;
  int SyncFolder(const std::string& folder) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Close(int fd) override;
  int Lock(int fd, bool exclusive) override;
  int Stat(const std::string& path, struct stat& info) override;
  int LinkStat(const std::string& path, struct stat& info) override;
  int FileStat(int fd, struct stat& info) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  int Remove(const std::string& path) override;
  int SetMode(int fd, unsigned mode) override;

 private:
  struct Fault {
    int count = 0;
    int nth = 0;  // 0: no fault
    int error = 0;
    bool from_on = false;
  };
  Fault& Slot(FsCall kind) { return faults_[static_cast<int>(kind)]; }
  const Fault& Slot(FsCall kind) const { return faults_[static_cast<int>(kind)]; }
  // Counts a call of kind; returns the errno value it must fail with, or 0.
  int Next(FsCall kind);

  IFileSystem& inner_;
  std::array<Fault, kFsCallKinds> faults_{};
};

}  // namespace vindrel
