#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/win/WindowsSteps.h"

namespace vindrel::win {

// Begins the save of name on Windows (see IFileSystem::BeginSave) on the road its target calls
// for:
//
// - a name not there yet: TNewNameSave;
// - /dev/stdout, /dev/stderr (the process's standard handles) and devices (NUL, CON):
//   TStreamSave;
// - an existing file in a folder that takes a new file: TReplaceSave (which goes in place where
//   the file cannot be replaced);
// - every other existing file: TInPlaceSave.
//
// A folder or a read-only file is refused at once (code 5). Whether the name stands for a
// standard handle is asked once, and its full name is found once; the search for a
// left recovery copy and the in-place commit take that full name.
int BeginSaveOnItsRoad(const TSteps& steps, const std::string& name,
                       std::unique_ptr<ISaveFile>& save, std::string& left_copy);

}  // namespace vindrel::win
