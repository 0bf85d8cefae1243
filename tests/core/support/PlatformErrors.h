#pragma once

// Failures that tests inject into the file access, as the platform numbers them (errno values on
// POSIX, GetLastError codes on Windows); IoCodeOf gives the code the user then reads.
#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace vindrel::test {

#ifdef _WIN32
inline constexpr int kDenied = ERROR_ACCESS_DENIED;
inline constexpr int kDiskFull = ERROR_DISK_FULL;
inline constexpr int kIoError = ERROR_CRC;  // one that the message table shows by its number
#else
inline constexpr int kDenied = EACCES;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kIoError = EIO;
#endif

}  // namespace vindrel::test
