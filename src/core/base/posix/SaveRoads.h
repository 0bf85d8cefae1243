#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// Begins the save of name on POSIX (see ISaveFile) on the road its target calls for:
//
// - a name not there yet: TNewNameSave;
// - /dev/stdout and the like, FIFOs, terminals, devices: TStreamSave;
// - a regular file the new one can stand in for in everything but content: TReplaceSave;
// - every other regular file: TInPlaceSave.
int BeginSaveOnItsRoad(const TSteps& steps, const std::string& name,
                       std::unique_ptr<ISaveFile>& save);

// The recovery copy an interrupted in-place save of name left (see IFileSystem).
std::string LeftRecoveryCopyOf(const std::string& name);

}  // namespace vindrel::posix
