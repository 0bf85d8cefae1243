#include "core/texts/ScriptGenerator.h"

#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/texts/EditorLines.h"
#include "core/texts/RowExpansion.h"

namespace vindrel {

void GenerateScript(const IEditorLines& script_template, IEditorLines& script,
                    const TListTable& table, TGaugeModel& gauge) {
  script.ClearLines();
  gauge.SetMaxValue(table.RowCount() - 1);
  gauge.SetProgress(0);
  const int rows = table.RowCount() - 1;
  if (rows <= 0) return;

  TRowExpansion expansion(script_template, script);
  for (int row = 1; row <= rows; ++row) {
    expansion.AppendRow(table, row);
    // The first row has shown what the template makes: room for the rest at once.
    if (row == 1) script.ExpectAppends(expansion.BytesFor(table, 2, rows));
    gauge.SetProgress(row);
  }
}

}  // namespace vindrel
