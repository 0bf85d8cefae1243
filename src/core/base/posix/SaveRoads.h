#pragma once

#include <memory>
#include <string>

#include "core/base/FileSystem.h"
#include "core/base/posix/PosixSteps.h"

namespace vindrel::posix {

// Begins the save of name on POSIX (see IFileSystem::BeginSave) on the road its target calls for:
//
// - a name not there yet: TNewNameSave;
// - /dev/stdout and the like, FIFOs, terminals, devices: TStreamSave;
// - a regular file the new one can stand in for in everything but content: TReplaceSave;
// - every other regular file: TInPlaceSave.
//
// Whether the name stands for a stream is asked once, and an existing target's full name (every
// link followed) is found once; the search for a left recovery copy and the road's later steps
// (its commit, a road it gives way to) take that full name.
int BeginSaveOnItsRoad(const TSteps& steps, const std::string& name,
                       std::unique_ptr<ISaveFile>& save, std::string& left_copy);

}  // namespace vindrel::posix
