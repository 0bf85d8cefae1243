#!/usr/bin/env bash
# Short runs of every fuzz target under AddressSanitizer and UndefinedBehaviorSanitizer, for the
# test command: each starts from its seed corpus (fuzz/corpus/<target>, left unchanged) and runs
# for VINDREL_FUZZ_SECONDS (default 30) seconds, one stage each, libFuzzer's figures in its log
# (build-logs/fuzz-TARGET.log). Exits non-zero when a target finds a failure; the input that
# failed is kept in the printed folder.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/fuzz-common.sh
tally_begin

seconds="${VINDREL_FUZZ_SECONDS:-30}"
step_check "Fuzzing: build ($FUZZ_BUILD, clang, ASan + UBSan)" "$PWD/build-logs/fuzz-build.log" fuzz_build ||
  { tally_end; exit; }

# Each run's corpus and findings, in the build folder; kept where a target failed.
work=$(realpath -m "$FUZZ_BUILD/runs")
rm -rf "$work"
fuzz_run() {  # fuzz_run TARGET: libFuzzer's output goes to the stage's log
  mkdir -p "$work/$1/corpus" "$work/$1/artifacts" &&
    "$FUZZ_BUILD/fuzz/${1}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$1/artifacts/" \
      "$work/$1/corpus" "fuzz/corpus/$1"
}
for t in "${FUZZ_TARGETS[@]}"; do
  step_check "Fuzzing: $t for ${seconds}s" "$PWD/build-logs/fuzz-$t.log" fuzz_run "$t" ||
    echo "   the input that failed is in $work/$t/artifacts/"
done
tally_end && rm -rf "$work"
