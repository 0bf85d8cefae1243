#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and tests them under wine64:
#   1. the 64-bit build (core, vindrel-batch.exe, vindrel.exe, their tests; preset win64);
#   2. the core tests and the Windows line file tests under wine64;
#   3. vindrel-batch.exe against the Linux vindrel-batch (scripts/compare-batch.sh);
#   4. the window tests under wine64 on Xvfb;
#   5. the 32-bit (i686) build (preset win32; 32-bit programs cannot run on this machine:
#      Debian's wine64 has no 32-bit half, so they are built and not run).
# Both builds treat a warning in our code as an error. Each step prints one line when it ends
# and one at least every 30 s while it runs; the logs are in build-logs/. The checks go to the tally
# (scripts/lib.sh): run on its own, it ends with "N passed, N skipped, N failed".
# Build folders: build-win64, build-win32 (and build-win64/linux-batch for the Linux program).
#
#   VINDREL_JOBS=4          parallel build and test jobs
#   VINDREL_WINE_ONLY=1     only the steps under wine (2 to 4), on the existing 64-bit build
#
# The prefix is made and settled before the first step under wine; each of those steps runs on a
# wine server of its own that stays up for all of it (scripts/wine-server.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/wine-fixed-addresses.sh
source scripts/lib.sh
tally_begin

bash scripts/setup.sh test || { fail 1 "set-up"; tally_end; exit; }

jobs=${VINDREL_JOBS:-4}
win64=$root/build-win64
logs=$root/build-logs
wine_only=${VINDREL_WINE_ONLY:-0}
# Wine reports its own errors (a program that cannot start says why), not its warnings.
export WINEPREFIX=$win64/wineprefix WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
wine_server=$root/scripts/wine-server.sh

build() {  # build PRESET: configure and build (a warning in our code stops it)
  cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"
}
linux_batch() {
  cmake -S "$root" -B "$win64/linux-batch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVINDREL_BUILD_GUI=OFF -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF &&
    cmake --build "$win64/linux-batch" -j "$jobs" --target vindrel-batch
}

win64_built=0
if [ "$wine_only" = 1 ]; then
  check "a 64-bit build in $win64 to test" test -f "$win64/build.ninja" && win64_built=1
else
  step_check "Windows: x86_64 build (build-win64)" "$logs/win64-build.log" build win64 &&
    win64_built=1
fi

if [ $win64_built = 1 ] && ! step_check "Windows: wine prefix" "$logs/wine-prefix.log" \
     bash "$wine_server" prefix; then
  win64_built=0
fi

if [ $win64_built = 1 ]; then
  (cd "$win64" && step "Windows: core and line file tests under wine64" "$logs/win64-ctest-core.log" \
     bash "$wine_server" run ctest -L core -j "$jobs" --timeout 600 --output-on-failure \
       --output-junit "$logs/win64-ctest-core.xml")
  count_ctest "Windows: core and line file tests under wine64" "$logs/win64-ctest-core.log" \
    "$logs/win64-ctest-core.xml"
  step_check "Windows: saves ended by force under wine64" "$logs/win64-save-crash.log" \
    bash "$wine_server" run bash tests/win/save_crash_win.sh "$win64"

  if step_check "Windows: the Linux vindrel-batch to compare with" "$logs/linux-batch.log" linux_batch; then
    step "Windows: vindrel-batch.exe against the Linux vindrel-batch" "$logs/compare-batch.log" \
      bash "$wine_server" run bash scripts/compare-batch.sh "$win64/linux-batch/src/batch/vindrel-batch" \
      "$win64/src/batch/vindrel-batch.exe"
  fi

  # The server starts inside xvfb-run: the window's programs find the display through it.
  (cd "$win64" && step "Windows: window tests under wine64 on Xvfb" "$logs/win64-ctest-window.log" \
     xvfb-run -a -s "-screen 0 1024x768x24" \
     bash "$wine_server" run ctest -L window --timeout 600 --output-on-failure \
       --output-junit "$logs/win64-ctest-window.xml")
  count_ctest "Windows: window tests under wine64 on Xvfb" "$logs/win64-ctest-window.log" \
    "$logs/win64-ctest-window.xml"
fi

if [ "$wine_only" != 1 ]; then
  step_check "Windows: i686 build (build-win32; built, not run)" "$logs/win32-build.log" build win32
fi
tally_end
