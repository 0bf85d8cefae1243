#!/usr/bin/env bash
# Sets up what building and running need, builds the window (build/src/gui/vindrel) and the
# batch command (build/src/batch/vindrel-batch), and starts the window. The tests and
# benchmarks are not configured here: their packages come with the test command.
#
# Where no display answers (no X server or Wayland compositor named by DISPLAY or
# WAYLAND_DISPLAY, and no QT_QPA_PLATFORM chosen), it says so in one line with where the two
# programs are, and exits with status 3 instead of starting the window.
set -euo pipefail
cd "$(dirname "$0")/.."

# Whether the display Qt would open is there: the Wayland socket, the X server's socket, or its
# TCP port for a display on another host (as ssh -X gives).
display_answers() {
  [ -n "${QT_QPA_PLATFORM:-}" ] && return 0
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
    [ -S "$socket" ] && return 0
  fi
  [[ ${DISPLAY:-} =~ ^([^:]*):([0-9]+)(\.[0-9]+)?$ ]] || return 1
  local host=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]}
  if [ -z "$host" ] || [ "$host" = unix ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
  else
    timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}

bash scripts/setup.sh run
cmake --preset app >/dev/null
cmake --build --preset app -j "$(nproc)" --target vindrel vindrel-batch
if ! display_answers; then
  echo "No display here (DISPLAY and WAYLAND_DISPLAY name none that answers), so the window cannot open; both programs are built: the window ./build/src/gui/vindrel and the batch command ./build/src/batch/vindrel-batch (try ./build/src/batch/vindrel-batch --help, or the README's example under \"The batch command\")." >&2
  exit 3
fi
exec ./build/src/gui/vindrel
