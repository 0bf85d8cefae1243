#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/LineFile.h"
#include "core/base/threads/Spares.h"

namespace vindrel {

class IFileDialog;
class TListTable;
class TGaugeModel;

// A list file refused for its shape or its absence. The message says why and names the file as
// it was given, e.g. "Line 2 of trasig.skv has 1 field, the first line has 2 fields".
class EListRefused : public Exception {
 public:
  using Exception::Exception;
};

// What the check of a list file found: the field count of its first line and its number of
// lines, every line having that field count.
struct TListShape {
  int columns = 0;
  int rows = 0;
};

// The check's first pass: the field count of the first line of the list file name (an empty
// file gives one empty line). A missing file or a first line of more than 99 fields throws
// EListRefused; a failing file step EInOutError, with the file released.
int ReadListColumns(const std::string& name, IFileSystem& fs = SystemFileSystem());
// The check's second pass: the number of lines, after reading every line (also after a
// mismatch) and checking that each has columns fields. A line with another count throws
// EListRefused, naming the first such line; a failing file step EInOutError.
int CountListRows(const std::string& name, int columns, IFileSystem& fs = SystemFileSystem());
// Both passes of the check, one after the other.
TListShape CheckListFile(const std::string& name, IFileSystem& fs = SystemFileSystem());

// A run of list lines read by TListLines::NextInto and kept apart from the file, each cut into
// its fields as Fields cuts the line it reads: for lines read on one thread and used on another.
class TListBlock {
 public:
  int LineCount() const { return static_cast<int>(ends_.size()); }
  // The bytes of the lines it holds.
  std::size_t Bytes() const { return text_.size(); }
  // The fields of line i (0 <= i < LineCount()), views into the block.
  void Fields(int i, std::vector<std::string_view>& fields) const;
  void Add(std::string_view line);
  // No lines, the room kept for the next ones.
  void Clear() {
    text_.clear();
    ends_.clear();
  }

 private:
  std::string text_;               // the lines one after another
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

// The blocks a list is read in: the line file's own (larger ones measured no faster, and cost
// every small list a large allocation).
constexpr std::size_t kListReadBlock = TLineFile::kDefaultBlockSize;

// The last pass over a list file: its lines one at a time from the start, each cut at every ';'
// into its fields (field j is the text of column j, empty ones too), up to the end of the file
// whatever the check counted (the file is closed between the passes, and may have changed).
// Every step completes or throws EInOutError; the file is released on destruction.
class TListLines {
 public:
  explicit TListLines(const std::string& name, IFileSystem& fs = SystemFileSystem());
  // Reads the next line; false at the end of the file.
  bool Next();
  // Reads the next line into block, to be cut into fields there; false at the end of the file.
  bool NextInto(TListBlock& block);
  // Empties block (its room kept) and reads lines into it until it holds bytes of them or lines
  // of them, or the file ends; false where no line was left. A failing read throws, with the
  // lines read before it in block.
  bool ReadInto(TListBlock& block, std::size_t bytes, int lines);
  // A block to read into: one given back before, its room kept, or else a new one. Blocks go back
  // with GiveBack once their lines are used, so that a long read makes their room once. These two
  // may be called on two threads at once (one reading, one using the lines).
  TListBlock SpareBlock();
  void GiveBack(TListBlock block);
  // The fields of the line Next read last, valid until the next call.
  std::span<const std::string_view> Fields() const { return fields_; }
  // Reads the lines left and closes the file: a failing read is met as a full reading meets it.
  // Nothing where the file is closed already (read to its end, or released after a failure).
  void ReadToEnd();
  void Close();

 private:
  TLineFile file_;
  std::string line_;  // a line that spans two blocks
  std::vector<std::string_view> fields_;
  TSpares<TListBlock> spares_;  // blocks given back
};

// "Öppna listfil": asks dialog for a name and reads that list into table: the column count and
// the column labels 00, 01, ... in the header row (after the first pass), the row count and
// gauge's MaxValue (after the second), then the fields of line r in row r, moving gauge's
// Progress per row. A cancelled dialog throws EAbort; otherwise it fails as the passes do,
// leaving what the steps before the failure changed.
void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge,
                  IFileSystem& fs = SystemFileSystem());

}  // namespace vindrel
