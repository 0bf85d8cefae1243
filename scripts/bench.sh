#!/usr/bin/env bash
# The benchmark command: builds optimised (cmake --preset release, build-release), makes a
# synthetic list of 1,000,000 lines with 10 fields (about 155 MB) and a 3-line template, and
# prints one table: for each step the median of several runs in seconds, MB/s and peak resident
# memory, for vindrel-batch beside mawk and gawk doing the same expansion (outputs compared byte
# for byte), and for the window's handlers driven offscreen with the dialogs answered.
#
#   scripts/bench.sh [lines] [runs]     (defaults 1000000 and 5)
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:-1000000}
runs=${2:-5}
window_runs_4k=3  # the window once more on 4 KiB heap pages, for comparison (slower)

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
# Ten fields as a spreadsheet would export paths, names and flags; lines end in CR LF.
mawk -v n="$lines" 'BEGIN {
  for (r = 0; r < n; r++)
    printf "item%07d;C:\\data\\set%02d\\folder%03d;file_%07d.dat;D:\\in\\%02d;name of item %07d;" \
           "E:\\out\\archive;copy_%07d;%s;tmp%07d.tmp;note %d for row %07d\r\n",
           r, r % 97, r % 1000, r, r % 13, r, r, (r % 5 == 0 ? "" : "flag" r % 5), r, r % 7, r
}' > "$work/lista.skv"
printf '%s\r\n' 'echo [00] [+1] [ 2]' 'copy "[03]\[04].txt" "[05]\[06].bak"' \
  'if exist [08] del [08] [09]! [$7]' > "$work/mall.skt"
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

# Runs a command runs times under /usr/bin/time; leaves "seconds peak_kib" lines in $work/$name.
timed() {
  local name=$1 out=$2 count=$3
  shift 3
  : > "$work/$name"
  for ((i = 0; i < count; i++)); do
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

# The window: one fresh process per run; each prints "step seconds peak_kib" lines.
window_runs() {
  local name=$1 count=$2 tunables=$3
  : > "$work/$name"
  for ((i = 0; i < count; i++)); do
    env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" ${tunables:+GLIBC_TUNABLES=$tunables} \
      "$window" "$work/lista.skv" "$work/mall.skt" "$work/window.bat" >> "$work/$name"
  done
}
window_runs window "$runs" ""
window_runs window4k "$window_runs_4k" "glibc.malloc.hugetlb=0"

list_mb=$(megabytes "$work/lista.skv")
script_mb=$(megabytes "$work/batch.bat")
same() { cmp -s "$work/batch.bat" "$1" && echo OK || echo DIFF; }

# One row: label, runs, "seconds kib" lines, megabytes moved, note.
row() {
  local label=$1 count=$2 data=$3 mb=$4 note=$5
  local s kib
  s=$(cut -d' ' -f1 <<<"$data" | median)
  kib=$(cut -d' ' -f2 <<<"$data" | median)
  awk -v l="$label" -v n="$count" -v s="$s" -v k="$kib" -v mb="$mb" -v note="$note" \
    'BEGIN { printf "%-48s %4d %9.3f %9.1f %9.0f  %s\n", l, n, s, (s > 0 ? mb / s : 0), k / 1024, note }'
}
step() { awk -v s="$2" '$1 == s { print $2, $3 }' "$work/$1"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v + 0 < t + 0 ? "met" : "MISSED") }'; }

mawk_s=$(cut -d' ' -f1 "$work/mawk" | median)
batch_s=$(cut -d' ' -f1 "$work/batch" | median)
load_s=$(step window load | cut -d' ' -f1 | median)
generate_s=$(step window generate | cut -d' ' -f1 | median)
save_s=$(step window save | cut -d' ' -f1 | median)
peak_kib=$(step window save | cut -d' ' -f2 | median)

echo
echo "Vindrel benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg)"
echo "list: $lines lines x 10 fields, $list_mb MB; template: 3 lines, 11 placeholders; script: $((lines * 3)) lines, $script_mb MB"
echo "MB/s: list MB per second for whole runs and loading, script MB per second for generating and saving"
echo
printf "%-48s %4s %9s %9s %9s  %s\n" "step" "runs" "median s" "MB/s" "peak MB" "check / target"
row "vindrel-batch LIST TEMPLATE -o OUT (safe save)" "$runs" "$(cat "$work/batch")" "$list_mb" \
  "-o and stdout: $(cmp -s "$work/batch.bat" "$work/batch-o.bat" && echo same bytes || echo DIFF); <= mawk: $(awk -v b="$batch_s" -v m="$mawk_s" 'BEGIN { print (b <= m ? "met" : "MISSED"), sprintf("(%.2fx)", b / m) }')"
row "vindrel-batch LIST TEMPLATE > OUT" "$runs" "$(cat "$work/batch_stdout")" "$list_mb" \
  "<= mawk: $(awk -v b="$(cut -d' ' -f1 "$work/batch_stdout" | median)" -v m="$mawk_s" 'BEGIN { print (b <= m ? "met" : "MISSED"), sprintf("(%.2fx)", b / m) }')"
row "mawk -F';' (same expansion)" "$runs" "$(cat "$work/mawk")" "$list_mb" "bytes vs vindrel-batch: $(same "$work/mawk.bat")"
row "gawk -F';' (same expansion)" "$runs" "$(cat "$work/gawk")" "$list_mb" "bytes vs vindrel-batch: $(same "$work/gawk.bat")"
row "window: load list (grid ready)" "$runs" "$(step window load)" "$list_mb" "< 1.5 s: $(verdict "$load_s" 1.5)"
row "window: generate (script shown in editor)" "$runs" "$(step window generate)" "$script_mb" "< 3 s: $(verdict "$generate_s" 3)"
row "window: save script" "$runs" "$(step window save)" "$script_mb" "< 1 s: $(verdict "$save_s" 1); bytes vs vindrel-batch: $(same "$work/window.bat")"
awk -v k="$peak_kib" -v v="$(verdict "$peak_kib" $((1536 * 1024)))" \
  'BEGIN { printf "%-48s %4s %9s %9s %9.0f  %s\n", "window: peak memory after the three steps", "", "", "", k / 1024, "< 1.5 GB: " v }'
row "window, 4 KiB heap pages: load list" "$window_runs_4k" "$(step window4k load)" "$list_mb" "for comparison"
row "window, 4 KiB heap pages: generate" "$window_runs_4k" "$(step window4k generate)" "$script_mb" "for comparison"
row "window, 4 KiB heap pages: save script" "$window_runs_4k" "$(step window4k save)" "$script_mb" "for comparison"
