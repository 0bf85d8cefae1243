#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/base/Errors.h"

namespace vindrel {

class IFileDialog;
class TListTable;
class TGaugeModel;

// A list file the loader refuses for its shape or absence. It is an EAbort, so the window ends
// silently; a caller without a window can say why through Reason().
class EListRefused : public EAbort {
 public:
  explicit EListRefused(std::string reason) : reason_(std::move(reason)) {}
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// What a list load hands on as it reads, in this order: the field count of the first line (after
// the first pass), the number of lines once every line has been checked (after the second), then
// every line of the last pass as data row 1, 2, ... cut into its fields. The list file is closed
// while Columns and Rows run. The last pass hands on the lines it finds, also lines beyond the
// counted ones when the file grew meanwhile; a line's fields are valid only during the call.
class IListRows {
 public:
  virtual ~IListRows() = default;
  virtual void Columns(int count) = 0;
  virtual void Rows(int count) = 0;
  virtual void Row(int row, std::span<const std::string_view> fields) = 0;
};

// Reads the semicolon-separated list name in three passes (the first line's field count, a check
// of every line, then the data rows) into rows, moving gauge as rows arrive: MaxValue is the
// number of lines counted, Progress the rows handed on. A missing file, a first line of more than
// 99 fields or a line whose field count differs from the first throw EListRefused (an EAbort);
// file failures throw EInOutError at the step that failed, with the file released.
void ReadListFile(const std::string& name, IListRows& rows, TGaugeModel& gauge);

// "Öppna listfil": asks dialog for a name and reads that list into table: the column count and
// the column labels 00, 01, ... in the header row, the row count, then the fields of line r in
// row r. A cancelled dialog throws EAbort; otherwise it fails as ReadListFile does.
void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge);

}  // namespace vindrel
