#pragma once

namespace vindrel {

class IFileDialog;
class TListTable;
class TGaugeModel;

// "Öppna listfil": asks dialog for a name and loads that semicolon-separated list into table in
// three passes (first line's field count, a check of every line, then the data rows), moving
// gauge as rows arrive. Silent refusals throw EAbort; file failures throw EInOutError.
void LoadListFile(IFileDialog& dialog, TListTable& table, TGaugeModel& gauge);

}  // namespace vindrel
