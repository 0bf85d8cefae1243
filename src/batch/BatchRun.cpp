#include "batch/BatchRun.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "batch/ProgressLine.h"
#include "core/base/FileDialog.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/lists/ListTable.h"
#include "core/texts/ScriptGenerator.h"
#include "core/texts/TemplateFiles.h"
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

void WriteOut(std::FILE* stream, const std::string& bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    throw EBatchOutputError(std::string("Cannot write to standard output: ") +
                            std::strerror(errno));
  }
}

}  // namespace

void GenerateBatchScript(const std::string& list, const std::string& script_template,
                         TTextLines& script, TProgressLine& progress) {
  TListTable table;
  TGaugeModel list_gauge;
  progress.Follow(list_gauge, "loading list");
  TGivenNameDialog list_dialog(list);
  LoadListFile(list_dialog, table, list_gauge);

  TTextLines template_lines;
  TGivenNameDialog template_dialog(script_template);
  OpenTemplateFile(template_dialog, template_lines);

  TGaugeModel script_gauge;
  progress.Follow(script_gauge, "generating script");
  GenerateScript(template_lines, script, table, script_gauge);
  progress.Clear();
}

void WriteBatchScript(const TTextLines& script, const std::string& output, std::FILE* stream) {
  if (!output.empty()) {
    TGivenNameDialog save_dialog(output);
    SaveLinesFile(save_dialog, script);
    return;
  }
  // The lines as the save would write them, handed over in large pieces.
  constexpr std::size_t kPiece = 1 << 20;
  std::string piece;
  piece.reserve(kPiece + 4096);
  const int count = script.LineCount();
  for (int i = 0; i < count; ++i) {
    piece += script.LineAt(i);
    piece += "\r\n";
    if (piece.size() >= kPiece) {
      WriteOut(stream, piece);
      piece.clear();
    }
  }
  WriteOut(stream, piece);
  if (std::fflush(stream) != 0) {
    throw EBatchOutputError(std::string("Cannot write to standard output: ") +
                            std::strerror(errno));
  }
}

std::string BatchFailureText(const std::exception& failure) {
  if (const auto* refused = dynamic_cast<const EListRefused*>(&failure)) {
    return ErrorBoxText(refused->Reason());
  }
  if (const auto* known = dynamic_cast<const Exception*>(&failure)) {
    return ErrorBoxText(known->Message());
  }
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return ErrorBoxText("Out of memory");
  }
  return ErrorBoxText(failure.what());
}

int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err,
                    bool show_progress) {
  switch (args.action) {
    case TBatchArguments::Action::Help:
      std::fputs(BatchUsage().c_str(), out);
      return 0;
    case TBatchArguments::Action::Version:
      std::fputs(BatchVersion().c_str(), out);
      return 0;
    case TBatchArguments::Action::UsageError:
      std::fprintf(err, "vindrel-batch: %s\n", args.usage_complaint.c_str());
      std::fputs(BatchUsage().c_str(), err);
      return 2;
    case TBatchArguments::Action::Run:
      break;
  }
  TProgressLine progress(err, show_progress);
  try {
    TTextLines script;
    GenerateBatchScript(args.list, args.script_template, script, progress);
    WriteBatchScript(script, args.output, out);
    return 0;
  } catch (const std::exception& failure) {
    progress.Clear();
    std::fprintf(err, "vindrel-batch: %s\n", BatchFailureText(failure).c_str());
    return 1;
  }
}

}  // namespace vindrel
