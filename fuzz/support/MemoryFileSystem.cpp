/*
 * Serves files from a map of path to bytes and refuses changes to them. An open adds an entry to a
 * second map, from descriptor to a pointer at the file's bytes and a position; reads move that
 * position and a close erases the entry. Results come back through reference parameters, while the
 * return value is 0 or an errno number.
 */
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vindrel::fuzz {

void TMemoryFileSystem::Put(const std::string& path, std::string bytes) {
  files_[path] = std::move(bytes);
}

void TMemoryFileSystem::FillStat(const std::string& bytes, struct stat& info) {
  // Clearing first leaves device and inode zero for every file, so those fields cannot tell two
  // files apart.
  info = {};
  info.st_mode = S_IFREG | 0644;
  info.st_size = static_cast<off_t>(bytes.size());
  info.st_mtime = 1600000000;  // September 2020: a time the existence test accepts
  info.st_nlink = 1;
}

int TMemoryFileSystem::OpenForReading(const std::string& path, int& fd) {
  const auto file = files_.find(path);
  if (file == files_.end()) return ENOENT;
  // Numbers are never reused, so a descriptor kept after its close gets EBADF instead of reaching
  // a later file.
  fd = next_fd_++;
  // A std::map does not move its elements, so this pointer holds while other files are added.
  open_[fd] = OpenFile{&file->second, 0};
  return 0;
}

int TMemoryFileSystem::OpenForWriting(const std::string&, int&) {
  return EROFS;
}

int TMemoryFileSystem::CreateUnique(const std::string&, const std::string&, unsigned, std::string&,
                                    int&) {
  return EROFS;
}

int TMemoryFileSystem::Read(int fd, char* buffer, std::size_t size, std::size_t& done) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return EBADF;
  OpenFile& open = file->second;
  // The subtraction needs pos at or below the size, so an open file must not be replaced by a
  // shorter one.
  std::size_t take = std::min(size, open.bytes->size() - open.pos);
  // With 10 bytes, a limit of 4 and requests of 8, reads give 4, 4, 2 and then 0, which marks the
  // end without an error.
  if (read_limit_ > 0) take = std::min(take, read_limit_);
  if (take > 0) std::memcpy(buffer, open.bytes->data() + open.pos, take);
  open.pos += take;
  done = take;
  return 0;
}

int TMemoryFileSystem::Write(int, const char*, std::size_t, std::size_t&) {
  return EROFS;
}

int TMemoryFileSystem::Sync(int fd) {
  return open_.count(fd) ? 0 : EBADF;
}

int TMemoryFileSystem::SyncFolder(const std::string&) {
  return 0;
}

int TMemoryFileSystem::Rename(const std::string&, const std::string&) {
  return EROFS;
}

int TMemoryFileSystem::Close(int fd) {
  return open_.erase(fd) == 1 ? 0 : EBADF;
}

int TMemoryFileSystem::Lock(int fd, bool) {
  return open_.count(fd) ? 0 : EBADF;
}

int TMemoryFileSystem::Stat(const std::string& path, struct stat& info) {
  const auto file = files_.find(path);
  if (file == files_.end()) return ENOENT;
  FillStat(file->second, info);
  return 0;
}

int TMemoryFileSystem::LinkStat(const std::string& path, struct stat& info) {
  return Stat(path, info);
}

int TMemoryFileSystem::FileStat(int fd, struct stat& info) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return EBADF;
  FillStat(*file->second.bytes, info);
  return 0;
}

int TMemoryFileSystem::ReadLink(const std::string&, std::string&) {
  return EINVAL;
}

int TMemoryFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  const std::string prefix = folder + "/";
  for (const auto& [path, bytes] : files_) {
    // For folder "/in", "/in/a.skv" gives "a.skv" while "/in/sub/b.skv" is skipped; an unknown
    // folder gives an empty list, not an error.
    if (path.compare(0, prefix.size(), prefix) == 0 &&
        path.find('/', prefix.size()) == std::string::npos) {
      names.push_back(path.substr(prefix.size()));
    }
  }
  return 0;
}

int TMemoryFileSystem::Remove(const std::string&) {
  return EROFS;
}

int TMemoryFileSystem::SetMode(int, unsigned) {
  return EROFS;
}

}  // namespace vindrel::fuzz
