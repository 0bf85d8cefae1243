#pragma once

#include <cstdio>

#include "batch/BatchArguments.h"
#include "core/base/FileSystem.h"

namespace vindrel {

class TProgressLine;

// All four steps of the window from a fresh start ("Öppna listfil", "Öppna skriptmall", "Generera
// skript", "Spara skript") with one reading of the list's rows: the list is checked, the template
// read, the save to the output begun (standard output, "/dev/stdout", when args.output is
// empty), each list line expanded and written as it is read, and the save committed. On a
// failure nothing is written: an existing output keeps its content, standard output gets
// nothing. The failure thrown is the one the window's steps one after the other meet first: the
// list's, then the template's, the generation's and the save's. Every file goes through fs.
void RunBatchSteps(const TBatchArguments& args, TProgressLine& progress,
                   IFileSystem& fs = SystemFileSystem());

// The whole command: runs args, writes help or the version to out and any failure or usage text
// to err, the failure as the window's error box would show it. Returns the exit status: 0 done,
// 1 failed (nothing written), 2 usage error, kReaderGoneStatus (nothing said) when the reader of a
// pipe the script goes to left before it had all.
inline constexpr int kReaderGoneStatus = 141;  // 128 + SIGPIPE, as a shell reports a command
                                               // that the signal ended
int RunBatchCommand(const TBatchArguments& args, std::FILE* out, std::FILE* err, bool show_progress,
                    IFileSystem& fs = SystemFileSystem());

// The text of a failure as the window's error box would show it; for a file's failure, the
// file's name and what the system said come first.
std::string BatchFailureText(const std::exception& failure);

}  // namespace vindrel
