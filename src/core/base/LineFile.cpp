#include "core/base/LineFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/RecoveryCopy.h"
#include "core/base/threads/ReadAheadFile.h"

// Line files on the file access of core/base/FileSystem.h: this file holds the line rules, the
// blocks, the end-of-data byte and the codes; how a file is opened, shared and saved is the
// file access's (one per platform).
namespace vindrel {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfData = '\x1A';
// The blocks' worth of a file read in turn with the lines, and at least one default block: what
// follows them is read ahead, while the lines read so far are worked on (the check of a list of a
// million lines took 0.05-0.07 s so, 0.09-0.10 s without). Counted in bytes, not reads, so that
// a short file starts no thread however short its blocks or the reads the system gives.
constexpr std::size_t kBlocksReadInTurn = 16;

// Codes for a step asked of a file in the wrong state (the classic runtime's numbering).
constexpr int kNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

// A name the system cannot take at all.
bool IsUnusableName(const std::string& name) {
  return name.empty() || name.find('\0') != std::string::npos;
}

// The block a file is read or written in, made once and left as it is made: only the bytes a
// read or a write puts there are ever looked at, so a large block costs nothing until used.
class TBlock {
 public:
  void Resize(std::size_t size) {
    if (size == size_) return;
    bytes_.reset(new char[size]);
    size_ = size;
  }
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return bytes_[i]; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace

struct TLineFile::State {
  enum class Mode { kClosed, kReading, kWriting };

  State(IFileSystem* file_system, std::size_t size) : chosen_fs(file_system), block_size(size) {}

  // Called at every open: the file access of this open, the current one when none was chosen.
  IFileSystem& TakeFileSystem() { return chosen_fs != nullptr ? *chosen_fs : SystemFileSystem(); }

  IFileSystem* const chosen_fs;
  const std::size_t block_size;
  TBlock buffer;

  Mode mode = Mode::kClosed;
  std::string name;
  std::unique_ptr<IReadableFile> reader;
  std::unique_ptr<ISaveFile> save;

  // Reading: buffer[pos, limit) are the bytes not yet taken; limit stops before a Ctrl-Z.
  std::size_t pos = 0;
  std::size_t limit = 0;
  bool at_file_end = false;    // a read gave no more bytes
  bool at_data_end = false;    // the block holds the end-of-data byte at limit
  bool skip_lf = false;        // a CR ended the last block: an LF starting the next one is its pair
  std::size_t fetched = 0;     // bytes read
  bool reading_ahead = false;  // reader reads ahead

  // Writing: buffer[0, used) waits for the file.
  std::size_t used = 0;

  // Lets the file go without reporting; an unfinished save is abandoned.
  void Release() noexcept {
    reader.reset();
    if (save) save->Abandon();
    save.reset();
    mode = Mode::kClosed;
  }

  // Releases the file and reports the failure: the first one is the one the caller sees.
  [[noreturn]] void Fail(int error) {
    Release();
    throw EInOutError(IoCodeOf(error), name, SystemErrorText(error));
  }

  void Expect(Mode wanted) const {
    if (mode == wanted) return;
    if (mode == Mode::kClosed) throw EInOutError(kNotOpen);
    throw EInOutError(wanted == Mode::kReading ? kNotOpenForInput : kNotOpenForOutput);
  }

  void PrepareBuffer() { buffer.Resize(block_size); }

  void Fetch() {
    if (!reading_ahead &&
        fetched >= std::max(kBlocksReadInTurn * buffer.size(), TLineFile::kDefaultBlockSize)) {
      // A long file: the rest is read ahead, while the lines read so far are worked on. Where
      // that cannot start (no memory, no thread), the file went with the reader handed over: it
      // is closed, and the failure goes on.
      try {
        reader = std::make_unique<TReadAheadFile>(std::move(reader), buffer.size());
      } catch (...) {
        Release();
        throw;
      }
      reading_ahead = true;
    }
    std::size_t got = 0;
    if (int error = reader->Read(buffer.data(), buffer.size(), got)) Fail(error);
    fetched += got;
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
    if (size == 0) return;
    if (int error = save->Write(data, size)) Fail(error);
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
  IFileSystem& fs = s.TakeFileSystem();
  s.name = name;
  if (IsUnusableName(name)) throw EInOutError(io::kPathNotFound);
  std::unique_ptr<IReadableFile> reader;
  if (int error = fs.OpenForReading(name, reader)) {
    throw EInOutError(IoCodeOf(error), name, SystemErrorText(error));
  }
  s.reader = std::move(reader);
  s.mode = State::Mode::kReading;
  s.PrepareBuffer();
  s.pos = s.limit = 0;
  s.at_file_end = s.at_data_end = s.skip_lf = false;
  s.fetched = 0;
  s.reading_ahead = false;
}

void TLineFile::CreateForWriting(const std::string& name) {
  State& s = *state_;
  s.Release();
  IFileSystem& fs = s.TakeFileSystem();
  s.name = name;
  if (IsUnusableName(name)) throw EInOutError(io::kPathNotFound);
  std::unique_ptr<ISaveFile> save;
  std::string left;
  const int error = fs.BeginSave(name, save, left);
  // What an interrupted save left of the old content is the user's to judge before a new save.
  if (!left.empty()) throw ERecoveryCopyLeft(name, left);
  if (error != 0) throw EInOutError(IoCodeOf(error), name, SystemErrorText(error));
  s.save = std::move(save);
  s.mode = State::Mode::kWriting;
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
  const std::string_view view = ReadNextLineView(line);
  if (view.data() != line.data()) line.assign(view);  // a view into the block
}

std::string_view TLineFile::ReadNextLineView(std::string& spill) {
  State& s = *state_;
  s.Expect(State::Mode::kReading);
  // The usual case: the line and its CR lie in the block, followed by more of it.
  if (s.pos < s.limit) {
    const char* start = s.buffer.data() + s.pos;
    const std::size_t available = s.limit - s.pos;
    const char* cr = static_cast<const char*>(std::memchr(start, kCR, available));
    if (cr != nullptr && cr + 1 < start + available) {
      const auto size = static_cast<std::size_t>(cr - start);
      s.pos += size + 1;
      if (s.buffer[s.pos] == kLF) ++s.pos;
      return {start, size};
    }
  }
  std::string& line = spill;
  line.clear();
  for (;;) {
    if (s.pos == s.limit) {
      if (s.at_data_end || s.at_file_end) return line;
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
    return line;
  }
}

void TLineFile::WriteNextLine(std::string_view line) {
  State& s = *state_;
  s.Expect(State::Mode::kWriting);
  if (line.size() + 2 < s.buffer.size() - s.used) {
    // The usual case: the line and its break fit in the block, which stays not full.
    char* out = s.buffer.data() + s.used;
    if (!line.empty()) std::memcpy(out, line.data(), line.size());
    out[line.size()] = kCR;
    out[line.size() + 1] = kLF;
    s.used += line.size() + 2;
    return;
  }
  s.Append(line.data(), line.size());
  static constexpr char kLineEnd[] = {kCR, kLF};
  s.Append(kLineEnd, sizeof kLineEnd);
}

void TLineFile::WriteLines(std::string_view lines_with_breaks) {
  State& s = *state_;
  s.Expect(State::Mode::kWriting);
  if (lines_with_breaks.size() < s.buffer.size()) {
    s.Append(lines_with_breaks.data(), lines_with_breaks.size());
    return;
  }
  // A block or more: what waits goes first, then these straight from where they are, in pieces
  // of one to two blocks (so that a long text reaches the disk as it is written, as full blocks
  // would, not all at the end).
  s.WriteOut(s.buffer.data(), s.used);
  s.used = 0;
  const std::size_t block = s.buffer.size();
  while (lines_with_breaks.size() >= 2 * block) {
    s.WriteOut(lines_with_breaks.data(), block);
    lines_with_breaks.remove_prefix(block);
  }
  s.WriteOut(lines_with_breaks.data(), lines_with_breaks.size());
}

void TLineFile::FlushAndClose() {
  State& s = *state_;
  if (s.mode == State::Mode::kClosed) throw EInOutError(kNotOpen);
  if (s.mode == State::Mode::kWriting) {
    s.WriteOut(s.buffer.data(), s.used);
    s.used = 0;
    const int error = s.save->Commit();
    s.save.reset();
    if (error != 0) s.Fail(error);
  }
  s.Release();
}

bool TLineFile::IsExistingFile(const std::string& name, IFileSystem* fs) {
  try {
    return (fs != nullptr ? *fs : SystemFileSystem()).IsExistingFile(name);
  } catch (...) {
    return false;  // never fails: any doubt is "no"
  }
}

}  // namespace vindrel
