# Shared part of the mingw-w64 toolchains: set VINDREL_MINGW_TRIPLE before including this.
# Debian's posix-thread compilers (g++-mingw-w64-*-posix), a static runtime so that every .exe
# stands alone, and wine64 to run the programs where an emulator can run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)  # Windows 7: the oldest system the calls we make need

set(CMAKE_C_COMPILER ${VINDREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VINDREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VINDREL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VINDREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no libgcc, libstdc++ or winpthread DLLs beside them. No link time in
# the programs' headers either, so that a rebuild of the same sources gives the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# The windows headers: no min/max macros, and the ANSI ("A") calls are named explicitly.
# _POSIX_THREAD_SAFE_FUNCTIONS: mingw-w64's localtime_r and kin, as the core uses them.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# Test programs are listed when ctest runs, not when they are built: the build starts no Windows
# program (nothing here runs 32-bit ones), and under wine64 the listing runs beside the tests,
# on the wine server the test step keeps up.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
