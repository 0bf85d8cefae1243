#!/usr/bin/env bash
# Short runs of every fuzz target under AddressSanitizer and UndefinedBehaviorSanitizer, for the
# test command: each starts from its seed corpus (fuzz/corpus/<target>, left unchanged) and runs
# for VINDREL_FUZZ_SECONDS (default 30) seconds. Exits non-zero when a target finds a failure;
# the input that failed is kept in the printed folder.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
source scripts/fuzz-common.sh
tally_begin

seconds="${VINDREL_FUZZ_SECONDS:-30}"
step_check "Fuzzing: build ($FUZZ_BUILD, clang, ASan + UBSan)" "$PWD/build-logs/fuzz-build.log" fuzz_build ||
  { tally_end; exit; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vindrel-fuzz.XXXXXX")
for t in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  log="$work/$t/log"
  if "$FUZZ_BUILD/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
      "$work/$t/corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    pass 1
    echo "Fuzzing: $t for ${seconds}s: ok, $(fuzz_summary "$log")"
  else
    fail 1 "fuzz target $t, see $log and $work/$t/artifacts/"
    cat "$log"
  fi
done
tally_end && rm -rf "$work"
