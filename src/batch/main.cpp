// vindrel-batch: the Vindrel window's list, template, generate and save steps from the
// command line. See BatchUsage for the command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchArguments.h"
#include "batch/BatchRun.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const vindrel::TBatchArguments parsed = vindrel::ParseBatchArguments(args);
  return vindrel::RunBatchCommand(parsed, stdout, stderr, isatty(STDERR_FILENO) == 1);
}
