#pragma once

#include <string>

namespace vindrel {

class IEditorLines;
class TGaugeModel;

// "Öppna listfil", "Öppna skriptmall" and "Generera skript" from a fresh start, without holding
// the list: the list's first two passes run as the loader runs them (its field count, then the
// count and check of every line), the template is read, and its third pass hands each line on to
// be expanded as data row r, the only row that generating row r reads. The script is appended to
// script as it grows; list_gauge moves as lines are read, script_gauge as rows are generated.
//
// Failures come in the order the steps one after the other would meet them: the list's, up to
// the close of its last pass, then the template's, then the generation's, then script's own
// (a refused AppendLine, held back until the others are known; nothing more is appended after
// it). Rows the last pass no longer reaches (the list shrank meanwhile) are generated as rows
// never loaded: every cell empty.
void GenerateStreamedScript(const std::string& list, const std::string& script_template,
                            IEditorLines& script, TGaugeModel& list_gauge,
                            TGaugeModel& script_gauge);

}  // namespace vindrel
