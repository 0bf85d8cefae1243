#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/Errors.h"

namespace vindrel {

// Where a save that rewrites a file in place keeps the file's complete old content until the new
// content is on the disk, on every platform. The copy is made whole (and durable) before the first
// byte of the file changes and removed once the new content is durable, so a copy that outlives
// its process is the file's old content, and the file itself may be a mix.
//
// - Place: beside the file when its folder may be written, else in the user's own folder:
//   $XDG_STATE_HOME/vindrel (else ~/.local/state/vindrel) on POSIX, %LOCALAPPDATA%\Vindrel on
//   Windows. The callers pass the environment's values in; an empty value counts as not set.
// - Name: "<stem>.vindrel-recovery-<process id>". The stem beside the file is the file's own name;
//   in the user's folder it is the file's name, "-", and sixteen hex digits of a digest of the
//   file's full name, so that files of one name in two folders keep two copies apart.
// - The process id tells a copy of a save still running from one a killed process left.
std::string RecoveryStemBeside(std::string_view target_base);
std::string RecoveryStemInUserFolder(std::string_view target_base,
                                     std::string_view target_full_name);
std::string RecoveryCopyName(std::string_view stem, unsigned long process_id);
// The process id in entry when it is the name of a recovery copy with that stem, else 0.
unsigned long RecoveryCopyOwner(std::string_view entry, std::string_view stem);
// The stem of entry when it is the name of a recovery copy, else "".
std::string_view RecoveryStemOf(std::string_view entry);

// What the search for a left recovery copy asks of the platform, for one target file.
class IRecoveryCopyPlaces {
 public:
  virtual ~IRecoveryCopyPlaces() = default;
  // The names of the entries in folder; none where it cannot be read.
  virtual std::vector<std::string> Entries(const std::string& folder) = 0;
  virtual std::string Join(const std::string& folder, const std::string& entry) = 0;
  // Whether the save that made the file at path still uses it (it holds the file while it does;
  // where the platform cannot tell so, whether a process of process_id runs).
  virtual bool MakerRuns(const std::string& path, unsigned long process_id) = 0;
  // Whether path names the target file itself, by another of its names.
  virtual bool IsTheTarget(const std::string& path) = 0;
  // Whether the file at path holds what the target holds; false on any doubt.
  virtual bool HoldsWhatTheTargetHolds(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
};

// A folder where a copy of the target may lie, with the stem its copies have there. Beside the
// target, a copy whose stem names the target by another of its names (a hard link) is its too.
struct TRecoveryCopyPlace {
  std::string folder;
  std::string stem;
  bool beside = false;
};

// The recovery copy of the target that a save no longer running left and that differs from the
// target, the first found among places; copies that hold what the target holds are removed on
// the way. "" when there is none. A copy of the running process is judged as any other: a save
// holds its copy while it runs.
std::string FindLeftRecoveryCopy(IRecoveryCopyPlaces& platform,
                                 const std::vector<TRecoveryCopyPlace>& places);

// The user's own folder for recovery copies, "" when none can be named.
std::string PosixRecoveryFolder(std::string_view xdg_state_home, std::string_view home);
std::string WindowsRecoveryFolder(std::string_view local_app_data);

// A save refused because an earlier save of the same file was interrupted, and the copy it left
// of the file's old content differs from the file: the user decides which content to keep.
class ERecoveryCopyLeft : public Exception {
 public:
  ERecoveryCopyLeft(std::string_view target, std::string_view copy);
};

}  // namespace vindrel
