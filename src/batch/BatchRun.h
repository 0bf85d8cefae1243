#pragma once

#include <cstdio>
#include <string>

#include "batch/BatchArguments.h"
#include "core/base/Errors.h"

namespace vindrel {

// Standard output refused the script (a closed pipe, a full disk).
class EBatchOutputError : public Exception {
 public:
  using Exception::Exception;
};

class IEditorLines;
class TProgressLine;

// The window's first three steps from a fresh start: list loaded ("Öppna listfil"), a new template
// editor filled from script_template ("Öppna skriptmall"), and the script generated into script
// ("Generera skript"), streamed as GenerateStreamedScript does. Throws what the steps throw, in
// their order.
void GenerateBatchScript(const std::string& list, const std::string& script_template,
                         IEditorLines& script, TProgressLine& progress);

// All four steps: the script as "Spara skript" would save it, written to output through the
// safe save of a line file, or, when output is empty, to stream once every step has succeeded.
// On a failure nothing is written: an existing output keeps its content, stream gets nothing.
// Throws what the steps throw, or EBatchOutputError when stream refuses the script.
void RunBatchSteps(const TBatchArguments& args, std::FILE* stream, TProgressLine& progress);

// The whole command: runs args, writes the script to out and any failure or usage text to err.
// Returns the exit status: 0 done, 1 failed (nothing written), 2 usage error.
int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err,
                    bool show_progress);

// The text of a failure as the window's error box would show it; why the list was refused
// where the window says nothing.
std::string BatchFailureText(const std::exception& failure);

}  // namespace vindrel
