#include "core/texts/ScriptGenerator.h"

#include <string>
#include <vector>

#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/texts/EditorLines.h"
#include "core/texts/TemplateLine.h"

namespace vindrel {

void GenerateScript(const IEditorLines& script_template, IEditorLines& script,
                    const TListTable& table, TGaugeModel& gauge) {
  script.ClearLines();
  gauge.SetMaxValue(table.RowCount() - 1);
  gauge.SetProgress(0);
  const int rows = table.RowCount() - 1;
  if (rows <= 0) return;

  // One parsed line per template line index, kept across rows: LineAt is still asked each time,
  // and a line reads back equal, so it is taken apart only once per run.
  std::vector<TTemplateLine> lines;
  std::string script_line;
  for (int row = 1; row <= rows; ++row) {
    const int count = script_template.LineCount();
    if (lines.size() < static_cast<std::size_t>(count)) lines.resize(count);
    for (int j = 0; j < count; ++j) {
      TTemplateLine& line = lines[j];
      line.Assign(script_template.LineAt(j));
      line.ExpandInto(table, row, script_line);
      script.AppendLine(script_line);
    }
    gauge.SetProgress(row);
  }
}

}  // namespace vindrel
