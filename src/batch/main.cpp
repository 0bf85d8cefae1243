// vindrel-batch: the Vindrel window's list, template, generate and save steps from the
// command line. See BatchUsage for the command line.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchArguments.h"
#include "batch/BatchRun.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The script's bytes as they are: no LF to CR LF translation on standard output.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  const vindrel::TBatchArguments parsed = vindrel::ParseBatchArguments(args);
  return vindrel::RunBatchCommand(parsed, stdout, stderr, isatty(STDERR_FILENO) == 1);
}
