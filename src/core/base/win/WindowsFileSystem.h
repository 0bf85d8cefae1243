#pragma once

#include <sys/stat.h>

#include <string>

// The Windows file access reports no symbolic links.
#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif

namespace vindrel {

class IFileSystem;  // core/base/FileSystem.h

// Windows: the failures of the file access are the system's own codes (GetLastError), which
// are already the numbering of the I/O message table. The file access hands them on as
// kSystemError + code so that they stay apart from errno values (ENOENT for a name that is not
// there, or whatever a test injects), and TLineFile passes them to EInOutError unchanged.
inline constexpr int kSystemError = 0x40000000;
inline bool IsSystemError(int error) {
  return error >= kSystemError;
}
inline int SystemCode(int error) {
  return error - kSystemError;
}

// The machine's file system on Windows, on the ANSI calls:
// - OpenForReading: CreateFileA(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
//   FILE_ATTRIBUTE_NORMAL): readers share a file, and a file that another program writes
//   cannot be read (ERROR_SHARING_VIOLATION, 32).
// - OpenForWriting: CreateFileA(GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING): the check that
//   a save may replace its target (read-only: 5, in use: 32); held until the replacement.
// - CreateUnique: CreateFileA(GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
//   FILE_ATTRIBUTE_NORMAL) under a fresh name beside the target.
// - Read, Write, Sync, Close: ReadFile, WriteFile, FlushFileBuffers, CloseHandle.
// - Rename: MoveFileExA(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Windows cannot
//   replace a file that is open, so this process's own handles on the replaced file (the
//   OpenForWriting check above) are closed first; their Close later succeeds.
// - Lock: nothing to do; the share mode of CreateFileA is the share rule.
// - Stat, LinkStat: GetFileAttributesExA; a missing file or folder is ENOENT. The mode is a
//   folder or a regular file, 0444 when read-only and 0666 otherwise. There are no links.
// - ListFolder: FindFirstFileA/FindNextFileA. Remove: DeleteFileA. SetMode, SyncFolder: nothing.
IFileSystem& WindowsFileSystem();

// The existence test on the system's own search: FindFirstFileA with the name as pattern (its
// wildcards, its case rule), the first entry it yields, a folder is false, and the entry's
// last-write time must convert by FileTimeToLocalFileTime and FileTimeToDosDateTime (the years
// 1980 to 2107). Never fails.
bool IsExistingFileOnWindows(const std::string& name);

}  // namespace vindrel
