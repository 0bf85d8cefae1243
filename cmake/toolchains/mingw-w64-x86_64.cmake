# 64-bit Windows programs with mingw-w64, run under wine64 for the tests:
#   cmake -S . -B build-win64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(VINDREL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# ctest and gtest_discover_tests start the programs through wine64 (Debian keeps it outside PATH).
find_program(VINDREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VINDREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VINDREL_WINE64})
endif()
