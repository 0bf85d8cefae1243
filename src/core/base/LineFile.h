#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vindrel {

class IFileSystem;  // core/base/FileSystem.h

// One text file read or written line by line, held for the span of one operation.
//
// Reading: a line ends at CR LF or a lone CR; LF elsewhere is an ordinary byte; the first
// Ctrl-Z (0x1A) ends the data. Writing: every line is followed by CR LF. Bytes pass unchanged.
// Every step either completes or throws EInOutError with the code of the failing call.
// A file is never left open after a failure, and a failed save leaves the old file as it was.
// A save of a name not there yet creates and holds it at CreateForWriting; an existing file is
// only checked there and takes its new content at FlushAndClose, which is also where another
// program holding it makes the save fail (code 32). Where an earlier save of the name was killed
// while it rewrote the file in place and left a recovery copy of the old content that differs
// from the file, CreateForWriting throws ERecoveryCopyLeft (see RecoveryCopy.h) and changes
// nothing. A failure of the system's file access names the file and says what the system said.
// One thread at a time: a file being saved is the writer behind's alone while it writes
// (TWriteBehind); a long file read reads ahead on a thread of its own (TReadAheadFile).
class TLineFile {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  // fs: the file access to run on; nullptr means the machine's own (SystemFileSystem).
  explicit TLineFile(IFileSystem* fs = nullptr, std::size_t block_size = kDefaultBlockSize);
  ~TLineFile();  // releases an open file without reporting; an unfinished save is discarded
  TLineFile(const TLineFile&) = delete;
  TLineFile& operator=(const TLineFile&) = delete;

  void OpenForReading(const std::string& name);
  void CreateForWriting(const std::string& name);
  bool AtEnd();
  std::string ReadNextLine();
  void ReadNextLine(std::string& line);  // the same, reusing line's storage
  // The same line without a copy where it lies whole in the block read: a view into the block,
  // or where it spans blocks, into spill (its storage reused). Valid until the next step.
  std::string_view ReadNextLineView(std::string& spill);
  void WriteNextLine(std::string_view line);
  // Lines each followed by CR LF, written as they stand: WriteNextLine of each line in turn.
  void WriteLines(std::string_view lines_with_breaks);
  void FlushAndClose();

  bool IsOpen() const;

  // The existence test: name taken as a pattern with * and ?; never throws.
  static bool IsExistingFile(const std::string& name, IFileSystem* fs = nullptr);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vindrel
