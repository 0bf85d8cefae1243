/*
 * One process-wide pointer names the file access in use; a scope swaps it and puts the former one
 * back.
 */
#include "core/base/FileSystem.h"

namespace vindrel {
namespace {

IFileSystem*& Current() {
  // Set on first use, so the order of static initialization does not matter.
  static IFileSystem* current = &SystemFileSystem();
  return current;
}

}  // namespace

IFileSystem& CurrentFileSystem() {
  return *Current();
}

ScopedFileSystem::ScopedFileSystem(IFileSystem& fs) : previous_(Current()) {
  Current() = &fs;
}

ScopedFileSystem::~ScopedFileSystem() {
  Current() = previous_;
}

}  // namespace vindrel
