/*
 * Turns the argument list into one parsed result in a single pass from left to right, and supplies
 * the help and version texts. Names are gathered during the pass and counted only after it, so
 * options may stand anywhere among them. Help, version or the first bad option ends the pass at
 * once: "--help -x" gives help, "-x --help" a usage error.
 */
#include "batch/BatchArguments.h"

namespace vindrel {

namespace {

TBatchArguments UsageError(std::string complaint) {
  TBatchArguments parsed;
  parsed.action = TBatchArguments::Action::UsageError;
  parsed.usage_complaint = std::move(complaint);
  return parsed;
}

}  // namespace

TBatchArguments ParseBatchArguments(const std::vector<std::string>& args) {
  TBatchArguments parsed;
  std::vector<std::string> names;
  bool output_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or an empty argument is too short to be an option and counts as a name.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      parsed.action = TBatchArguments::Action::Help;
      return parsed;
    } else if (arg == "--version") {
      parsed.action = TBatchArguments::Action::Version;
      return parsed;
    } else if (arg == "-o" || arg == "--output" || arg.starts_with("--output=")) {
      // A flag is needed because an empty output already stands for standard output and cannot
      // show whether -o was given.
      if (output_given) return UsageError("-o given more than once");
      output_given = true;
      if (arg.starts_with("--output=")) {
        parsed.output = arg.substr(9);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "-o --help" writes to a file named
        // "--help".
        parsed.output = args[++i];
      } else {
        return UsageError(arg + " needs a file name");
      }
      // Refused here because an empty name would otherwise silently mean standard output.
      if (parsed.output.empty()) return UsageError("empty output file name");
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (names.size() != 2) {
    return UsageError(names.size() < 2 ? "LIST and TEMPLATE are needed" : "too many file names");
  }
  parsed.list = names[0];
  parsed.script_template = names[1];
  // Done after the empty check, so that "-o -" passes it.
  if (parsed.output == "-") parsed.output.clear();
  return parsed;
}

// The statuses are written out by hand and must agree with what RunBatchCommand returns.
std::string BatchUsage() {
  return "Usage: vindrel-batch LIST TEMPLATE [-o OUTPUT]\n"
         "Expands the script template TEMPLATE (skt) once for every line of the\n"
         "semicolon-separated list LIST (skv) and writes the script, every line\n"
         "followed by CR LF: the bytes the Vindrel window saves after \"Öppna listfil\",\n"
         "\"Öppna skriptmall\", \"Generera skript\" and \"Spara skript\".\n"
         "\n"
         "  -o, --output OUTPUT  write the script to OUTPUT (replaced only when all went\n"
         "                       well); without -o, or with -o -, to standard output\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 failed (nothing written), 2 usage error, 141 the\n"
         "reader of the script left before its end (nothing said).\n";
}

std::string BatchVersion() {
  // Starting from a std::string makes + join texts, which two plain literals do not allow.
  return std::string("vindrel-batch ") + VINDREL_VERSION + "\n";
}

}  // namespace vindrel
