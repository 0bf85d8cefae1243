// The script generator over any template and any table: the script, the gauge and the failure
// must be those of a plain expansion, the partial script after a failure included.
//
// Input: byte 0 chooses the table's shape (bits 0-1: RowCount = data rows + 1, 1, data rows + 2
// or a table never loaded; bit 2: a header row is written; bit 3: the script editor holds text
// beforehand; bit 4: the data rows are repeated past the rows worth expanding on several
// threads, so that the jobs, their order, lines that are not whole in a job's block and a failed
// job taken row by row are checked too).
// Then the table's text, one data row per LF and one cell per ";", up to the first
// FF FF; then the template editor's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/threads/OrderedWork.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListTable.h"
#include "core/texts/ScriptGenerator.h"
#include "core/texts/TextLines.h"
#include "support/Check.h"
#include "support/ReferenceGenerator.h"
#include "support/ReferenceLines.h"
#include "support/ReferenceTable.h"

using namespace vindrel;
using namespace vindrel::fuzz;

namespace {

constexpr int kMaxRows = 64;
constexpr std::size_t kMaxWork = 20000;  // script lines per run, to keep runs quick
// Rows for a run on several threads: past TOrderedWork::kThreadedItems.
constexpr std::size_t kThreadedRows = TOrderedWork::kThreadedItems + 40;

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int shape = data[0] & 3;
  const bool header = (data[0] & 4) != 0;
  const bool old_script = (data[0] & 8) != 0;
  const bool threaded = (data[0] & 16) != 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find("\xFF\xFF");
  const std::string table_text = split == std::string::npos ? rest : rest.substr(0, split);
  const std::string template_text = split == std::string::npos ? "" : rest.substr(split + 2);

  TListTable table;
  TReferenceTable expected_table;
  if (shape != 3) {
    std::vector<std::string> rows = Split(table_text, '\n');
    if (rows.size() > kMaxRows) rows.resize(kMaxRows);
    if (threaded) {
      const std::size_t given = rows.size();
      for (std::size_t row = given; row < kThreadedRows; ++row) rows.push_back(rows[row % given]);
    }
    const int data_rows = static_cast<int>(rows.size());
    for (int row = 1; row <= data_rows; ++row) {
      const std::vector<std::string> cells = Split(rows[row - 1], ';');
      for (std::size_t col = 0; col < cells.size() && col < 99; ++col) {
        table.SetCell(static_cast<int>(col), row, cells[col]);
        expected_table.Set(static_cast<int>(col), row, cells[col]);
      }
    }
    if (header) {
      table.SetCell(0, 0, "00");
      expected_table.Set(0, 0, "00");
    }
    const int row_count = shape == 0 ? data_rows + 1 : shape == 1 ? 1 : data_rows + 2;
    table.SetRowCount(row_count);
    expected_table.SetRowCount(row_count);
  }

  TTextLines script_template(template_text);
  const int template_lines = script_template.LineCount();
  const std::size_t most_work = threaded ? 4 * kThreadedRows : kMaxWork;
  if (static_cast<std::size_t>(template_lines) * table.RowCount() > most_work) return 0;
  std::vector<std::string> lines;
  for (int j = 0; j < template_lines; ++j) lines.push_back(script_template.LineAt(j));

  TTextLines script;
  TReferenceEditor expected_script;
  if (old_script) {
    script.SetText("earlier\r\nscript");
    expected_script.SetText("earlier\r\nscript");
  }
  TGaugeModel gauge;
  TReferenceGauge expected_gauge;

  TReferenceGeneration reference;
  reference.Run(lines, expected_table, expected_script, expected_gauge);

  TReferenceGeneration::Failure failure = TReferenceGeneration::Failure::kNone;
  std::string message;
  try {
    GenerateScript(script_template, script, table, gauge);
  } catch (const EConvertError& error) {
    failure = TReferenceGeneration::Failure::kConvert;
    message = error.Message();
  } catch (const EListError& error) {
    failure = TReferenceGeneration::Failure::kList;
    message = error.Message();
  }
  FUZZ_CHECK(failure == reference.failure);
  FUZZ_CHECK(message == reference.message);
  FUZZ_CHECK(script.Text() == expected_script.Text());
  FUZZ_CHECK(gauge.MaxValue() == expected_gauge.max_value);
  FUZZ_CHECK(gauge.Progress() == expected_gauge.progress);
  // The template is only read.
  FUZZ_CHECK(script_template.LineCount() == template_lines);
  return 0;
}
