#!/usr/bin/env bash
# The Windows window under wine, driven as a user drives it: the x86_64 vindrel.exe (optimised
# build, build-win64-release) under wine64 on Xvfb with openbox, clicks and keys by xdotool. For
# each size it opens a 10-field list and a 3-line template through the real file dialogs, presses
# "Generera skript", saves the script through "Spara skript" and compares the saved bytes with the
# Linux vindrel-batch's; then moves the grid's selection with Down and types keys at the end of
# the script. Prints one table: seconds to open the list, to generate and to save (each until the
# window answers again and has painted), the peak memory of the wine process running vindrel.exe
# (VmHWM, after open, generate and save; also after open alone, and what stays resident after
# generate), and milliseconds per key at the script's end and per
# grid move (median, with the slowest in brackets); beside them, the Linux window's generate time
# for the same list in the same run (build-release/bench/window_bench, offscreen) and the ratio of
# the two. Sizes may repeat (1000000 1000000 ...) for several runs of one size.
#
#   bench/window_win_bench.sh [LINES...]     (default 10000 100000 1000000)
#
#   VINDREL_BENCH_KEYS=20       keys typed and grid moves per size
#   VINDREL_BENCH_LINUX=0       leave out the Linux window's generate time
#   WINEPREFIX                  the prefix to use (default build-win64-release/wineprefix)
#
# How "done" is seen from outside: window_win_probe.exe, a small Windows program on the same wine
# desktop, reads the grid's row count, the editor's length and the selected row with messages, and
# sends the window a message that it answers only once it is back in its message loop.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/wine-fixed-addresses.sh

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
keys=${VINDREL_BENCH_KEYS:-20}
linux_window=${VINDREL_BENCH_LINUX:-1}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
for tool in Xvfb openbox xdotool xprop mawk "$wine" x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "window_win_bench: $tool is missing (bash scripts/setup.sh test)" >&2; exit 1; }
done

echo "== Build (optimised: build-win64-release, build-release)" >&2
win64=$root/build-win64-release
cmake -S . -B "$win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVINDREL_BUILD_TESTS=OFF >/dev/null
ninja -C "$win64" -j 4 vindrel >/dev/null
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$win64/window_win_probe.exe" \
  bench/window_win_probe.cpp
cmake --preset release >/dev/null
targets=(vindrel-batch)
[ "$linux_window" = 1 ] && targets+=(window_bench)
cmake --build --preset release -j 4 --target "${targets[@]}" >/dev/null
batch=$root/build-release/src/batch/vindrel-batch

work=$(mktemp -d "${TMPDIR:-/tmp}/vindrel-winbench.XXXXXX")
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
export WINEPREFIX=${WINEPREFIX:-$win64/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  local i
  [ -n "${PROBE_PID:-}" ] && kill "$PROBE_PID" 2>/dev/null
  bash scripts/wine-server.sh stop
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "window_win_bench: $*" >&2
  exit 1
}

# Waits up to 20 s for a command to succeed.
wait_for() {
  local i
  for ((i = 0; i < 2000; i++)); do
    if "$@"; then return 0; fi
    sleep 0.01
  done
  return 1
}

echo "== Xvfb, openbox, wine" >&2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
numbered() { [ -s "$work/display" ]; }
wait_for numbered || die "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for managed || die "openbox did not start"
bash scripts/wine-server.sh prefix
bash scripts/wine-server.sh start || die "wine server did not start"

# The probe, kept running; ask COMMAND prints its answer.
coproc PROBE { "$wine" "$win64/window_win_probe.exe" 2>"$work/probe.log"; }
ask() {
  local reply
  echo "$*" >&"${PROBE[1]}"
  read -r reply <&"${PROBE[0]}" || die "the probe ended ($*): $(cat "$work/probe.log")"
  reply=${reply%$'\r'}  # its standard output is in text mode
  [[ $reply != error* ]] || die "probe, $*: $reply"
  echo "$reply"
}
# A persistent xdotool that acts on each line as it arrives: timed input goes through it, right
# after the probe's clock has started, so that no program start is counted.
exec {xdo}> >(exec xdotool - 2>>"$work/xdotool.log")
send() { echo "$*" >&"$xdo"; }
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
click() { xdotool mousemove "$1" "$2" click 1; }
# Opens a file through the window's dialog: the button, the name typed, Return.
through_dialog() {  # through_dialog BUTTON TITLE PATH
  click $(ask center "$1")
  ask dialog "$2" >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 2 "$(windows_path "$3")"
  ask mark >/dev/null
  send key Return
  ask gone "$2" >/dev/null
}
# Peak and present resident memory in KiB of the process running our copy of vindrel.exe.
peak_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
resident_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
find_window_process() {
  local p
  for p in /proc/[0-9]*; do
    if { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qi "${work##*/}.vindrel\.exe"; then
      echo "${p#/proc/}"
      return 0
    fi
  done
  return 1
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g | tail -1; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f s", ms / 1000 }'; }

cp "$win64/src/gui/win/vindrel.exe" "$work/vindrel.exe"
table=()
details=()
run=0
for lines in "${sizes[@]}"; do
  run=$((run + 1))
  echo "== $lines lines" >&2
  dir=$work/$run-$lines
  mkdir "$dir"
  bash bench/make_inputs.sh "$lines" "$dir/lista.skv" "$dir/mall.skt"
  "$batch" "$dir/lista.skv" "$dir/mall.skt" -o "$dir/batch.bat"
  script_bytes=$(stat -c %s "$dir/batch.bat")
  linux_generate=-
  ratio=-
  if [ "$linux_window" = 1 ]; then
    linux_generate=$(QT_QPA_PLATFORM=offscreen build-release/bench/window_bench "$dir/lista.skv" \
      "$dir/mall.skt" "$dir/linux.bat" | awk '$1 == "generate" { printf "%.2f s", $2 }')
  fi

  "$wine" "$work/vindrel.exe" >"$work/vindrel.log" 2>&1 &
  window_job=$!
  ask find >/dev/null
  pid=$(wait_for find_window_process) || die "no process for vindrel.exe"

  through_dialog "Öppna listfil" "Öppna listfil" "$dir/lista.skv"
  ask rows "$lines" >/dev/null
  open_ms=$(ask idle)
  open_kib=$(peak_kib "$pid")
  through_dialog "Öppna skriptmall" "Öppna skriptmall" "$dir/mall.skt"
  ask idle >/dev/null

  read -r x y <<<"$(ask center "Generera skript")"
  xdotool mousemove "$x" "$y"
  ask mark >/dev/null
  send click 1
  # Done when the editor holds the script (an editor that keeps CR alone for CR LF counts one
  # character less a line) and the window answers again.
  ask length Skript $((script_bytes - 3 * lines - 2)) >/dev/null
  generate_ms=$(ask idle)
  generate_kib=$(peak_kib "$pid")
  generated_kib=$(resident_kib "$pid")

  through_dialog "Spara skript" "Spara skript" "$dir/window.bat"
  saved() { [ -f "$dir/window.bat" ] && [ "$(stat -c %s "$dir/window.bat")" -ge "$script_bytes" ]; }
  until saved; do sleep 0.002; done
  save_ms=$(ask idle)
  peak=$(peak_kib "$pid")
  cmp -s "$dir/batch.bat" "$dir/window.bat" && same="same" || same="DIFFERENT"

  # The grid: its first row clicked, then Down, each move until the window has painted it.
  click $(ask grid)
  ask selected 0 >/dev/null
  ask idle >/dev/null
  : >"$work/moves"
  for ((k = 1; k <= keys; k++)); do
    ask mark >/dev/null
    send key Down
    ask selected "$k" >/dev/null
    ask idle >>"$work/moves"
  done

  # Keys at the end of an editor, each until the window has painted it: in the script, and in
  # the 3-line template for comparison (what the way from xdotool to the window costs).
  type_at_end() {  # type_at_end GROUP FILE
    click $(ask editor "$1")
    ask idle >/dev/null
    ask mark >/dev/null
    send key ctrl+End
    ctrl_end_ms=$(ask idle)
    local length k
    length=$(ask textlen "$1")
    : >"$2"
    for ((k = 1; k <= keys; k++)); do
      ask mark >/dev/null
      send key x
      ask length "$1" $((length + k)) >/dev/null
      ask idle >>"$2"
    done
  }
  type_at_end Skript "$work/keys"
  script_ctrl_end_ms=$ctrl_end_ms
  type_at_end Skriptmall "$work/template_keys"

  ask close >/dev/null
  wait "$window_job" || true
  [ "$linux_generate" = - ] ||
    ratio=$(awk -v w="$generate_ms" -v l="${linux_generate% s}" 'BEGIN { printf "%.2fx", w / 1000 / l }')
  label=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$lines")
  mb() { awk -v k="$1" 'BEGIN { printf "%.0f MB", k / 1024 }'; }
  ms() { awk -v m="$(median <"$1")" -v x="$(maximum <"$1")" 'BEGIN { printf "%.1f (%.1f)", m, x }'; }
  table+=("| $label | $(seconds "$open_ms") | $(seconds "$generate_ms") | $(seconds "$save_ms") | $(mb "$peak") |")
  details+=("| $label | $(ms "$work/keys") | $(ms "$work/moves") | $(ms "$work/template_keys") | $(awk -v m="$script_ctrl_end_ms" 'BEGIN { printf "%.0f ms", m }') | $(mb "$open_kib") | $(mb "$generate_kib") | $(mb "$generated_kib") | $linux_generate | $ratio | $same |")
  echo "${table[-1]}" >&2
  echo "${details[-1]}" >&2
  rm -f "$dir"/*.skv "$dir"/*.bat
done

echo
echo "Vindrel under wine64 ($("$wine" --version 2>/dev/null || echo wine)), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg)"
echo "list: 10 fields, about 155 bytes a line; template: 3 lines; $keys keys and grid moves per size"
echo "times until the window answers again and has painted; ms: median per key or move, slowest in brackets"
echo
echo "| list lines | open list | generate | save | peak memory |"
echo "|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
echo
echo "| list lines | ms/keystroke at the script's end | ms/grid move | ms/keystroke in the template | Ctrl+End in the script | peak memory after open | peak memory after generate | resident after generate | generate, Linux window | generate, wine / Linux | saved script vs vindrel-batch |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${details[@]}"
