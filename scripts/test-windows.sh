#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and tests them under wine64:
#   1. the 64-bit build (core, vindrel-batch.exe, vindrel.exe, their tests), without warnings;
#   2. the core tests and the Windows line file tests under wine64;
#   3. vindrel-batch.exe against the Linux vindrel-batch on the same inputs, byte for byte;
#   4. the window tests under wine64 on Xvfb;
#   5. the 32-bit (i686) build, without warnings (32-bit programs cannot run on this machine:
#      Debian's wine64 has no 32-bit half, so they are built and not run);
#   6. MAINICON's icon file is what tools/make_main_icon makes of the picture.
# Ends with "N passed, N failed" and a non-zero status on any failure.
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

bash scripts/setup.sh test || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }

jobs=${VINDREL_JOBS:-4}
win64=$root/build-win64
win32=$root/build-win32
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wine_only=${VINDREL_WINE_ONLY:-0}
# Wine reports its own errors (a program that cannot start says why), not its warnings.
export WINEPREFIX=$win64/wineprefix WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
wine_server=$root/scripts/wine-server.sh

source scripts/checks.sh
# Adds ctest's counts from its log: "... tests passed, N tests failed out of M".
count_ctest() {
  local log=$1 name=$2 line total bad
  line=$(grep -E 'tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then fail 1 "$name (no ctest summary)"; return; fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  pass $((total - bad))
  [ "$bad" -eq 0 ] || { fail "$bad" "$name"; grep -E '^\s+[0-9]+ - ' "$log" | head -50; }
}

# A build that must finish without a single compiler warning. The toolchain file alone chooses
# what is built: the benchmarks are left out of a cross build.
build_clean() {  # build_clean NAME DIR TOOLCHAIN
  local name=$1 dir=$2 toolchain=$3 log=$2/build.log
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; fail 1 "$name: configure"; return 1; }
  ninja -C "$dir" clean >/dev/null 2>&1
  if ! ninja -C "$dir" -j "$jobs" >"$log" 2>&1; then
    grep -E -A5 'FAILED|error' "$log" | head -40
    fail 1 "$name: build"
    return 1
  fi
  if grep -q 'warning:' "$log"; then
    grep -A3 'warning:' "$log" | head -40
    fail 1 "$name: compiler warnings"
    return 1
  fi
  pass 1
}

mkdir -p "$win64" "$win32"
win64_built=0
if [ "$wine_only" = 1 ]; then
  [ -f "$win64/build.ninja" ] && win64_built=1 || fail 1 "no 64-bit build in $win64 to test"
else
  echo "== 64-bit Windows build (mingw-w64 x86_64)"
  build_clean "x86_64 build" "$win64" mingw-w64-x86_64.cmake && win64_built=1
fi

if [ $win64_built = 1 ] && ! bash "$wine_server" prefix; then
  fail 1 "wine prefix $WINEPREFIX"
  win64_built=0
fi

if [ $win64_built = 1 ]; then
  echo "== Core and line file tests under wine64"
  (cd "$win64" && bash "$wine_server" run ctest -L core -j "$jobs" --timeout 600 --output-on-failure) \
    >"$win64/ctest-core.log" 2>&1
  count_ctest "$win64/ctest-core.log" "core tests under wine64"
  tail -1 "$win64/ctest-core.log"
  echo "== Saves ended by force under wine64"
  bash "$wine_server" run bash tests/win/save_crash_win.sh "$win64" >"$win64/save-crash.log" 2>&1
  check "saves ended by force on every road (build-win64/save-crash.log)" [ $? -eq 0 ]
  grep -E 'seed|bad$' "$win64/save-crash.log"

  echo "== vindrel-batch.exe against the Linux vindrel-batch"
  linux=$win64/linux-batch
  if cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINDREL_BUILD_GUI=OFF \
       -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF >/dev/null &&
     ninja -C "$linux" -j "$jobs" vindrel-batch >/dev/null; then
    bash "$wine_server" start || fail 1 "wine server for vindrel-batch.exe"
    cases=$(mktemp -d)
    printf 'anna;Anna Berg;Ekonomi\r\nbengt;Bengt \xc5str\xf6m;Lager\r\n\xe9;;x\rlf\nin;a;b\r\nz;1;2\x1ajunk\r\n' >"$cases/list.skv"
    printf 'net user [00] * /add /fullname:"[01]"\r\nrem [02] [03] [99]\r\n\r\n"[00]"\xa7\r\n' >"$cases/t.skt"
    printf 'no number [x1]\r\n' >"$cases/bad.skt"
    printf 'a;b\r\nc\r\n' >"$cases/uneven.skv"
    : >"$cases/empty.skt"
    same_run() {  # same_run NAME ARGS...: same stdout bytes, same exit status
      local name=$1 lin_rc win_rc
      shift
      (cd "$cases" && "$linux/src/batch/vindrel-batch" "$@" >"$cases/linux.out" 2>/dev/null); lin_rc=$?
      (cd "$cases" && "$wine" "$win64/src/batch/vindrel-batch.exe" "$@" >"$cases/win.out" 2>/dev/null); win_rc=$?
      if [ "$lin_rc" = "$win_rc" ] && cmp -s "$cases/linux.out" "$cases/win.out"; then
        pass 1
      else
        fail 1 "vindrel-batch $name (exit $lin_rc on Linux, $win_rc on Windows)"
      fi
    }
    same_run "script to standard output" list.skv t.skt
    same_run "empty template" list.skv empty.skt
    same_run "unconvertible placeholder" list.skv bad.skt
    same_run "uneven list" uneven.skv t.skt
    same_run "missing list" missing.skv t.skt
    same_run "missing template" list.skv missing.skt
    same_run "usage error" list.skv
    (cd "$cases" && "$linux/src/batch/vindrel-batch" list.skv t.skt -o linux.bat >/dev/null 2>&1 &&
       "$wine" "$win64/src/batch/vindrel-batch.exe" list.skv t.skt -o win.bat >/dev/null 2>&1)
    check "vindrel-batch -o writes the same file" cmp -s "$cases/linux.bat" "$cases/win.bat"
    rm -rf "$cases"
    bash "$wine_server" stop
  else
    fail 1 "Linux vindrel-batch build"
  fi

  echo "== Window tests under wine64 on Xvfb"
  # The server starts inside xvfb-run: the window's programs find the display through it.
  (cd "$win64" && xvfb-run -a -s "-screen 0 1024x768x24" \
     bash "$wine_server" run ctest -L window --timeout 600 --output-on-failure) \
    >"$win64/ctest-window.log" 2>&1
  count_ctest "$win64/ctest-window.log" "window tests under wine64"
  tail -1 "$win64/ctest-window.log"
fi

if [ "$wine_only" = 1 ]; then
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

echo "== 32-bit Windows build (mingw-w64 i686; built, not run)"
build_clean "i686 build" "$win32" mingw-w64-i686.cmake

echo "== MAINICON's icon file"
icon_tool=$win64/make_main_icon
if c++ -std=c++20 -I"$root/src" "$root/src/gui/win/tools/make_main_icon.cpp" \
     "$root/src/gui/app/MainIcon.cpp" -o "$icon_tool" && "$icon_tool" "$win64/MainIcon.ico"; then
  check "MainIcon.ico is made from MAINICON (766 bytes)" cmp -s "$win64/MainIcon.ico" \
    "$root/src/gui/win/MainIcon.ico"
else
  fail 1 "make_main_icon"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
