/*
 * Collects written bytes and plays them back, holding them either all in memory_ or all in the
 * file behind fd_. Write picks the place and may move everything from one to the other; ReadAt and
 * WriteTo look at fd_ to find it. size_ grows only after a write has wholly succeeded, so it marks
 * the end of the valid content whatever a failed write left in the file.
 */
#include "core/base/posix/ContentSpool.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vindrel::posix {
namespace {

constexpr std::size_t kInMemory = 16 * 1024 * 1024;
constexpr std::size_t kBlock = 1 << 20;

}  // namespace

TContentSpool::TContentSpool(const TSteps& steps, std::vector<std::string> folders)
    : steps_(steps), folders_(std::move(folders)) {}

TContentSpool::~TContentSpool() {
  Clear();
}

void TContentSpool::Clear() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // The swap gives the memory back, where clear() may keep the capacity.
  std::string().swap(memory_);
  size_ = 0;
}

int TContentSpool::MoveToFile() {
  const TSteps quiet(nullptr);  // the spool's own place: a failure only keeps it in memory
  for (const std::string& folder : folders_) {
    int fd = -1;
    if (quiet.OpenUnnamed(folder, fd) != 0) continue;
    if (quiet.WriteAll(fd, memory_.data(), memory_.size()) == 0) {
      fd_ = fd;
      std::string().swap(memory_);
      return 0;
    }
    close(fd);
  }
  // No folder worked: the content is still whole in memory_, and the next Write over the limit
  // tries again.
  return 0;
}

int TContentSpool::MoveToMemory() {
  std::string all;
  try {
    all.resize(static_cast<std::size_t>(size_));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  // Reads only size_ bytes, which leaves out the tail of a failed write; on an error the file
  // stays in use.
  if (int error = ReadAt(0, all.data(), all.size())) return error;
  close(fd_);
  fd_ = -1;
  memory_ = std::move(all);
  folders_.clear();  // no file again: its disk had no room
  return 0;
}

int TContentSpool::Write(const char* data, std::size_t size) {
  // A total of exactly 16 MiB stays in memory; with one byte more the content so far moves first,
  // then data follows at offset size_.
  if (fd_ < 0 && !folders_.empty() && memory_.size() + size > kInMemory) {
    if (int error = MoveToFile()) return error;
  }
  if (fd_ >= 0) {
    const int error = steps_.WriteAll(fd_, data, size, size_);
    if (error == 0) {
      size_ += static_cast<off_t>(size);
      return 0;
    }
    if (!IsOutOfRoom(error)) return error;
    // The file's disk is full; memory may still have room.
    if (int move_error = MoveToMemory()) return move_error;
  }
  try {
    memory_.append(data, size);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  size_ += static_cast<off_t>(size);
  return 0;
}

int TContentSpool::Take(int fd, off_t size) {
  std::string block(kBlock, '\0');
  for (off_t offset = 0; offset < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(size - offset, static_cast<off_t>(block.size())));
    std::size_t got = 0;
    if (int error = steps_.ReadAt(fd, block.data(), want, offset, got)) return error;
    // The source ended before size bytes; blocks already taken stay in the spool.
    if (got == 0) return EIO;
    if (int error = Write(block.data(), got)) return error;
    offset += static_cast<off_t>(got);
  }
  return 0;
}

// In memory nothing checks the range: offset + size must not exceed size_.
int TContentSpool::ReadAt(off_t offset, char* buffer, std::size_t size) const {
  if (fd_ < 0) {
    std::memcpy(buffer, memory_.data() + offset, size);
    return 0;
  }
  while (size > 0) {
    const ssize_t got = pread(fd_, buffer, size, offset);
    if (got == -1 && errno == EINTR) continue;
    if (got == -1) return errno;
    if (got == 0) return EIO;
    buffer += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

int TContentSpool::WriteTo(int fd, bool at_offsets) const {
  std::string block;
  for (off_t offset = 0; offset < size_;) {
    // For example, 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    const std::size_t take = static_cast<std::size_t>(std::min<off_t>(size_ - offset, kBlock));
    const char* data = memory_.data() + offset;
    if (fd_ >= 0) {
      block.resize(take);
      if (int error = ReadAt(offset, block.data(), take)) return error;
      data = block.data();
    }
    if (int error = steps_.WriteAll(fd, data, take, at_offsets ? offset : -1)) return error;
    offset += static_cast<off_t>(take);
  }
  return 0;
}

}  // namespace vindrel::posix
