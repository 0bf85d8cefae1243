#!/usr/bin/env bash
# Builds the programs and tests (not the benchmarks) with ThreadSanitizer (the tsan preset, clang
# 14) and runs the core, batch and window tests there, so that a race in our own threads (the
# read-aheads, the expanding threads, the writer behind, the late closes) fails the run. Reports
# from inside Qt and the system libraries it loads, which are not built with ThreadSanitizer,
# are suppressed by tests/tsan.supp, each with its reason. Exits non-zero on any failure.
#
#   VINDREL_TSAN_BUILD=build-tsan   the build folder (the preset's by default)
#   VINDREL_JOBS=8                  parallel build and test jobs
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin

build="${VINDREL_TSAN_BUILD:-build-tsan}"
jobs="${VINDREL_JOBS:-$(nproc)}"
logs=$PWD/build-logs

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
export QT_QPA_PLATFORM=offscreen

# The X selection test reads the selection with another program started by QProcess, whose fork
# from Qt's threads trips a check inside clang 14's ThreadSanitizer runtime itself (tsan_rtl.cpp,
# "!thr->slot" after fork); it holds no thread of ours.
skipped='^gui_selection_test$'

build() {
  cmake --preset tsan -B "$build" && cmake --build "$build" -j "$jobs"
}
if step_check "Threads: build ($build, ThreadSanitizer)" "$logs/tsan-build.log" build; then
  step "Threads: tests (ctest, ThreadSanitizer)" "$logs/tsan-ctest.log" \
    ctest --test-dir "$build" -j "$jobs" --output-on-failure -L 'core|batch|gui' -E "$skipped" \
    --output-junit "$logs/tsan-ctest.xml"
  count_ctest "Threads: tests (ctest, ThreadSanitizer)" "$logs/tsan-ctest.log" "$logs/tsan-ctest.xml"
  skip "gui_selection_test under ThreadSanitizer: clang 14's runtime fails its own check on the fork that starts xclip (it runs in the other ctest stages)"
fi
tally_end
