/*
 * Generates the script in three steps: row 1 is appended directly, the bytes of the remaining rows
 * are counted from the template lines that row left parsed, and those rows are then expanded in
 * jobs by TBlockExpansion. The byte count serves both to make room in the script and to choose the
 * rows per job. The gauge follows the rows that are in the script.
 */
#include "core/texts/ScriptGenerator.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/base/threads/OrderedWork.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/texts/BlockExpansion.h"
#include "core/texts/EditorLines.h"
#include "core/texts/RowExpansion.h"

namespace vindrel {

namespace {

struct TRowRun {
  int first;
  int last;
};

// expansion.BytesFor(table, first, last), counted in parts on several threads.
std::size_t ExpectedBytes(const TRowExpansion& expansion, const TListTable& table, int first,
                          int last) {
  constexpr int kPartRows = 1 << 14;
  struct TPart {
    std::size_t bytes;
    bool fails;
  };
  std::size_t bytes = 0;
  bool failed = false;
  int next = first;
  TOrderedWork::Run(
      [&]() -> std::optional<TRowRun> {
        // Once a part has reported a failure, no further parts are handed out.
        if (next > last || failed) return std::nullopt;
        // Rows 2 to 20000 split into 2 to 16385 and 16386 to 20000. The minimum is taken over
        // distances, so the sum cannot pass last.
        const TRowRun run{next, next + std::min(kPartRows - 1, last - next)};
        next = run.last + 1;
        return run;
      },
      [&expansion, &table](const TRowRun& run) {
        TPart part{};
        part.bytes = expansion.BytesFor(table, run.first, run.last, &part.fails);
        return part;
      },
      [&bytes, &failed](const TPart& part) {
        // Parts after a failing one were never appended.
        if (failed) return;
        bytes += part.bytes;
        failed = part.fails;
      },
      TOrderedWork::ThreadsFor(last - first + 1));
  return bytes;
}

}  // namespace

void GenerateScript(const IEditorLines& script_template, IEditorLines& script,
                    const TListTable& table, TGaugeModel& gauge) {
  script.ClearLines();
  gauge.SetMaxValue(table.RowCount() - 1);
  gauge.SetProgress(0);
  const int rows = table.RowCount() - 1;
  if (rows <= 0) return;

  TRowExpansion expansion(script_template, script);
  // Must come before ExpectedBytes: until a row has been appended, expansion holds no template
  // lines and would count 0 bytes.
  expansion.AppendRow(table, 1);
  gauge.SetProgress(1);
  if (rows == 1) return;
  // The first row has shown what the template makes: room for the rest at once, and jobs of
  // about the same size.
  const std::size_t bytes = ExpectedBytes(expansion, table, 2, rows);
  script.ExpectAppends(bytes);
  // At least one row remains here, so the divisor is not 0. The outer maximum keeps row_bytes at 1
  // or more when nothing was counted, because the next line divides by it.
  const std::size_t row_bytes =
      std::max<std::size_t>(bytes / static_cast<std::size_t>(rows - 1), 1);
  // A row larger than kJobBytes would give 0 here. A job of 0 rows would leave next_row where it
  // was, and the run would not end.
  const std::size_t rows_by_bytes = std::max<std::size_t>(TOrderedWork::kJobBytes / row_bytes, 1);
  const int job_rows = static_cast<int>(
      std::min(rows_by_bytes, static_cast<std::size_t>(TOrderedWork::JobItems(rows - 1))));

  int next_row = 2;
  TBlockExpansion(script_template, script)
      .Run(
          [&]() -> std::optional<TRowRun> {
            if (next_row > rows) return std::nullopt;
            const TRowRun run{next_row, next_row + std::min(job_rows - 1, rows - next_row)};
            next_row = run.last + 1;
            return run;
          },
          [&table](const TRowRun& run, TRowExpansion& rows_expansion) {
            for (int row = run.first; row <= run.last; ++row) rows_expansion.AppendRow(table, row);
          },
          [&table, &gauge](const TRowRun& run, TRowExpansion& rows_expansion) {
            // The gauge moves after each append, so a row that throws leaves it at the last row
            // appended in full.
            for (int row = run.first; row <= run.last; ++row) {
              rows_expansion.AppendRow(table, row);
              gauge.SetProgress(row);
            }
          },
          [&gauge](const TRowRun& run) { gauge.SetProgress(run.last); },
          TOrderedWork::ThreadsFor(rows - 1));
}

}  // namespace vindrel
