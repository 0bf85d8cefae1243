#!/usr/bin/env bash
# A screen reader at work in the script editor: reader_host shows the window on Xvfb with a
# private session bus and accessibility bus (dbus-run-session; the bus launcher and the
# registry start on demand), and stand_in_reader.py asks for the caret and its line at every
# move of the caret.
#   reader_test.sh READER_HOST check LINES     checks every answer on a script of LINES lines
#   reader_test.sh READER_HOST bench SCRIPT    prints the reader's figures on a script file
#   reader_test.sh READER_HOST select SCRIPT   prints reader_host --select's figures
#   reader_test.sh READER_HOST road ROWS       the whole road (reader_host --road) with a list of
#                                             ROWS rows and a template of three lines; checks
#                                             what the reader hears and prints its figures
# (LINES or SCRIPT either way: a number makes a script of that many lines.)
# Skips (exit 77) when Xvfb, xdotool, dbus-run-session, the accessibility bus or pyatspi is
# missing.
set -euo pipefail
host=$1
mode=$2
lines=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: pyatspi is missing"; exit 77; }
if [ "$mode" = select ]; then
  command -v xclip >/dev/null || { echo "SKIP: xclip is missing"; exit 77; }
fi

if [ -z "${READER_TEST_INSIDE:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A script with characters of more than one byte on every line, so that characters and bytes
  # part at once; CR LF after every line.
  if [ "$mode" = road ]; then
    awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "rad %d;%d;värde é %d\r\n", i, i * 7, i }' \
      >"$work/list.skv"
    printf 'echo [00] €\r\ncopy [01] "[02]"\r\nrem åäö [00]\r\n' >"$work/template.skt"
  elif [ -f "$lines" ]; then
    ln -s "$(realpath "$lines")" "$work/script.bat"
  else
    awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "echo Rad %d: åäö € ÅÄÖ é %d\r\n", i, i * 7 }' \
      >"$work/script.bat"
  fi
  mkdir -m 700 "$work/run"
  XDG_RUNTIME_DIR=$work/run READER_TEST_INSIDE=$work bash "$here/../xcb/run_on_xvfb.sh" \
    dbus-run-session -- bash "$0" "$@"
  exit $?
fi

# Inside the private session bus.
work=$READER_TEST_INSIDE
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
if [ "$mode" = select ]; then
  exec "$host" "$work/script.bat" --select
fi
if [ "$mode" = road ]; then
  "$host" --road "$work/list.skv" "$work/template.skt" >"$work/host.log" 2>&1 &
else
  "$host" "$work/script.bat" >"$work/host.log" 2>&1 &
fi
host_pid=$!
trap 'kill $host_pid 2>/dev/null; wait $host_pid 2>/dev/null || true' EXIT
for ((i = 0; i < 1200; i++)); do
  grep -q ready "$work/host.log" 2>/dev/null && break
  kill -0 $host_pid 2>/dev/null || { echo "FAIL: reader_host ended"; cat "$work/host.log"; exit 1; }
  sleep 0.1
done
if [ "$mode" = road ]; then
  /usr/bin/python3 "$here/stand_in_reader.py" road "$work/host.log"
else
  /usr/bin/python3 "$here/stand_in_reader.py" "$mode" "$work/script.bat"
fi
