#include "batch/BatchScript.h"

#include "core/base/FileDialog.h"
#include "core/texts/TemplateFiles.h"

namespace vindrel {

namespace {

// A file dialog whose user confirms one name given beforehand.
class TGivenNameDialog final : public IFileDialog {
 public:
  explicit TGivenNameDialog(std::string name) : name_(std::move(name)) {}
  bool Execute() override { return true; }
  std::string FileName() const override { return name_; }

 private:
  std::string name_;
};

// The table row that holds the line being expanded.
constexpr int kRow = 1;

}  // namespace

void TBatchScript::Rows(int count) {
  rows_ = count;
  try {
    TGivenNameDialog dialog(template_name_);
    OpenTemplateFile(dialog, template_lines_);
  } catch (...) {
    template_failure_ = std::current_exception();
    return;
  }
  script_.emplace(output_);
  expansion_.emplace(template_lines_, *script_);
}

void TBatchScript::Row(int row, std::span<const std::string_view> fields) {
  if (row > rows_ || !Generating()) return;
  row_.SetRowCells(kRow, fields);
  Expand();
  row_.DropRow(kRow);
}

void TBatchScript::Expand() {
  try {
    expansion_->AppendRow(row_, kRow);
    ++reached_;
  } catch (...) {
    generation_failure_ = std::current_exception();
  }
}

void TBatchScript::Finish() {
  if (template_failure_) std::rethrow_exception(template_failure_);
  // Rows the list no longer reached read as rows never written.
  while (reached_ < rows_ && Generating()) Expand();
  if (generation_failure_) std::rethrow_exception(generation_failure_);
  if (script_) script_->Finish();
}

}  // namespace vindrel
