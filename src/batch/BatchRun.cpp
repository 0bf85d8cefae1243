#include "batch/BatchRun.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/ProgressLine.h"
#include "core/base/Errors.h"
#include "core/base/FileSystem.h"
#include "core/base/threads/OrderedWork.h"
#include "core/base/threads/ReadAhead.h"
#include "core/lists/GaugeModel.h"
#include "core/lists/ListLoader.h"
#include "core/texts/BlockExpansion.h"
#include "core/texts/RowExpansion.h"
#include "core/texts/StreamedSave.h"
#include "core/texts/TemplateFiles.h"
#include "core/texts/TextLines.h"

namespace vindrel {

namespace {

// Runs a step that the window takes after loading the list. When it fails, the list is read to
// its end first: a failure there is the one the window meets first, and replaces the step's.
template <class Step>
void AfterTheList(TListLines& list, const Step& step) {
  try {
    step();
  } catch (...) {
    list.ReadToEnd();
    throw;
  }
}

// A run of list lines, the first of them line first_row.
struct TListJob {
  int first_row;
  TListBlock lines;
};

// Appends the rows of job's lines through expansion, moving gauge per row where given.
void AppendLines(const TListJob& job, TRowExpansion& expansion, TGaugeModel* gauge = nullptr) {
  std::vector<std::string_view> fields;
  for (int i = 0; i < job.lines.LineCount(); ++i) {
    job.lines.Fields(i, fields);
    expansion.AppendRow(fields, true);
    if (gauge != nullptr) gauge->SetProgress(job.first_row + i);
  }
}

}  // namespace

void RunBatchSteps(const TBatchArguments& args, TProgressLine& progress, IFileSystem& fs) {
  const TListShape shape = CheckListFile(args.list, fs);
  TListLines list(args.list, fs);

  TTextLines script_template;
  AfterTheList(list, [&] { ReadTemplateFile(args.script_template, script_template, fs); });

  TStreamedSave script(args.output.empty() ? "/dev/stdout" : args.output,
                       TStreamedSave::kDefaultBlockSize, fs);
  TGaugeModel gauge;
  progress.Follow(gauge, "generating script");
  gauge.SetMaxValue(shape.rows);
  gauge.SetProgress(0);
  // Row r of a fresh table holds line r's fields and nothing else. The lines beyond those
  // counted are read but never generated, as the window generates only the rows it counted.
  int row = 0;
  const int job_lines = TOrderedWork::JobItems(shape.rows);
  // Beside the expanding threads: the list's blocks read ahead, its lines read ahead, and the
  // script written behind.
  constexpr std::size_t kBusy = 3;
  const std::size_t threads = TOrderedWork::ThreadsFor(shape.rows, kBusy);
  AfterTheList(list, [&] {
    // The list is read on a thread of its own, so that this one only hands the lines on and
    // takes the script's blocks back.
    TReadAhead<TListJob> lines(
        [&]() -> std::optional<TListJob> {
          TListJob job{row + 1, list.SpareBlock()};
          if (!list.ReadInto(job.lines, TOrderedWork::kJobBytes,
                             std::min(job_lines, shape.rows - row))) {
            return std::nullopt;
          }
          row += job.lines.LineCount();
          return job;
        },
        TOrderedWork::Ahead(threads), threads > 0);
    TBlockExpansion(script_template, script)
        .Run([&lines] { return lines.Next(); },
             [](const TListJob& job, TRowExpansion& expansion) { AppendLines(job, expansion); },
             [&gauge](const TListJob& job, TRowExpansion& expansion) {
               AppendLines(job, expansion, &gauge);
             },
             [&gauge, &list, &script](TListJob& job) {
               gauge.SetProgress(job.first_row + job.lines.LineCount() - 1);
               list.GiveBack(std::move(job.lines));
               script.ThrowFailure();  // a full disk ends the run now, not after it
             },
             threads);
  });
  list.ReadToEnd();
  // Rows counted but no longer in the file were never written.
  TRowExpansion expansion(script_template, script);
  for (; row < shape.rows; gauge.SetProgress(++row)) expansion.AppendRow({}, false);

  progress.Clear();
  script.Finish();
}

std::string BatchFailureText(const std::exception& failure) {
  if (const auto* file = dynamic_cast<const EInOutError*>(&failure)) {
    return ErrorBoxText(file->DetailedMessage());  // the file and what the system said
  }
  return ErrorBoxText(FailureMessage(failure));
}

int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err, bool show_progress,
                    IFileSystem& fs) {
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
    RunBatchSteps(args, progress, fs);
    return 0;
  } catch (const EInOutError& failure) {
    progress.Clear();
    // The reader of the script went before it had all, as `head` does: nobody waits for more,
    // and the command ends as the other commands of a pipeline do then, without a word.
    if (IsBrokenPipe(failure.ErrorCode())) return kReaderGoneStatus;
    std::fprintf(err, "vindrel-batch: %s\n", BatchFailureText(failure).c_str());
    return 1;
  } catch (const std::exception& failure) {
    progress.Clear();
    std::fprintf(err, "vindrel-batch: %s\n", BatchFailureText(failure).c_str());
    return 1;
  }
}

}  // namespace vindrel
