#!/usr/bin/env bash
# Sets everything up and runs every test: the core, window and batch tests, the same under
# the address and undefined-behaviour sanitizers and under ThreadSanitizer, short fuzz runs, the
# Windows build under wine, and the packages (.deb, Windows installer and zip) with their checks.
# Safe to run again: installs and builds only what is missing or changed.
#
# Each stage prints one line when it ends, with its duration, and a line at least every 30 s
# while it runs; a stage that fails shows its whole output. The logs stay in build-logs/. The
# last line is the tally of every check and test: "N passed, N skipped, N failed", after the
# reason of each skipped test. Nothing is left in the temporary folder (scripts/lib.sh).
#
#   VINDREL_JOBS=4            parallel build and test jobs (all CPUs by default)
#   VINDREL_FUZZ_SECONDS=20   how long each fuzz target runs
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin

bash scripts/setup.sh test || { fail 1 "set-up (scripts/setup.sh test)"; tally_end; exit; }
export VINDREL_JOBS=${VINDREL_JOBS:-$(nproc)}
logs=$PWD/build-logs

build() {
  cmake --preset default && cmake --build --preset default -j "$VINDREL_JOBS"
}
if step_check "Build (build/, RelWithDebInfo)" "$logs/build.log" build; then
  step "Tests (ctest)" "$logs/ctest.log" env QT_QPA_PLATFORM=offscreen \
    ctest --preset default -j "$VINDREL_JOBS" --output-junit "$logs/ctest.xml"
  count_ctest "Tests (ctest)" "$logs/ctest.log" "$logs/ctest.xml"
fi

bash scripts/test-sanitizers.sh
bash scripts/test-threads.sh
VINDREL_FUZZ_SECONDS="${VINDREL_FUZZ_SECONDS:-20}" bash scripts/test-fuzz.sh
bash scripts/test-windows.sh
bash scripts/check-main-icon.sh
bash scripts/test-packages.sh

echo "Every stage took $(duration "$SECONDS")"
tally_end
