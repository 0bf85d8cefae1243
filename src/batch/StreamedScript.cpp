#include "batch/StreamedScript.h"

#include <exception>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileDialog.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/texts/EditorLines.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TemplateLine.h"
#include "core/texts/TextLines.h"

namespace vindrel {

namespace {

// A file dialog whose user confirms one name given beforehand.
class TGivenNameDialog : public IFileDialog {
 public:
  explicit TGivenNameDialog(std::string name) : name_(std::move(name)) {}
  bool Execute() override { return true; }
  std::string FileName() const override { return name_; }

 private:
  std::string name_;
};

// One data row of a fresh list table, as the cells of a single list line: column j holds field
// j, the columns after the last field read empty, and a negative column fails (EListError) as it
// does in a row the load opened. A row the load never reached is not opened: all read empty.
class TLineRow {
 public:
  void Open(std::string_view line) {
    SplitListLine(line, fields_);
    opened_ = true;
  }
  void Close() { opened_ = false; }

  std::string_view operator()(int col) const {
    if (!opened_) return {};
    if (col < 0) throw EListError(col);
    const auto index = static_cast<std::size_t>(col);
    return index < fields_.size() ? fields_[index] : std::string_view();
  }

 private:
  std::vector<std::string_view> fields_;
  bool opened_ = false;
};

// Expands the template row by row into the script, keeping the first failure of each kind.
class TRowExpander {
 public:
  TRowExpander(const IEditorLines& script_template, IEditorLines& script, TGaugeModel& gauge)
      : script_(script), gauge_(gauge) {
    const int count = script_template.LineCount();
    lines_.resize(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) lines_[j].Assign(script_template.LineAt(j));
  }

  // False once generating has failed: no row after it is generated.
  bool Generating() const { return !generation_failure_; }

  void Expand(const TLineRow& cells, int row) {
    for (const TTemplateLine& line : lines_) {
      try {
        line.ExpandWith(cells, text_);
      } catch (...) {
        generation_failure_ = std::current_exception();
        return;
      }
      if (save_failure_) continue;
      try {
        script_.AppendLine(text_);
      } catch (...) {
        save_failure_ = std::current_exception();
      }
    }
    gauge_.SetProgress(row);
  }

  // Throws the generation's failure, else the script's.
  void ThrowFailure() const {
    if (generation_failure_) std::rethrow_exception(generation_failure_);
    if (save_failure_) std::rethrow_exception(save_failure_);
  }

 private:
  IEditorLines& script_;
  TGaugeModel& gauge_;
  std::vector<TTemplateLine> lines_;
  std::string text_;
  std::exception_ptr generation_failure_;
  std::exception_ptr save_failure_;
};

}  // namespace

void GenerateStreamedScript(const std::string& list, const std::string& script_template,
                            IEditorLines& script, TGaugeModel& list_gauge,
                            TGaugeModel& script_gauge) {
  // One line file for the list's three passes; its destructor releases it when a step fails.
  TLineFile file;
  const int fields = ReadListFieldCount(file, list);
  const int rows = CountListLines(file, list, fields);
  list_gauge.SetMaxValue(rows);
  list_gauge.SetProgress(0);

  // The template, read now so that rows can be generated as the list's lines come; its failure
  // waits until the list has been read to the end.
  TTextLines template_lines;
  std::exception_ptr template_failure;
  try {
    TGivenNameDialog template_dialog(script_template);
    OpenTemplateFile(template_dialog, template_lines);
  } catch (...) {
    template_failure = std::current_exception();
  }

  TRowExpander expander(template_lines, script, script_gauge);
  const bool generate = !template_failure;
  if (generate) {
    script.ClearLines();
    script_gauge.SetMaxValue(rows);
    script_gauge.SetProgress(0);
  }

  // The last pass: lines beyond those counted (the list grew meanwhile) are read but, like
  // the rows they would fill, never generated.
  TLineRow cells;
  std::string line;
  int reached = 0;
  file.OpenForReading(list);
  for (int row = 1; !file.AtEnd(); ++row) {
    file.ReadNextLine(line);
    reached = row;
    list_gauge.SetProgress(row);
    if (generate && row <= rows && expander.Generating()) {
      cells.Open(line);
      expander.Expand(cells, row);
    }
    if (row == kLastListRow) break;
  }
  file.FlushAndClose();

  if (template_failure) std::rethrow_exception(template_failure);
  cells.Close();
  for (int row = reached + 1; row <= rows && expander.Generating(); ++row) {
    expander.Expand(cells, row);
  }
  expander.ThrowFailure();
}

}  // namespace vindrel
