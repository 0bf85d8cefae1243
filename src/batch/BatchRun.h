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

class TProgressLine;
class TTextLines;

// The window's first three steps from a fresh start: a new list table loaded from list
// ("Öppna listfil"), a new template editor filled from script_template ("Öppna skriptmall"), and
// the script generated into script ("Generera skript"). Throws what the steps throw.
void GenerateBatchScript(const std::string& list, const std::string& script_template,
                         TTextLines& script, TProgressLine& progress);

// "Spara skript" to output through a safe save, or, when output is empty, the same bytes (every
// line followed by CR LF) to stream. Throws EInOutError, or EBatchOutputError for the stream.
void WriteBatchScript(const TTextLines& script, const std::string& output, std::FILE* stream);

// The whole command: runs args, writes the script to out and any failure or usage text to err.
// Returns the exit status: 0 done, 1 failed (nothing written), 2 usage error.
int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err,
                    bool show_progress);

// The text of a failure as the window's error box would show it; why the list was refused
// where the window says nothing.
std::string BatchFailureText(const std::exception& failure);

}  // namespace vindrel
