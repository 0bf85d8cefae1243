#include "batch/BatchRun.h"

#include <new>

#include "batch/BatchScript.h"
#include "batch/OutputSpool.h"
#include "batch/ProgressLine.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"

namespace vindrel {

void RunBatchSteps(const TBatchArguments& args, std::FILE* stream, TProgressLine& progress) {
  const bool to_stream = args.output.empty();
  TOutputSpool spool;
  TBatchScript script(args.script_template, to_stream ? spool.FileName() : args.output);
  TGaugeModel gauge;
  progress.Follow(gauge, "generating script");
  ReadListFile(args.list, script, gauge);
  script.Finish();
  progress.Clear();
  if (to_stream) spool.CopyTo(stream);
}

std::string BatchFailureText(const std::exception& failure) {
  if (const auto* refused = dynamic_cast<const EListRefused*>(&failure)) {
    return ErrorBoxText(refused->Reason());
  }
  if (const auto* file = dynamic_cast<const EInOutError*>(&failure)) {
    return ErrorBoxText(file->DetailedMessage());  // the file and what the system said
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
