#pragma once

#include <cstdio>
#include <string>

#include "batch/BatchArguments.h"
#include "core/base/Errors.h"

namespace vindrel {

// Standard output refused the script (a closed pipe, a full disk), or its spool failed.
class EBatchOutputError : public Exception {
 public:
  using Exception::Exception;
};

class TProgressLine;

// All four steps of the window from a fresh start ("Öppna listfil", "Öppna skriptmall", "Generera
// skript", "Spara skript") in one reading of the list: the script saved to output through the
// save of a line file, or, when output is empty, spooled and copied to stream once every step has
// succeeded. On a failure nothing is written: an existing output keeps its content, stream gets
// nothing. Throws what the steps throw, in the window's order, or EBatchOutputError when the
// spool or stream fails.
void RunBatchSteps(const TBatchArguments& args, std::FILE* stream, TProgressLine& progress);

// The whole command: runs args, writes the script to out and any failure or usage text to err.
// Returns the exit status: 0 done, 1 failed (nothing written), 2 usage error.
int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err,
                    bool show_progress);

// The text of a failure as the window's error box would show it; why the list was refused
// where the window says nothing; for a file's failure, also the file's name and what the system
// said.
std::string BatchFailureText(const std::exception& failure);

}  // namespace vindrel
