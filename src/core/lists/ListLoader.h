#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"

namespace vindrel {

class IFileDialog;
class TListTable;
class TGaugeModel;
class TLineFile;

// A list file the loader refuses for its shape or absence. It is an EAbort, so the window ends
// silently; a caller without a window can say why through Reason().
class EListRefused : public EAbort {
 public:
  explicit EListRefused(std::string reason) : reason_(std::move(reason)) {}
  const std::string& Reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// "Öppna listfil": asks dialog for a name and loads that semicolon-separated list into table in
// three passes (first line's field count, a check of every line, then the data rows), moving
// gauge as rows arrive. A cancelled dialog throws EAbort; a missing file, a first line of more than
// 99 fields or a line whose field count differs from the first throw EListRefused (an EAbort);
// file failures throw EInOutError.
void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge);

// The steps of LoadListFile, for a caller that takes the data lines as they come instead of
// into a table. Each pass opens name through file and closes it again.
//
// Pass 1: the field count of name's first line. Throws EListRefused for a missing file or more
// than 99 fields, EInOutError for a file failure.
int ReadListFieldCount(TLineFile& file, const std::string& name);
// Pass 2: the number of lines, at most kLastListRow - 1, after checking that every line has
// fields fields. Throws EListRefused naming the first line that has not, EInOutError for a file
// failure.
int CountListLines(TLineFile& file, const std::string& name, int fields);
// Pass 3 reads data row 1, 2, ... up to the end of the file or this row, whichever comes first.
constexpr int kLastListRow = INT_MAX;
// Cuts line at every ';' into fields (replaced): field j is the text of column j, empty ones
// too. The views point into line.
void SplitListLine(std::string_view line, std::vector<std::string_view>& fields);

}  // namespace vindrel
