#!/usr/bin/env bash
# The benchmark command: builds optimised (cmake --preset release, build-release), makes a
# synthetic list of 1,000,000 lines with 10 fields (about 155 MB) and a 3-line template, and
# prints one table: for each step the median of several runs in seconds, MB/s and peak resident
# memory, for vindrel-batch beside mawk and gawk doing the same expansion (outputs compared byte
# for byte), and for the window's handlers driven offscreen with the dialogs answered (with its
# heap in huge pages as it ships, and once more with them turned off, side by side), then for
# keys typed into the generated script at its end, middle and start, and the finished script
# handed to the editor again as the generate hands it over (the editor's own part of it). Beside
# them the machine's I/O floor for the same work (read the list once, write the script's bytes,
# sync them: cat and sync), and the ratios the targets are set in: vindrel-batch -o to that
# floor, the window's generate step and its three steps together to vindrel-batch -o, the
# window's peak memory to the list's and the script's bytes.
#
#   scripts/bench.sh [lines] [runs]     (defaults 1000000 and 5)
#
# Then, where wine is there, the Windows window under wine at the same size
# (bench/window_win_bench.sh; VINDREL_BENCH_WINE=0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:-1000000}
runs=${2:-5}
window_runs_4k=3  # the window once more without huge pages, for comparison

for tool in mawk gawk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh test)" >&2; exit 1; }
done

echo "== Build (cmake --preset release)" >&2
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target vindrel-batch window_bench >/dev/null
build=build-release
batch=$build/src/batch/vindrel-batch
window=$build/bench/window_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/vindrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"

echo "== Make the list and the template" >&2
bash bench/make_inputs.sh "$lines" "$work/lista.skv" "$work/mall.skt"
# The same expansion in awk: $1 is column 00.
cat > "$work/expand.awk" <<'AWK'
{
  print "echo " $1 " " $2 " " $3
  print "copy \"" $4 "\\" $5 ".txt\" \"" $6 "\\" $7 ".bak\""
  print "if exist " $9 " del " $9 " " $10 "! " $8
}
AWK

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
megabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

# Every run starts with nothing waiting to be written: what the runs before left unsynced (the
# scripts written to standard output, awk's) would otherwise go to the disk during a later run,
# whenever the kernel's writeback comes round (after 30 s), and slow that run's own sync by chance
# (measured here: the window's save 0.40-0.51 s in a full bench run, 0.17-0.19 s in runs of it
# alone).
settle() { sync; }

# Runs a command runs times under /usr/bin/time; leaves "seconds peak_kib" lines in $work/$name.
timed() {
  local name=$1 out=$2 count=$3
  shift 3
  : > "$work/$name"
  for ((i = 0; i < count; i++)); do
    settle
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$out"
    cat "$work/time" >> "$work/$name"
  done
}

echo "== Run ($runs runs each)" >&2
timed batch "$work/batch.bat" "$runs" "$batch" "$work/lista.skv" "$work/mall.skt" -o "$work/batch-o.bat"
# To standard output, redirected to a file as awk's is: no safe save, so no fsync either.
timed batch_stdout "$work/batch.bat" "$runs" "$batch" "$work/lista.skv" "$work/mall.skt"
timed mawk "$work/mawk.bat" "$runs" mawk -F';' -v RS='\r\n' -v ORS='\r\n' -f "$work/expand.awk" "$work/lista.skv"
timed gawk "$work/gawk.bat" "$runs" gawk -F';' -v RS='\r\n' -v ORS='\r\n' -f "$work/expand.awk" "$work/lista.skv"
# The I/O floor: the list read once, the script's bytes written to a new file and synced, by
# the plainest tools; what no program doing the batch's work can go below.
floor_run() {
  rm -f "$work/floor.bat"
  cat "$work/lista.skv" > /dev/null
  cat "$work/batch.bat" > "$work/floor.bat"
  sync "$work/floor.bat"
}
export -f floor_run
export work
timed floor /dev/null "$runs" bash -c floor_run

# The window: one fresh process per run; each prints "step seconds peak_kib" lines, then
# "step milliseconds peak_kib" lines for Ctrl+End and the keys typed into the script.
window_runs() {
  local name=$1 count=$2 malloc_conf=$3
  : > "$work/$name"
  for ((i = 0; i < count; i++)); do
    settle
    env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" ${malloc_conf:+MALLOC_CONF=$malloc_conf} \
      "$window" "$work/lista.skv" "$work/mall.skt" "$work/window.bat" >> "$work/$name"
  done
}
# The window as it ships first, then the runs without huge pages. Not taking turns: a run that
# has just let go of half a gigabyte in 4 KiB pages leaves the next one's huge pages slow to come
# by on a virtual machine (measured here: generate 0.49-0.70 s after such a run, 0.33-0.40 s
# after one in huge pages).
window_runs window "$runs" ""
# jemalloc's own setting overridden: no huge pages asked for.
window_runs window4k "$window_runs_4k" "thp:default,metadata_thp:disabled,narenas:1"

list_mb=$(megabytes "$work/lista.skv")
script_mb=$(megabytes "$work/batch.bat")
same() { cmp -s "$work/batch.bat" "$1" && echo OK || echo DIFF; }

# One row: label, runs, "seconds kib" lines, megabytes moved, note, and for the window the
# "seconds kib" lines of its runs without huge pages.
row() {
  local label=$1 count=$2 data=$3 mb=$4 note=$5 without=${6:-}
  local s kib plain="-"
  s=$(cut -d' ' -f1 <<<"$data" | median)
  kib=$(cut -d' ' -f2 <<<"$data" | median)
  [ -n "$without" ] && plain=$(cut -d' ' -f1 <<<"$without" | median | awk '{ printf "%.3f", $1 }')
  awk -v l="$label" -v n="$count" -v s="$s" -v k="$kib" -v mb="$mb" -v note="$note" -v p="$plain" \
    'BEGIN { printf "%-48s %4d %9.3f %9s %9.1f %8.0f  %s\n", l, n, s, p, (s > 0 ? mb / s : 0), k / 1024, note }'
}
step() { awk -v s="$2" '$1 == s { print $2, $3 }' "$work/$1"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v + 0 < t + 0 ? "met" : "MISSED") }'; }
# "<= T: met (R x)" for a ratio R of a to b against the target T.
ratio() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { r = (b > 0 ? a / b : 0); printf "<= %sx: %s (%.2fx)", t, (r <= t + 0 ? "met" : "MISSED"), r }'; }

mawk_s=$(cut -d' ' -f1 "$work/mawk" | median)
batch_s=$(cut -d' ' -f1 "$work/batch" | median)
load_s=$(step window load | cut -d' ' -f1 | median)
generate_s=$(step window generate | cut -d' ' -f1 | median)
save_s=$(step window save | cut -d' ' -f1 | median)
handover_s=$(step window handover | cut -d' ' -f1 | median)
peak_kib=$(step window save | cut -d' ' -f2 | median)
floor_s=$(cut -d' ' -f1 "$work/floor" | median)

echo
echo "Vindrel benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg)"
echo "list: $lines lines x 10 fields, $list_mb MB; template: 3 lines, 11 placeholders; script: $((lines * 3)) lines, $script_mb MB"
echo "MB/s: list MB per second for whole runs and loading, script MB per second for generating and saving"
echo
echo "without huge pages: the window's heap in 4 KiB pages (median of $window_runs_4k runs, after the others)"
echo
printf "%-48s %4s %9s %9s %9s %8s  %s\n" "step" "runs" "median s" "without" "MB/s" "peak MB" "check / target"
row "vindrel-batch LIST TEMPLATE -o OUT (safe save)" "$runs" "$(cat "$work/batch")" "$list_mb" \
  "-o and stdout: $(cmp -s "$work/batch.bat" "$work/batch-o.bat" && echo same bytes || echo DIFF); <= 0.5x mawk: $(awk -v b="$batch_s" -v m="$mawk_s" 'BEGIN { print (b <= 0.5 * m ? "met" : "MISSED"), sprintf("(%.2fx)", b / m) }')"
row "I/O floor: cat LIST; cat SCRIPT > NEW; sync NEW" "$runs" "$(cat "$work/floor")" "$list_mb" \
  "vindrel-batch -o to this floor $(ratio "$batch_s" "$floor_s" 1.3)"
row "vindrel-batch LIST TEMPLATE > OUT" "$runs" "$(cat "$work/batch_stdout")" "$list_mb" \
  "<= mawk: $(awk -v b="$(cut -d' ' -f1 "$work/batch_stdout" | median)" -v m="$mawk_s" 'BEGIN { print (b <= m ? "met" : "MISSED"), sprintf("(%.2fx)", b / m) }')"
row "mawk -F';' (same expansion)" "$runs" "$(cat "$work/mawk")" "$list_mb" "bytes vs vindrel-batch: $(same "$work/mawk.bat")"
row "gawk -F';' (same expansion)" "$runs" "$(cat "$work/gawk")" "$list_mb" "bytes vs vindrel-batch: $(same "$work/gawk.bat")"
row "window: load list (grid ready)" "$runs" "$(step window load)" "$list_mb" "< 1.5 s: $(verdict "$load_s" 1.5)" \
  "$(step window4k load)"
row "window: generate (script shown in editor)" "$runs" "$(step window generate)" "$script_mb" "< 3 s: $(verdict "$generate_s" 3)" \
  "$(step window4k generate)"
row "window: save script" "$runs" "$(step window save)" "$script_mb" "< 1 s: $(verdict "$save_s" 1); bytes vs vindrel-batch: $(same "$work/window.bat")" \
  "$(step window4k save)"
row "window: the script handed to the editor again" "$runs" "$(step window handover)" "$script_mb" \
  "for comparison: the generate's hand-over with nothing to expand, the editor's own part" \
  "$(step window4k handover)"
peak_target_mb=$(awk -v l="$list_mb" -v s="$script_mb" 'BEGIN { printf "%.0f", 1.6 * (l + s) }')
awk -v k="$peak_kib" -v t="$peak_target_mb" -v p="$(step window4k save | cut -d' ' -f2 | median)" \
  'BEGIN { printf "%-48s %4s %9s %9s %9s %8.0f  %s\n", "window: peak memory after the three steps", "", "", "", "", k / 1024, sprintf("<= %d MB (1.6x list + script): %s; without huge pages %.0f MB", t, (k / 1024 <= t ? "met" : "MISSED"), p / 1024) }'
# Touching up the script: milliseconds in the "median s" column's place, per key typed.
key_row() {
  local label=$1 name=$2 note=$3
  local ms kib
  ms=$(step window "$name" | cut -d' ' -f1 | median)
  kib=$(step window "$name" | cut -d' ' -f2 | median)
  awk -v l="$label" -v n="$runs" -v ms="$ms" -v k="$kib" -v note="$note" \
    'BEGIN { printf "%-48s %4d %9.2f %9s %9s %8.0f  %s\n", l, n, ms, "-", "", k / 1024, note }'
}
key_target() { awk -v v="$(step window "$1" | cut -d' ' -f1 | median)" 'BEGIN { print "<= 50 ms: " (v + 0 <= 50 ? "met" : "MISSED") }'; }
key_row "window: Ctrl+End in the script, ms" ctrl_end "for comparison"
key_row "window: key at the script's end, ms per key" keys_end "$(key_target keys_end)"
key_row "window: key in the script's middle, ms per key" keys_middle "$(key_target keys_middle)"
key_row "window: key at the script's start, ms per key" keys_start "$(key_target keys_start)"

# The targets as ratios, each from medians of this run.
echo
echo "vindrel-batch -o to the I/O floor: $(ratio "$batch_s" "$floor_s" 1.3)"
echo "window generate to vindrel-batch -o: $(ratio "$generate_s" "$batch_s" 1)"
echo "  for comparison, the editor's own part (the script handed to it again) to vindrel-batch -o: $(awk -v a="$handover_s" -v b="$batch_s" 'BEGIN { printf "%.2fx", (b > 0 ? a / b : 0) }')"
echo "window load + generate + save to vindrel-batch -o: $(ratio "$(awk -v a="$load_s" -v b="$generate_s" -v c="$save_s" 'BEGIN { print a + b + c }')" "$batch_s" 2)"
echo "window peak memory to list + script bytes: $(ratio "$(awk -v k="$peak_kib" 'BEGIN { print k / 1024 }')" "$(awk -v l="$list_mb" -v s="$script_mb" 'BEGIN { print l + s }')" 1.6)"

# ---- Screen reader and select all (begin) ----
# The script editor on Xvfb holding the generated script, with a private accessibility bus and a
# stand-in screen reader (tests/gui/reader) that asks for the caret and its line at every move
# of the caret: Ctrl+End and keys at the script's end, from the key pressed to both answers.
# Then, without the reader, Ctrl+A and Shift+Up each until painted, the peak memory around
# them, and the primary selection read by another program (xclip). VINDREL_BENCH_READER=0
# leaves it out; it needs Xvfb, xdotool, xclip, dbus-run-session and python3-pyatspi.
if [ "${VINDREL_BENCH_READER:-1}" = 1 ]; then
  cmake --build --preset release -j 4 --target gui_reader_host >/dev/null
  reader_host=$build/tests/gui/reader_host
  reader=$(bash tests/gui/reader/reader_test.sh "$reader_host" bench "$work/batch.bat" 2>/dev/null | grep -v '^SKIP' || true)
  selecting=$(bash tests/gui/reader/reader_test.sh "$reader_host" select "$work/batch.bat" 2>/dev/null | grep -v '^SKIP' || true)
  figure() { awk -v n="$1" '$1 == n { print $2 }' <<<"$2"; }
  if [ -n "$reader" ] && [ -n "$selecting" ]; then
    reader_ms=$(figure reader_key_end_ms "$reader")
    select_ms=$(figure ctrl_a_ms "$selecting")
    extend_ms=$(figure shift_up_ms "$selecting")
    ms_row() {
      awk -v l="$1" -v ms="$2" -v note="$3" 'BEGIN { printf "%-48s %4d %9.2f %9s %9s %8s  %s\n", l, 1, ms, "-", "", "", note }'
    }
    ms_row "screen reader: Ctrl+End in the script, ms" "$(figure reader_ctrl_end_ms "$reader")" "for comparison"
    ms_row "screen reader: key at the script's end, ms" "$reader_ms" \
      "<= 50 ms: $(verdict "$reader_ms" 50.001) (median of 20; max $(figure reader_key_end_max_ms "$reader") ms; the two questions $(figure reader_questions_ms "$reader") ms)"
    ms_row "window on X: Ctrl+A in the script, ms" "$select_ms" "<= 50 ms: $(verdict "$select_ms" 50.001)"
    ms_row "window on X: Shift+Up with all selected, ms" "$extend_ms" "<= 50 ms: $(verdict "$extend_ms" 50.001)"
    awk -v b="$(figure peak_before_kib "$selecting")" -v a="$(figure peak_after_select_kib "$selecting")" \
        -v p="$(figure peak_after_primary_kib "$selecting")" -v bytes="$(figure primary_bytes "$selecting")" \
        -v s="$(stat -L -c %s "$work/batch.bat")" -v ms="$(figure primary_ms "$selecting")" \
      'BEGIN { printf "%-48s %4s %9s %9s %9s %8.0f  %s\n", "window on X: peak memory after Ctrl+A", "", "", "", "", a / 1024, sprintf("no growth: %s (%.0f MB before); primary selection read: %s bytes, %s (%d ms), peak then %.0f MB", (a <= b ? "met" : "MISSED"), b / 1024, bytes, (bytes == s ? "the script exactly" : "DIFF"), ms, p / 1024) }'
  else
    echo "screen reader and select all: left out (Xvfb, xdotool, xclip, dbus-run-session or pyatspi missing)"
  fi
  # The whole road with the reader listening (list and template through their buttons, generating,
  # letters typed at once at the end): how far behind the reader is when the window is free.
  road=$(bash tests/gui/reader/reader_test.sh "$reader_host" road "$lines" 2>/dev/null | grep '^road_' || true)
  if [ -n "$road" ]; then
    behind_ms=$(figure road_reader_behind_ms "$road")
    road_key_ms=$(figure road_key_ms "$road")
    ms_row "screen reader: behind after generating, ms" "$behind_ms" \
      "<= 100 ms after the window is free: $(verdict "$behind_ms" 100.001) ($(figure road_events "$road") events)"
    ms_row "screen reader: key right after generating, ms" "$road_key_ms" \
      "<= 50 ms: $(verdict "$road_key_ms" 50.001) (median of 10; max $(figure road_key_max_ms "$road") ms)"
  fi
fi
# ---- Screen reader and select all (end) ----

# The Windows window under wine at the same size, where wine and the X tools are there
# (VINDREL_BENCH_WINE=0 leaves it out).
if [ "${VINDREL_BENCH_WINE:-1}" = 1 ] && { command -v wine64 >/dev/null || [ -x /usr/lib/wine/wine64 ]; } &&
   command -v xdotool >/dev/null && command -v openbox >/dev/null; then
  echo
  bash bench/window_win_bench.sh "$lines"
fi
