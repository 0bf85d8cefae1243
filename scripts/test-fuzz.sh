#!/usr/bin/env bash
# Short runs of every fuzz target under AddressSanitizer and UndefinedBehaviorSanitizer, for the
# test command: each starts from its seed corpus (fuzz/corpus/<target>, left unchanged) and runs
# for VINDREL_FUZZ_SECONDS (default 30) seconds. Exits non-zero when a target finds a failure;
# the input that failed is kept in the printed folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh

seconds="${VINDREL_FUZZ_SECONDS:-30}"
echo "== Fuzz targets, ${seconds} s each (ASan + UBSan)"
fuzz_build

work=$(mktemp -d "${TMPDIR:-/tmp}/vindrel-fuzz.XXXXXX")
status=0
for t in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  log="$work/$t/log"
  if "$FUZZ_BUILD/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
      "$work/$t/corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    echo "$t: ok, $(fuzz_summary "$log")"
  else
    status=1
    echo "$t: FAILED, see $log and $work/$t/artifacts/"
    grep -E 'check failed|ERROR|runtime error' "$log" | head -5 || true
  fi
done
if [ "$status" -eq 0 ]; then rm -rf "$work"; fi
exit "$status"
