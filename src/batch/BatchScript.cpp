/*
 * Generates the script while the list is still being read. The row count triggers the template
 * read and the start of the save, each row then passes through the expansion into the save, and
 * Finish decides the outcome. Failures of the template and of the expansion are parked, so the
 * list's reader runs on undisturbed.
 */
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
  // The save comes first because the expansion is built on it. After a failed template read
  // neither exists, which keeps Generating() false.
  script_.emplace(output_);
  expansion_.emplace(template_lines_, *script_);
}

void TBatchScript::Row(int row, std::span<const std::string_view> fields) {
  if (row > rows_ || !Generating()) return;
  Expand(fields, true);
}

void TBatchScript::Expand(std::span<const std::string_view> fields, bool opened) {
  try {
    expansion_->AppendFixedRow(fields, opened);
    // Counted only after success, so Finish pads from here: with 5 rows counted and 3 generated,
    // two empty ones follow.
    ++reached_;
  } catch (...) {
    generation_failure_ = std::current_exception();
  }
}

void TBatchScript::Finish() {
  if (template_failure_) std::rethrow_exception(template_failure_);
  // Rows the list no longer reached read as rows never written.
  while (reached_ < rows_ && Generating()) Expand({}, false);
  if (generation_failure_) std::rethrow_exception(generation_failure_);
  if (script_) script_->Finish();
}

}  // namespace vindrel
