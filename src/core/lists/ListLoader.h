#pragma once

#include <string>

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

// "Öppna listfil": asks dialog for a name and loads that semicolon-separated list into table in
// three passes (first line's field count, a check of every line, then the data rows), moving
// gauge as rows arrive. A cancelled dialog throws EAbort; a missing file, a first line of more than
// 99 fields or a line whose field count differs from the first throw EListRefused (an EAbort);
// file failures throw EInOutError.
void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge);

}  // namespace vindrel
