#!/usr/bin/env bash
# Saves ended by force under wine on every Windows road (see save_crash_win.cpp): TRIALS saves
# per road ended by TerminateProcess from inside wine, and TRIALS more by kill -9 of the wine
# process, half at a system step chosen at random, half at a random time within the save.
# Prints the seed, every trial and the counts; exits 1 when any trial left a broken file or a
# file beside it.
#
#   save_crash_win.sh BUILD_DIR [SEED] [TRIALS] [SCALE]   (a wine server should be running)
# SCALE makes the files that many times as long (the old one 5.6 KB, the new one 3.4 KB at 1).
set -uo pipefail
build=${1:?usage: save_crash_win.sh BUILD_DIR [SEED] [TRIALS]}
seed=${2:-$(date +%s)}
trials=${3:-20}
scale=scale=${4:-1}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exe=$build/tests/win/save_crash_win.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="Z:${work//\//\\}\\f"
unix_folder=$work/f
echo "seed $seed, $trials trials per road and way of ending, $scale"

"$wine" "$exe" terminate "$seed" "$trials" "$folder" "$scale" >"$work/terminate.log" 2>&1
terminate_status=$?
tr -d '\r' <"$work/terminate.log"

RANDOM=$seed
bad=0
fifo=$work/said
mkfifo "$fifo"
declare -A counts
for road in replace bare-name in-place new-name; do
  said=$("$wine" "$exe" save "$road" "$folder" count "$scale" 2>/dev/null)
  steps=$(sed -nE 's/.*steps=([0-9]+).*/\1/p' <<<"$said")
  us=$(sed -nE 's/.*us=([0-9]+).*/\1/p' <<<"$said")
  [ -n "$steps" ] || { echo "$road: the save did not run ($said)"; exit 1; }
  for ((trial = 0; trial < trials; trial++)); do
    if ((trial % 2 == 0)); then
      strata=$(((trials + 1) / 2)) stratum=$((trial / 2))
      from=$((1 + stratum * (steps + 1) / strata)) to=$((1 + (stratum + 1) * (steps + 1) / strata))
      moment=step:$((from + RANDOM % (to > from ? to - from : 1)))
      delay=0
    else
      moment=time
      delay=$(((RANDOM * 32768 + RANDOM) % (2 * us + 1)))
    fi
    # The saver's first marker ("<paused>", "<start>", or "<done ...>" when the chosen step
    # never comes) through a FIFO: read waits for it without polling.
    "$wine" "$exe" save "$road" "$folder" "$moment" "$scale" >"$fifo" 2>/dev/null &
    pid=$!
    exec {said}<"$fifo"
    read -r -d '>' -u "$said" _
    ((delay > 0)) && sleep "$(printf '0.%06d' "$delay")"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exec {said}<&-
    verdict=$("$wine" "$exe" check "$road" "$folder" "$scale" 2>/dev/null | tr -d '\r')
    echo "kill -9 $road $moment$( ((delay > 0)) && echo " +${delay}us"): $verdict"
    [[ $verdict == *" ok"* ]] || bad=$((bad + 1))
    outcome=${verdict%% *}
    [[ $verdict == *left:* ]] && outcome+=",left"
    key="$road $outcome"
    counts[$key]=$((${counts[$key]:-0} + 1))
  done
done
for key in "${!counts[@]}"; do echo "kill -9 $key ${counts[$key]}"; done | sort
echo "kill -9: $bad bad"
[ "$terminate_status" -eq 0 ] && [ "$bad" -eq 0 ]
