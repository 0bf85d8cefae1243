#include "core/base/LineFile.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FilePaths.h"
#include "core/base/FileSystem.h"
#ifdef _WIN32
#include "core/base/win/WindowsFileSystem.h"
#endif

// How line files sit on a POSIX system:
// - Share rule: a file being read holds a shared open-file-description lock (F_OFD_SETLK), a save
//   holds an exclusive one on the file it replaces and on its new content. So readers share a
//   file, and a writer keeps readers and other writers out (code 32). The locks are advisory:
//   programs that take none are not kept out. A file system without such locks is used unlocked.
// - Only regular files are read; a folder, FIFO or device is refused with "File access denied"
//   (without waiting on a FIFO).
// - Safe save: CreateForWriting checks the target (read-only: 5, locked: 32, folder missing: 3)
//   and creates the new content as ".<name>.vindrel-XXXXXX" beside it; FlushAndClose syncs it
//   and renames it over the target, so a failure at any step leaves the old file byte for byte
//   as it was, with nothing left beside it. The new file takes the old one's permission bits (a
//   new name: 0666 less the umask); links in the name are followed to the file they name, which
//   is replaced while the links stay. Owner and hard links of the old file are not carried over.
//   A target that is neither a regular file nor a folder (a device, a FIFO) is written in place,
//   unlocked and unsynced; a FIFO with no reader fails at once with ENXIO (code 1006).
// - Existence test: see IsExistingFileIn.
namespace vindrel {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfData = '\x1A';

// Codes for a step asked of a file in the wrong state (the classic runtime's numbering).
constexpr int kNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

// How many symbolic links a save follows before it gives up on the name (as the system does).
constexpr int kMaxLinks = 40;

// The code of the I/O message table for a failed system call, in the Windows numbering:
//   ENOENT                          2  the file does not exist (see OpenFailureCode for 2 vs 3)
//   ENOTDIR, ENAMETOOLONG, ELOOP    3  a folder in the name is missing, is no folder, or the
//                                      name cannot be resolved
//   EMFILE, ENFILE                  4  too many open files
//   EACCES, EPERM, EROFS, EISDIR    5  access denied (a folder opened as a file included)
//   EAGAIN, ETXTBSY, EBUSY         32  sharing violation: another program holds the file
//   ENOSPC, EDQUOT                112  the disk is full
//   any other errno e      1000 + e    shown as "I/O error 1000+e", so that the system's own
//                                      number can be read off and no Windows code is mimicked
int CodeFor(int error) {
#ifdef _WIN32
  // Windows: the system's own code (see core/base/win/WindowsFileSystem.h).
  if (IsSystemError(error)) return SystemCode(error);
#endif
  switch (error) {
    case ENOENT:
      return io::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return io::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return io::kAccessDenied;
    case EAGAIN:
    case ETXTBSY:
    case EBUSY:
      return io::kSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return io::kSystemDiskFull;
    default:
      return 1000 + error;
  }
}

bool IsFolder(IFileSystem& fs, const std::string& path) {
  struct stat info {};
  return fs.Stat(path, info) == 0 && S_ISDIR(info.st_mode);
}

// An open that found nothing: "File not found" when the folder of the name is there, else
// "Invalid filename".
int OpenFailureCode(IFileSystem& fs, const std::string& name, int error) {
  if (error == ENOENT) {
    return IsFolder(fs, FolderOf(name)) ? io::kFileNotFound : io::kPathNotFound;
  }
  return CodeFor(error);
}

// A name the system cannot take at all.
bool IsUnusableName(const std::string& name) {
  return name.empty() || name.find('\0') != std::string::npos;
}

// A lock that the file system does not offer is no reason to refuse the file; only another
// program's lock is.
bool IsLockConflict(int error) {
  return error == EAGAIN;
}

}  // namespace

struct TLineFile::State {
  enum class Mode { kClosed, kReading, kWriting };

  State(IFileSystem* file_system, std::size_t size) : chosen_fs(file_system), block_size(size) {}

  // Called at every open: the file access of this open, the current one when none was chosen.
  void TakeFileSystem() { fs_ptr = chosen_fs != nullptr ? chosen_fs : &CurrentFileSystem(); }

  IFileSystem* const chosen_fs;
  IFileSystem* fs_ptr = nullptr;
  IFileSystem& Fs() const { return *fs_ptr; }
  const std::size_t block_size;
  std::vector<char> buffer;

  Mode mode = Mode::kClosed;
  std::string name;
  int fd = -1;

  // Reading: buffer[pos, limit) are the bytes not yet taken; limit stops before a Ctrl-Z.
  std::size_t pos = 0;
  std::size_t limit = 0;
  bool at_file_end = false;  // a read gave no more bytes
  bool at_data_end = false;  // the block holds the end-of-data byte at limit
  bool skip_lf = false;      // a CR ended the last block: an LF starting the next one is its pair

  // Writing: buffer[0, used) waits for the file.
  std::size_t used = 0;
  std::string temp_path;  // a safe save: the new content goes here and replaces target at the end
  std::string target;     // the file that the save replaces (links resolved)
  int target_fd = -1;     // keeps the replaced file locked while the save runs

  // Closes everything without reporting and discards an unfinished save.
  void Release() noexcept {
    if (fd >= 0) Fs().Close(fd);
    if (target_fd >= 0) Fs().Close(target_fd);
    if (!temp_path.empty()) Fs().Remove(temp_path);
    fd = -1;
    target_fd = -1;
    temp_path.clear();
    target.clear();
    mode = Mode::kClosed;
  }

  // Releases the file and reports code: the first failure is the one the caller sees.
  [[noreturn]] void Fail(int code) {
    Release();
    throw EInOutError(code);
  }

  void Expect(Mode wanted) const {
    if (mode == wanted) return;
    if (mode == Mode::kClosed) throw EInOutError(kNotOpen);
    throw EInOutError(wanted == Mode::kReading ? kNotOpenForInput : kNotOpenForOutput);
  }

  void PrepareBuffer() {
    if (buffer.size() != block_size) buffer.assign(block_size, '\0');
  }

  void Fetch() {
    std::size_t got = 0;
    if (int error = Fs().Read(fd, buffer.data(), buffer.size(), got)) Fail(CodeFor(error));
    pos = 0;
    if (got == 0) {
      limit = 0;
      at_file_end = true;
      skip_lf = false;
      return;
    }
    const void* end_byte = std::memchr(buffer.data(), kEndOfData, got);
    at_data_end = end_byte != nullptr;
    limit = at_data_end
                ? static_cast<std::size_t>(static_cast<const char*>(end_byte) - buffer.data())
                : got;
    if (skip_lf) {
      skip_lf = false;
      if (limit > 0 && buffer[0] == kLF) pos = 1;
    }
  }

  void WriteOut(const char* data, std::size_t size) {
    while (size > 0) {
      std::size_t done = 0;
      if (int error = Fs().Write(fd, data, size, done)) Fail(CodeFor(error));
      if (done == 0) Fail(CodeFor(EIO));
      data += done;
      size -= done;
    }
  }

  void Append(const char* data, std::size_t size) {
    while (size > 0) {
      const std::size_t take = std::min(size, buffer.size() - used);
      std::memcpy(buffer.data() + used, data, take);
      used += take;
      data += take;
      size -= take;
      if (used == buffer.size()) {
        WriteOut(buffer.data(), used);
        used = 0;
      }
    }
  }

  // The file a save by this name writes: symbolic links followed to their end, so that the link
  // stays and the file it names is replaced. exists tells whether that file is there; info holds
  // its status then. Returns 0 or the code to fail with.
  int ResolveTarget(const std::string& name, bool& exists, struct stat& info) {
    std::string path = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
      const int error = Fs().LinkStat(path, info);
      if (error == ENOENT) {
        target = path;
        exists = false;
        return IsFolder(Fs(), FolderOf(path)) ? 0 : io::kPathNotFound;
      }
      if (error != 0) return CodeFor(error);
      if (!S_ISLNK(info.st_mode)) {
        target = path;
        exists = true;
        return 0;
      }
      std::string link;
      if (int link_error = Fs().ReadLink(path, link)) return CodeFor(link_error);
      path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return CodeFor(ELOOP);
  }
};

TLineFile::TLineFile(IFileSystem* fs, std::size_t block_size)
    : state_(std::make_unique<State>(fs, block_size > 0 ? block_size : kDefaultBlockSize)) {}

TLineFile::~TLineFile() {
  state_->Release();
}

bool TLineFile::IsOpen() const {
  return state_->mode != State::Mode::kClosed;
}

void TLineFile::OpenForReading(const std::string& name) {
  State& s = *state_;
  s.Release();  // a file still open is let go first
  s.TakeFileSystem();
  s.name = name;
  if (IsUnusableName(name)) throw EInOutError(io::kPathNotFound);

  int fd = -1;
  if (int error = s.Fs().OpenForReading(name, fd)) {
    throw EInOutError(OpenFailureCode(s.Fs(), name, error));
  }
  s.fd = fd;
  s.mode = State::Mode::kReading;

  // Only plain files are read: a folder, FIFO or device would hang or make no sense.
  struct stat info {};
  if (int error = s.Fs().FileStat(fd, info)) s.Fail(CodeFor(error));
  if (!S_ISREG(info.st_mode)) s.Fail(io::kAccessDenied);
  // Readers share the file; a program writing it holds it exclusively.
  const int lock_error = s.Fs().Lock(fd, false);
  if (IsLockConflict(lock_error)) s.Fail(io::kSharingViolation);

  s.PrepareBuffer();
  s.pos = s.limit = 0;
  s.at_file_end = s.at_data_end = s.skip_lf = false;
}

void TLineFile::CreateForWriting(const std::string& name) {
  State& s = *state_;
  s.Release();
  s.TakeFileSystem();
  s.name = name;
  if (IsUnusableName(name)) throw EInOutError(io::kPathNotFound);

  bool exists = false;
  struct stat info {};
  if (int code = s.ResolveTarget(name, exists, info)) s.Fail(code);
  s.mode = State::Mode::kWriting;

  if (exists && S_ISDIR(info.st_mode)) s.Fail(io::kAccessDenied);
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or FIFO cannot be replaced: it is written where it is. A FIFO without a reader
    // fails at once (ENXIO) instead of waiting for one.
    int fd = -1;
    if (int error = s.Fs().OpenForWriting(s.target, fd)) s.Fail(CodeFor(error));
    s.fd = fd;
  } else {
    if (exists) {
      // A file that nobody may write is read-only, also for a user whom the system would let.
      if ((info.st_mode & 0222) == 0) s.Fail(io::kAccessDenied);
      int target_fd = -1;
      if (int error = s.Fs().OpenForWriting(s.target, target_fd)) s.Fail(CodeFor(error));
      s.target_fd = target_fd;
      if (IsLockConflict(s.Fs().Lock(target_fd, true))) s.Fail(io::kSharingViolation);
    }
    // The new content goes to a file beside the target; the old one stays whole until the end.
    static constexpr std::size_t kMaxBaseInTempName = 200;
    const std::string prefix =
        "." + BaseNameOf(s.target).substr(0, kMaxBaseInTempName) + ".vindrel-";
    int fd = -1;
    std::string temp_path;
    if (int error =
            s.Fs().CreateUnique(FolderOf(s.target), prefix, exists ? 0600 : 0666, temp_path, fd)) {
      s.Fail(OpenFailureCode(s.Fs(), s.target, error));
    }
    s.fd = fd;
    s.temp_path = std::move(temp_path);
    s.Fs().Lock(fd, true);  // a file nobody else knows yet: no conflict possible
    if (exists) {
      if (int error = s.Fs().SetMode(fd, info.st_mode & 07777)) s.Fail(CodeFor(error));
    }
  }
  s.PrepareBuffer();
  s.used = 0;
}

bool TLineFile::AtEnd() {
  State& s = *state_;
  s.Expect(State::Mode::kReading);
  while (s.pos == s.limit) {
    if (s.at_data_end || s.at_file_end) return true;
    s.Fetch();
  }
  return false;
}

std::string TLineFile::ReadNextLine() {
  std::string line;
  ReadNextLine(line);
  return line;
}

void TLineFile::ReadNextLine(std::string& line) {
  State& s = *state_;
  s.Expect(State::Mode::kReading);
  line.clear();
  for (;;) {
    if (s.pos == s.limit) {
      if (s.at_data_end || s.at_file_end) return;
      s.Fetch();
      continue;
    }
    const char* start = s.buffer.data() + s.pos;
    const std::size_t available = s.limit - s.pos;
    const char* cr = static_cast<const char*>(std::memchr(start, kCR, available));
    if (cr == nullptr) {
      line.append(start, available);
      s.pos = s.limit;
      continue;
    }
    line.append(start, static_cast<std::size_t>(cr - start));
    s.pos += static_cast<std::size_t>(cr - start) + 1;
    if (s.pos < s.limit) {
      if (s.buffer[s.pos] == kLF) ++s.pos;
    } else if (!s.at_data_end) {
      s.skip_lf = true;  // the pair's LF, if any, starts the next block
    }
    return;
  }
}

void TLineFile::WriteNextLine(std::string_view line) {
  State& s = *state_;
  s.Expect(State::Mode::kWriting);
  s.Append(line.data(), line.size());
  static constexpr char kLineEnd[] = {kCR, kLF};
  s.Append(kLineEnd, sizeof kLineEnd);
}

void TLineFile::FlushAndClose() {
  State& s = *state_;
  if (s.mode == State::Mode::kClosed) throw EInOutError(kNotOpen);

  if (s.mode == State::Mode::kWriting) {
    if (s.used > 0) s.WriteOut(s.buffer.data(), s.used);
    s.used = 0;
    if (!s.temp_path.empty()) {
      if (int error = s.Fs().Sync(s.fd)) s.Fail(CodeFor(error));
    }
  }
  const int fd = s.fd;
  s.fd = -1;
  if (int error = s.Fs().Close(fd)) s.Fail(CodeFor(error));

  if (!s.temp_path.empty()) {
    if (int error = s.Fs().Rename(s.temp_path, s.target)) s.Fail(CodeFor(error));
    s.temp_path.clear();
    // The new content is in place; a folder that cannot be synced takes nothing back.
    s.Fs().SyncFolder(FolderOf(s.target));
  }
  s.Release();  // lets the replaced file's lock go
}

namespace {

// Whether name matches pattern, where * stands for any run of bytes and ? for one byte. Every
// other byte stands for itself, case counting.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A last-write time that the packed date of 1980 to 2107 can hold, in local time.
bool HasPackableTime(time_t written) {
  tm local{};
  if (localtime_r(&written, &local) == nullptr) return false;
  const long year = 1900L + local.tm_year;
  return year >= 1980 && year <= 2107;
}

bool IsExistingFileIn(IFileSystem& fs, const std::string& name) {
  if (IsUnusableName(name)) return false;
  const std::string pattern = BaseNameOf(name);
  if (pattern.empty()) return false;

  std::string found = name;
  if (pattern.find_first_of("*?") != std::string::npos) {
    // The folder part is taken literally; * and ? in the last part are the only wildcards, case
    // counts. The first match is the least name in byte order, so the answer does not depend on
    // the order in which the folder happens to list its names. Names that start with "." match
    // like any other; "." and ".." themselves are no names in the folder and match nothing.
    const std::string folder = FolderOf(name);
    std::vector<std::string> names;
    if (fs.ListFolder(folder, names) != 0) return false;
    const std::string* first = nullptr;
    for (const std::string& candidate : names) {
      if (MatchesPattern(pattern, candidate) && (first == nullptr || candidate < *first)) {
        first = &candidate;
      }
    }
    if (first == nullptr) return false;
    found = JoinPath(folder, *first);
  }
  struct stat info {};
  if (fs.Stat(found, info) != 0) return false;  // a dangling link counts as nothing
  if (S_ISDIR(info.st_mode)) return false;      // anything else that is there counts as a file
  return HasPackableTime(info.st_mtime);
}

}  // namespace

bool TLineFile::IsExistingFile(const std::string& name, IFileSystem* fs) {
  try {
    IFileSystem& chosen = fs != nullptr ? *fs : CurrentFileSystem();
#ifdef _WIN32
    // The system's own search, wildcards and case rule; a test's file access goes the way above.
    if (&chosen == &SystemFileSystem()) return IsExistingFileOnWindows(name);
#endif
    return IsExistingFileIn(chosen, name);
  } catch (...) {
    return false;  // never fails: any doubt is "no"
  }
}

}  // namespace vindrel
