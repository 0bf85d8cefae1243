#pragma once

namespace vindrel {

class IEditorLines;
class TListTable;
class TGaugeModel;

// "Generera skript": clears script, then for each data row of table (1 .. RowCount-1) appends
// every template line with each placeholder "[" + column text + one skipped character replaced
// by that row's cell, moving gauge per row. A column text that does not convert throws
// EConvertError; a negative column in an opened row throws EListError; what was appended stays.
void GenerateScript(const IEditorLines& script_template, IEditorLines& script,
                    const TListTable& table, TGaugeModel& gauge);

}  // namespace vindrel
