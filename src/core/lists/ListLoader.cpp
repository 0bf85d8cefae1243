#include "core/lists/ListLoader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileDialog.h"
#include "core/base/LineFile.h"
#include "core/base/threads/OrderedWork.h"
#include "core/base/threads/ReadAhead.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/lists/RowStore.h"

namespace vindrel {

namespace {

// The most fields a list line may have: the placeholders name columns 00 to 98.
constexpr std::int64_t kMaxFields = 99;
// The most data rows a list shows: the rows after them are counted in an int.
constexpr std::int64_t kMaxListRows = INT_MAX - 1;
// The last pass hands on rows up to the end of the file or this row, whichever comes first.
constexpr int kLastListRow = INT_MAX;

// One more than the ';' in line, which are counted eight bytes at a time.
std::int64_t FieldCount(std::string_view line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  std::int64_t count = 1;
  const char* p = line.data();
  std::size_t n = line.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t x = word ^ (kOnes * ';');
    // 0x80 in every byte where x is zero (a ';' in word), 0 elsewhere.
    const std::uint64_t semicolons = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += static_cast<std::int64_t>(((semicolons >> 7) * kOnes) >> 56);
  }
  return count + std::count(p, p + n, ';');
}

// "00" .. "09", then "10", "11" ... (col is 0 to 98).
std::string ColumnLabel(int col) {
  std::string label = std::to_string(col);
  if (label.size() < 2) label.insert(label.begin(), '0');
  return label;
}

// "1 field", "3 fields".
std::string Fields(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

// Cuts line at every ';' into fields (replaced): field j is the text of column j, empty ones
// too. The views point into line.
void SplitListLine(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const char* field = line.data();
  const char* const end = line.data() + line.size();
  for (;;) {
    const void* found = std::memchr(field, ';', static_cast<std::size_t>(end - field));
    const char* stop = found ? static_cast<const char*>(found) : end;
    fields.emplace_back(field, static_cast<std::size_t>(stop - field));
    if (stop == end) break;
    field = stop + 1;
  }
}

// A run of list lines, the first of them line first_row, and the rows packed from them.
struct TRowsJob {
  int first_row;
  TListBlock lines;
  std::vector<TPackedRow> packed;   // up to the first line that did not pack
  std::vector<std::size_t> fields;  // the field count of each line packed
};

// Packs the job's lines as TListTable::SetRowCells would store them.
void PackRows(TRowsJob& job) {
  std::vector<std::string_view> fields;
  try {
    for (int i = 0; i < job.lines.LineCount(); ++i) {
      job.lines.Fields(i, fields);
      TPackedRow row;
      row.Assign(fields);
      job.packed.push_back(std::move(row));
      job.fields.push_back(fields.size());
    }
  } catch (...) {
    // StoreRows stores that line and those after it itself, and meets the failure again.
  }
}

// Stores the job's lines in their rows of table.
void StoreRows(TRowsJob& job, TListTable& table) {
  std::vector<std::string_view> fields;
  for (int i = 0; i < job.lines.LineCount(); ++i) {
    const int row = job.first_row + i;
    const auto k = static_cast<std::size_t>(i);
    if (k < job.packed.size() && table.TakeRowCells(row, std::move(job.packed[k]), job.fields[k])) {
      continue;
    }
    job.lines.Fields(i, fields);
    table.SetRowCells(row, fields);
  }
}

}  // namespace

int ReadListColumns(const std::string& name, IFileSystem& fs) {
  if (!TLineFile::IsExistingFile(name, &fs)) {
    throw EListRefused("List file " + name + " does not exist");
  }
  TLineFile file(&fs);
  std::string line;
  file.OpenForReading(name);
  file.ReadNextLine(line);
  file.FlushAndClose();
  const std::int64_t fields = FieldCount(line);
  if (fields > kMaxFields) {
    throw EListRefused("The first line of " + name + " has " + std::to_string(fields) +
                       " fields; a list line may have at most " + std::to_string(kMaxFields));
  }
  return static_cast<int>(fields);
}

int CountListRows(const std::string& name, int columns, IFileSystem& fs) {
  TLineFile file(&fs, kListReadBlock);
  std::string spill;
  file.OpenForReading(name);
  std::int64_t lines = 0;
  std::int64_t mismatch_line = 0;  // the first line whose count differs, 0 for none
  std::int64_t mismatch_fields = 0;
  while (!file.AtEnd()) {
    ++lines;
    const std::string_view line = file.ReadNextLineView(spill);
    if (mismatch_line == 0) {
      const std::int64_t count = FieldCount(line);
      if (count != columns) {
        mismatch_line = lines;
        mismatch_fields = count;
      }
    }
  }
  file.FlushAndClose();
  if (mismatch_line != 0) {
    throw EListRefused("Line " + std::to_string(mismatch_line) + " of " + name + " has " +
                       Fields(mismatch_fields) + ", the first line has " + Fields(columns));
  }
  // A list longer than the counts can say is shown up to the last row they reach.
  return static_cast<int>(std::min<std::int64_t>(lines, kMaxListRows));
}

TListShape CheckListFile(const std::string& name, IFileSystem& fs) {
  TListShape shape;
  shape.columns = ReadListColumns(name, fs);
  shape.rows = CountListRows(name, shape.columns, fs);
  return shape;
}

TListLines::TListLines(const std::string& name, IFileSystem& fs) : file_(&fs, kListReadBlock) {
  file_.OpenForReading(name);
}

bool TListLines::Next() {
  if (file_.AtEnd()) return false;
  SplitListLine(file_.ReadNextLineView(line_), fields_);
  return true;
}

bool TListLines::NextInto(TListBlock& block) {
  if (file_.AtEnd()) return false;
  block.Add(file_.ReadNextLineView(line_));
  return true;
}

bool TListLines::ReadInto(TListBlock& block, std::size_t bytes, int lines) {
  block.Clear();
  while (block.Bytes() < bytes && block.LineCount() < lines && NextInto(block)) continue;
  return block.LineCount() > 0;
}

TListBlock TListLines::SpareBlock() {
  return spares_.Take();
}

void TListLines::GiveBack(TListBlock block) {
  spares_.GiveBack(std::move(block));
}

void TListLines::ReadToEnd() {
  if (!file_.IsOpen()) return;
  while (!file_.AtEnd()) file_.ReadNextLineView(line_);
  Close();
}

void TListLines::Close() {
  file_.FlushAndClose();
}

void TListBlock::Fields(int i, std::vector<std::string_view>& fields) const {
  const std::size_t begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i) - 1];
  SplitListLine(std::string_view(text_).substr(begin, ends_[static_cast<std::size_t>(i)] - begin),
                fields);
}

void TListBlock::Add(std::string_view line) {
  text_.append(line);
  ends_.push_back(text_.size());
}

void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge, IFileSystem& fs) {
  if (!dialog.Execute()) throw EAbort();
  const std::string name = dialog.FileName();

  const int columns = ReadListColumns(name, fs);
  table.SetColCount(columns);
  for (int col = 0; col < columns; ++col) table.SetCell(col, 0, ColumnLabel(col));

  const int rows = CountListRows(name, columns, fs);
  table.SetRowCount(rows + 1);
  gauge.SetMaxValue(rows);
  gauge.SetProgress(0);

  // Every line goes in, also those beyond the lines counted: read here, cut and packed on
  // several threads, stored here in order. A failing read stores the lines before it first.
  TListLines lines(name, fs);
  std::int64_t next_row = 1;
  std::exception_ptr read_failure;
  const int job_lines = TOrderedWork::JobItems(rows);
  // Beside the packing threads: the file's blocks read ahead, and its lines read ahead.
  constexpr std::size_t kBusy = 2;
  const std::size_t threads = TOrderedWork::ThreadsFor(rows, kBusy);
  // The lines are read on a thread of their own, this one storing the rows meanwhile.
  TReadAhead<TRowsJob> jobs(
      [&]() -> std::optional<TRowsJob> {
        if (read_failure) std::rethrow_exception(read_failure);
        TRowsJob job{static_cast<int>(next_row), lines.SpareBlock(), {}, {}};
        const auto lines_left =
            static_cast<int>(std::min<std::int64_t>(job_lines, kLastListRow - next_row + 1));
        try {
          lines.ReadInto(job.lines, TOrderedWork::kJobBytes, lines_left);
        } catch (...) {
          read_failure = std::current_exception();
        }
        if (job.lines.LineCount() == 0) {
          if (read_failure) std::rethrow_exception(read_failure);
          return std::nullopt;
        }
        next_row += job.lines.LineCount();
        return job;
      },
      TOrderedWork::Ahead(threads), threads > 0);
  TOrderedWork::Run([&jobs] { return jobs.Next(); },
                    [](TRowsJob& job) {
                      PackRows(job);
                      return std::move(job);
                    },
                    [&table, &gauge, &lines](TRowsJob job) {
                      StoreRows(job, table);
                      gauge.SetProgress(job.first_row + job.lines.LineCount() - 1);
                      lines.GiveBack(std::move(job.lines));
                    },
                    threads);
  lines.Close();
}

}  // namespace vindrel
