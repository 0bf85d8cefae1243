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
//   TemporaryNames.h). RemoveStaleTemporaryFiles removes those whose maker has gone (see
//   ItsMakerRuns), so what a SIGKILL left behind goes with the next save into that folder.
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

// Who made a file a save leaves under a name of its own (a temporary name, a recovery copy): the
// save holds an exclusive lock on it from its creation for as long as it uses it, and a later
// save takes a file no longer locked for one whose maker has gone, whatever process runs under
// the id in its name now. Where the file system offers no such locks, the id in the name tells.
void HoldAsItsMaker(int fd);
bool ItsMakerRuns(const std::string& path, unsigned long process_id);

// Creates a temporary name (see TemporaryNames.h) in folder, 0600, opened for reading and
// writing, and registers it. path receives its name.
int CreateNamedTemporary(const TSteps& steps, const std::string& folder, const std::string& base,
                         std::string& path, int& fd);
unsigned long ProcessId();
void RemoveStaleTemporaryFiles(const std::string& folder);
// The temporary folder: $TMPDIR where it is a full name, else /tmp.
std::string TemporaryFolder();
std::uint64_t RandomNumber();

}  // namespace vindrel::posix
