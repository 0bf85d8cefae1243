#pragma once

#include <string>
#include <vector>

namespace vindrel {

// The command line of vindrel-batch, understood: LIST TEMPLATE [-o OUTPUT], --help, --version.
// Options may stand before, between or after the two names; "--" ends the options.
struct TBatchArguments {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  std::string list;
  std::string script_template;
  std::string output;           // empty: standard output ("-o -" means the same)
  std::string usage_complaint;  // what was wrong, for UsageError
};

TBatchArguments ParseBatchArguments(const std::vector<std::string>& args);

// The usage text, ending in a line break.
std::string BatchUsage();
// "vindrel-batch " + the version, ending in a line break.
std::string BatchVersion();

}  // namespace vindrel
