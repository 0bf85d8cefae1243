#!/usr/bin/env bash
# The wine server of the prefix $WINEPREFIX, for the steps that run Windows programs under wine64.
# A server left to itself exits when its last program ends and comes back with the next one; a
# step that starts hundreds of programs in parallel can lose it in between. So every step runs on
# a persistent server that stays up for all of it and is ended and waited for after it.
#
#   wine-server.sh prefix        makes the prefix if missing (wineboot --init) and waits until
#                                that server has finished and gone
#   wine-server.sh start         starts a persistent server and the prefix's services
#   wine-server.sh stop          ends the server and waits until it has gone
#   wine-server.sh run CMD...    start, CMD, stop; exits with CMD's status
set -uo pipefail

source "$(dirname "$0")/lib.sh"
wine=$wine64
: "${WINEPREFIX:?set WINEPREFIX}"

stop() {
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  return 0
}

start() {
  stop
  "$wineserver" -p || return 1
  # The services the first program would start stay up with the server: started here, they hold
  # no test's output open (ctest waits for a test's output to close).
  "$wine" wineboot </dev/null >/dev/null 2>&1
}

case "${1:-}" in
  prefix)
    stop
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 && "$wineserver" -w
    ;;
  start) start ;;
  stop) stop ;;
  run)
    shift
    start || { echo "wine server did not start" >&2; exit 1; }
    "$@"
    rc=$?
    stop
    exit $rc
    ;;
  *)
    echo "usage: $0 prefix|start|stop|run COMMAND..." >&2
    exit 2
    ;;
esac
