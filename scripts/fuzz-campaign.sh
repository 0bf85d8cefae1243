#!/usr/bin/env bash
# The long fuzz campaign: every target at once, one process each, for VINDREL_FUZZ_MINUTES
# (default 10) minutes, under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   bash scripts/fuzz-campaign.sh                       # 10 minutes, all four targets
#   VINDREL_FUZZ_MINUTES=60 bash scripts/fuzz-campaign.sh generator list_loader
#   VINDREL_FUZZ_MERGE=1 bash scripts/fuzz-campaign.sh  # also merge new finds into fuzz/corpus
#
# The growing corpora, logs and any failing inputs stay in VINDREL_FUZZ_OUT (default
# build-fuzz/campaign/<target>/), so a second campaign goes on where the first stopped. At the
# end each target's executions, coverage (cov), features (ft) and findings are printed; the
# script exits non-zero when any target found a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh

minutes="${VINDREL_FUZZ_MINUTES:-10}"
out="${VINDREL_FUZZ_OUT:-$FUZZ_BUILD/campaign}"
if [ $# -gt 0 ]; then FUZZ_TARGETS=("$@"); fi
fuzz_build

echo "== Fuzz campaign: ${FUZZ_TARGETS[*]}, ${minutes} min each, in parallel"
pids=()
for t in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$out/$t/corpus" "$out/$t/artifacts"
  "$FUZZ_BUILD/fuzz/${t}_fuzz" -max_total_time=$((minutes * 60)) -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -print_pcs=0 -reload=0 \
    -artifact_prefix="$out/$t/artifacts/" "$out/$t/corpus" "fuzz/corpus/$t" \
    >"$out/$t/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  t="${FUZZ_TARGETS[$i]}"
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  findings=$(find "$out/$t/artifacts" -type f | wc -l)
  echo "$t: $result, $(fuzz_summary "$out/$t/log"), findings=$findings, log=$out/$t/log"
  if [ "${VINDREL_FUZZ_MERGE:-0}" = 1 ]; then
    "$FUZZ_BUILD/fuzz/${t}_fuzz" -merge=1 -max_len=4096 "fuzz/corpus/$t" "$out/$t/corpus" \
      >>"$out/$t/log" 2>&1
  fi
done
exit "$status"
