#pragma once

#include <cerrno>

namespace vindrel::posix {

// The failure "a folder of the name is not there". POSIX answers ENOENT for it as for a missing
// file, while the I/O message table tells the two apart (code 3, not 2). The file access returns
// this value, which no errno takes, once it has found that a folder is missing: IoCodeOf gives it
// code 3 and SystemErrorText what the system said, "No such file or directory".
inline constexpr int kFolderMissing = -ENOENT;

}  // namespace vindrel::posix
