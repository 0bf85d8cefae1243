#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// Names that a save gives a file before it is whole, and what removes them if the process ends:
//
// - A name registered here is removed when SIGINT, SIGTERM or SIGHUP ends the process (the
//   handler, installed where the signal still had its default action, removes every registered
//   name, restores the default action and raises the signal again).
// - A named temporary file is ".<name>.vindrel-<pid>-<six characters>" beside its target (see
//   TemporaryNames.h). RemoveStaleTemporaryFiles removes those of processes that are no longer
//   running, so what a SIGKILL left behind goes with the next save into that folder.
class TTemporaryNames {
 public:
  // Registers name; false when every slot is taken (the name is then not removed on a signal).
  static bool Register(const std::string& name);
  static void Unregister(const std::string& name);
};

// While one lives, SIGINT, SIGTERM and SIGHUP wait: blocked in this thread, and where the handler
// above is installed, one that another thread takes is noted. When the last one goes, a signal
// that came meanwhile ends the process as it would have (registered names removed, the default
// action); one that is ignored or handled elsewhere takes its course.
class THeldSignals {
 public:
  THeldSignals();
  ~THeldSignals();
  THeldSignals(const THeldSignals&) = delete;
  THeldSignals& operator=(const THeldSignals&) = delete;

 private:
  sigset_t before_;
};

// Creates a temporary name (see TemporaryNames.h) in folder, 0600, opened for reading and
// writing, and registers it. path receives its name.
int CreateNamedTemporary(const TSteps& steps, const std::string& folder, const std::string& base,
                         std::string& path, int& fd);
// A free temporary name for base in folder (registered; the caller makes the file).
std::string RegisteredTemporaryName(const std::string& folder, const std::string& base);
void RemoveStaleTemporaryFiles(const std::string& folder);
std::uint64_t RandomNumber();

}  // namespace vindrel::posix
