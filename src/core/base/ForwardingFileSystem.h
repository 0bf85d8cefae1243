/*
 * Each override makes one call on the wrapped file access with the arguments it was given and
 * returns that call's result as its own. Nothing is counted, cached or retried here, so error
 * numbers reach the caller as the wrapped object gave them. The only state is the reference to
 * that object, which a derived class reaches through inner().
 */
#pragma once

#include <string>
#include <vector>

#include "core/base/FileSystem.h"

namespace vindrel {

// A file access that hands every call on to another one unchanged. Derive from it to change a
// few calls and keep the rest, as test doubles do.
class TForwardingFileSystem : public IFileSystem {
 public:
  // Only a reference is kept, so inner must outlive this object.
  explicit TForwardingFileSystem(IFileSystem& inner) : inner_(inner) {}

  int OpenForReading(const std::string& path, int& fd) override {
    return inner_.OpenForReading(path, fd);
  }
  int OpenForWriting(const std::string& path, int& fd) override {
    return inner_.OpenForWriting(path, fd);
  }
  int CreateUnique(const std::string& folder, const std::string& prefix, unsigned mode,
                   std::string& path, int& fd) override {
    return inner_.CreateUnique(folder, prefix, mode, path, fd);
  }
  int Read(int fd, char* buffer, std::size_t size, std::size_t& done) override {
    return inner_.Read(fd, buffer, size, done);
  }
  // done goes through by reference and there is no loop here: if the wrapped call takes fewer than
  // size bytes, the caller sees that count and has to deal with the rest.
  int Write(int fd, const char* data, std::size_t size, std::size_t& done) override {
    return inner_.Write(fd, data, size, done);
  }
  int Sync(int fd) override { return inner_.Sync(fd); }
  int SyncFolder(const std::string& folder) override { return inner_.SyncFolder(folder); }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Close(int fd) override { return inner_.Close(fd); }
  int Lock(int fd, bool exclusive) override { return inner_.Lock(fd, exclusive); }
  int Stat(const std::string& path, struct stat& info) override { return inner_.Stat(path, info); }
  int LinkStat(const std::string& path, struct stat& info) override {
    return inner_.LinkStat(path, info);
  }
  int FileStat(int fd, struct stat& info) override { return inner_.FileStat(fd, info); }
  int ReadLink(const std::string& path, std::string& target) override {
    return inner_.ReadLink(path, target);
  }
  int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    return inner_.ListFolder(folder, names);
  }
  int Remove(const std::string& path) override { return inner_.Remove(path); }
  int SetMode(int fd, unsigned mode) override { return inner_.SetMode(fd, mode); }

 protected:
  // An override that wants the plain behaviour calls this or the base method by its qualified
  // name; calling itself unqualified would dispatch back to the override and recurse.
  IFileSystem& inner() { return inner_; }

 private:
  IFileSystem& inner_;
};

}  // namespace vindrel
