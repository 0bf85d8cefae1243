#include "batch/BatchRun.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "batch/ProgressLine.h"
#include "batch/ScriptSink.h"
#include "batch/StreamedScript.h"
#include "core/base/LineFile.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"

namespace vindrel {

namespace {

void WriteOut(std::FILE* stream, const std::string& bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
    throw EBatchOutputError(std::string("Cannot write to standard output: ") +
                            std::strerror(errno));
  }
}

}  // namespace

void GenerateBatchScript(const std::string& list, const std::string& script_template,
                         IEditorLines& script, TProgressLine& progress) {
  TGaugeModel list_gauge;
  TGaugeModel script_gauge;
  progress.Follow(list_gauge, "loading list");
  progress.Follow(script_gauge, "generating script");
  GenerateStreamedScript(list, script_template, script, list_gauge, script_gauge);
  progress.Clear();
}

void RunBatchSteps(const TBatchArguments& args, std::FILE* stream, TProgressLine& progress) {
  if (args.output.empty()) {
    // Standard output cannot take back what it got: the script is held until all went well.
    // Kept as the pieces came: one string grown to the whole script would copy it over and
    // over into ever larger fresh memory.
    std::vector<std::string> pieces;
    TScriptSink script([&](std::string_view piece) { pieces.emplace_back(piece); });
    GenerateBatchScript(args.list, args.script_template, script, progress);
    script.Finish();
    for (const std::string& piece : pieces) WriteOut(stream, piece);
    if (std::fflush(stream) != 0) {
      throw EBatchOutputError(std::string("Cannot write to standard output: ") +
                              std::strerror(errno));
    }
    return;
  }
  // The file is created, as the save creates it, once the script has begun to come; every piece
  // of the script ends in CR LF, which WriteNextLine adds. A failure before FlushAndClose leaves
  // an existing file as it was.
  TLineFile file;
  auto write = [&](std::string_view piece) {
    if (!file.IsOpen()) file.CreateForWriting(args.output);
    file.WriteNextLine(piece.substr(0, piece.size() - 2));
  };
  TScriptSink script(write);
  GenerateBatchScript(args.list, args.script_template, script, progress);
  script.Finish();
  if (!file.IsOpen()) file.CreateForWriting(args.output);
  file.FlushAndClose();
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
    RunBatchSteps(args, out, progress);
    return 0;
  } catch (const std::exception& failure) {
    progress.Clear();
    std::fprintf(err, "vindrel-batch: %s\n", BatchFailureText(failure).c_str());
    return 1;
  }
}

}  // namespace vindrel
