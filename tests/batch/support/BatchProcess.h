#pragma once

#include <string>
#include <vector>

namespace vindrel::test {

// What one run of vindrel-batch left: its exit status and everything it wrote.
struct BatchResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs the built vindrel-batch with args in folder, standard input empty, standard output and
// standard error caught in files (so neither is a terminal).
BatchResult RunBatch(const std::vector<std::string>& args, const std::string& folder);

// The same with standard error on a pseudo terminal; err is what the terminal received.
BatchResult RunBatchOnTerminal(const std::vector<std::string>& args, const std::string& folder);

// The same with standard output a pipe whose reader takes the first `take` bytes and then leaves;
// out is what it took.
BatchResult RunBatchIntoAShortReader(const std::vector<std::string>& args,
                                     const std::string& folder, std::size_t take);

}  // namespace vindrel::test
