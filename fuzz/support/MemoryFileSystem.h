#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/base/FileSystem.h"

namespace vindrel::fuzz {

// A file access over files held in memory, for reading only: fuzz runs touch no disk.
//
// Files are added with Put; every name is taken literally, and "folder/name" lists name in
// folder. Each read hands out at most ReadLimit bytes (0: as many as asked), so that short reads
// split the data the way a pipe or a slow disk would. Opens for writing and every other change
// fail with EROFS. Descriptors count from 1000 and are checked: a call on a descriptor that is
// not open fails with EBADF, and OpenCount tells how many are still open.
class TMemoryFileSystem final : public IFileSystem {
 public:
  void Put(const std::string& path, std::string bytes);
  void SetReadLimit(std::size_t limit) { read_limit_ = limit; }
  int OpenCount() const { return static_cast<int>(open_.size()); }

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
  struct OpenFile {
    const std::string* bytes;
    std::size_t pos;
  };
  static void FillStat(const std::string& bytes, struct stat& info);

  std::map<std::string, std::string> files_;
  std::map<int, OpenFile> open_;
  int next_fd_ = 1000;
  std::size_t read_limit_ = 0;
};

}  // namespace vindrel::fuzz
