#!/usr/bin/env bash
# Builds the programs and tests (not the benchmarks) with AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset) and runs the whole test suite there: core, batch
# and window tests. LeakSanitizer is on; leaks that
# belong to Qt, fontconfig and the other system libraries the window loads are suppressed by
# tests/lsan.supp, so a leak in our own code still fails. Exits non-zero on any failure.
#
#   VINDREL_ASAN_BUILD=build-asan   the build folder (the preset's by default)
#   VINDREL_JOBS=8                  parallel build and test jobs
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin

build="${VINDREL_ASAN_BUILD:-build-asan}"
jobs="${VINDREL_JOBS:-$(nproc)}"
logs=$PWD/build-logs

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

build() {
  cmake --preset asan -B "$build" -DVINDREL_BUILD_BENCH=OFF && cmake --build "$build" -j "$jobs"
}
if step_check "Sanitizers: build ($build, ASan + UBSan)" "$logs/asan-build.log" build; then
  step "Sanitizers: tests (ctest)" "$logs/asan-ctest.log" \
    ctest --test-dir "$build" -j "$jobs" --output-on-failure --output-junit "$logs/asan-ctest.xml"
  count_ctest "Sanitizers: tests (ctest)" "$logs/asan-ctest.log" "$logs/asan-ctest.xml"
fi
tally_end
