#!/usr/bin/env bash
# Sets everything up and runs every test: the core, window and batch tests, the same under
# the address and undefined-behaviour sanitizers, short fuzz runs, the Windows build under wine,
# and the packages (.deb, Windows installer and zip) with their checks. Safe to run again: installs and builds only what is missing or changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test
jobs=$(nproc)

echo "== Build and test (RelWithDebInfo)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --preset default -j "$jobs"

echo "== Sanitizers"
VINDREL_JOBS="$jobs" bash scripts/test-sanitizers.sh

echo "== Fuzzing"
VINDREL_FUZZ_SECONDS="${VINDREL_FUZZ_SECONDS:-20}" bash scripts/test-fuzz.sh

if [ -f scripts/test-windows.sh ]; then
  echo "== Windows build under wine"
  VINDREL_JOBS="$jobs" bash scripts/test-windows.sh
fi

echo "== Packages: the .deb and the Windows installer"
VINDREL_JOBS="$jobs" bash scripts/test-packages.sh
