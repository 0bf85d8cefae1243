#!/usr/bin/env bash
# Runs a window test on an X display of its own (Xvfb, no window manager) with Qt's xcb
# platform, where the X selections are real.
#   run_on_xvfb.sh [--needs TOOL]... PROGRAM [ARGS...]
# Skips (exit 77) when Xvfb or a TOOL the test needs is missing.
set -euo pipefail
tools=(Xvfb)
while [ "${1:-}" = --needs ]; do
  tools+=("$2")
  shift 2
done
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 200; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
