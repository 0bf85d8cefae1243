#pragma once

#include <windows.h>

#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// What makes a file the file it is besides its content and name, carried from target to the
// file that is to replace it: the attributes hidden, system, archive and not-indexed, the
// creation time, and the security descriptor's owner, group and access rights (DACL, with its
// protection and inheritance flags). Then read back from replacement and compared (all but the
// creation time, which not every file system keeps): returns 0
// only when replacement carries all of it, else the failing call's code (ERROR_INVALID_OWNER
// for an owner this user may not give, ERROR_INVALID_DATA for a difference the system let
// through). The caller then does not replace the file.
int CarryLook(const TSteps& steps, HANDLE target, HANDLE replacement);

}  // namespace vindrel::win
