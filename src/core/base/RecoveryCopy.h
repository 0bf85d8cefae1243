#pragma once

#include <string>
#include <string_view>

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
