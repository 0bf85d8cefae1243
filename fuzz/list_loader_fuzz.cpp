// The list file loader over any file, after any earlier list and with any one file step
// failing: the table, the gauge and the outcome must be those of the plain rules, and no file
// may stay open.
//
// Input: byte 0 chooses an earlier list (bits 0-2: lines, 0 for none; bits 3-5: fields less
// one); byte 1 the most bytes one read hands out (0: a whole block); byte 2 a failing step
// (0: none; else the kind open, read or close by byte % 3 and which of them by byte / 3);
// the rest is the list file.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/Errors.h"
#include "core/base/FileDialog.h"
#include "core/base/FileSystem.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "support/Check.h"
#include "support/FaultyFileSystem.h"
#include "support/MemoryFileSystem.h"
#include "support/ReferenceLoader.h"

namespace vindrel::fuzz {
namespace {

class TFixedDialog : public IFileDialog {
 public:
  explicit TFixedDialog(std::string name) : name_(std::move(name)) {}
  bool Execute() override { return true; }
  std::string FileName() const override { return name_; }

 private:
  std::string name_;
};

enum class Outcome { kLoaded, kRefused, kFailed };

Outcome Load(IFileSystem& fs, const std::string& name, TListTable& table, TGaugeModel& gauge,
             std::string& message) {
  TFixedDialog dialog(name);
  try {
    LoadListFile(dialog, table, gauge, fs);
  } catch (const EListRefused&) {
    return Outcome::kRefused;
  } catch (const EInOutError& error) {
    message = error.Message();
    return Outcome::kFailed;
  }
  return Outcome::kLoaded;
}

// The real table against the reference, cell by cell over every row and column either has used
// and one more, the negative column included.
void CheckSame(const TListTable& table, const TReferenceTable& expected) {
  FUZZ_CHECK(table.ColCount() == expected.col_count);
  FUZZ_CHECK(table.RowCount() == expected.row_count);
  FUZZ_CHECK(table.FixedRows() == expected.fixed_rows);
  int last_col = expected.col_count;
  int last_row = std::max(expected.row_count, table.RowCount());
  for (const auto& [where, text] : expected.cells) {
    last_col = std::max(last_col, where.first + 1);
    last_row = std::max(last_row, where.second + 1);
  }
  for (int row = 0; row <= last_row; ++row) {
    for (int col = -1; col <= last_col; ++col) {
      std::string want;
      int failing = 0;
      const bool reads = expected.Get(col, row, want, failing);
      try {
        const std::string got(table.GetCell(col, row));
        FUZZ_CHECK(reads);
        FUZZ_CHECK(got == want);
      } catch (const EListError& error) {
        FUZZ_CHECK(!reads);
        FUZZ_CHECK(error.Message() == "List index out of bounds (" + std::to_string(failing) + ")");
      }
    }
  }
}

}  // namespace
}  // namespace vindrel::fuzz

using namespace vindrel;
using namespace vindrel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int earlier_lines = data[0] & 7;
  const int earlier_fields = 1 + ((data[0] >> 3) & 7);
  const std::size_t read_limit = data[1] % 32;
  const int fault = data[2];
  const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

  TFaultPlan faulty;
  TMemoryFileSystem memory(&faulty);
  memory.SetReadLimit(read_limit);
  TListTable table;
  TGaugeModel gauge;
  TReferenceTable expected;
  TReferenceGauge expected_gauge;
  std::string message;

  if (earlier_lines > 0) {
    std::string earlier;
    for (int line = 1; line <= earlier_lines; ++line) {
      for (int field = 0; field < earlier_fields; ++field) {
        if (field > 0) earlier += ';';
        earlier += "e" + std::to_string(line) + "." + std::to_string(field);
      }
      earlier += "\r\n";
    }
    memory.Put("/lists/earlier.skv", earlier);
    FUZZ_CHECK(Load(memory, "/lists/earlier.skv", table, gauge, message) == Outcome::kLoaded);
    FUZZ_CHECK(TReferenceLoad::Run(earlier, expected, expected_gauge));
  }

  memory.Put("/lists/list.skv", bytes);
  faulty.Reset();
  if (fault != 0) {
    static constexpr FsCall kKinds[] = {FsCall::kOpen, FsCall::kRead};
    faulty.FailAt(kKinds[fault % 2], fault / 2 + 1, EIO);
  }
  const Outcome outcome = Load(memory, "/lists/list.skv", table, gauge, message);
  FUZZ_CHECK(memory.OpenCount() == 0);

  if (outcome == Outcome::kFailed) {
    FUZZ_CHECK(fault != 0);
    FUZZ_CHECK(message == "I/O error " + std::to_string(1000 + EIO));
    // The pass whose step failed is the one whose open came last.
    const int pass = faulty.Count(FsCall::kOpen);
    FUZZ_CHECK(pass >= 1 && pass <= 3);
    FUZZ_CHECK(!TReferenceLoad::Run(bytes, expected, expected_gauge, pass, gauge.Progress()));
  } else {
    const bool loaded = TReferenceLoad::Run(bytes, expected, expected_gauge);
    FUZZ_CHECK(loaded == (outcome == Outcome::kLoaded));
  }
  CheckSame(table, expected);
  FUZZ_CHECK(gauge.MaxValue() == expected_gauge.max_value);
  FUZZ_CHECK(gauge.Progress() == expected_gauge.progress);
  return 0;
}
