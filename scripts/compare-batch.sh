#!/usr/bin/env bash
# Runs a Windows vindrel-batch.exe under wine64 beside the Linux vindrel-batch on the same
# inputs and checks that both give the same bytes on standard output, the same -o file and the
# same exit status: a script, an empty template, an unconvertible placeholder, an uneven list,
# a missing list or template, a usage error. The inputs hold CR LF, a lone CR and LF, bytes
# above 127 and a Ctrl+Z.
#   scripts/compare-batch.sh LINUX_VINDREL_BATCH WINDOWS_VINDREL_BATCH_EXE
# Wine runs in $WINEPREFIX, on whatever wine server the caller keeps up. The checks go to the
# tally (scripts/lib.sh); exits non-zero when one fails.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin
linux=$(realpath "$1")
windows=$(realpath "$2")

cases=$(mktemp -d)
on_exit 'rm -rf "$cases"'
printf 'anna;Anna Berg;Ekonomi\r\nbengt;Bengt \xc5str\xf6m;Lager\r\n\xe9;;x\rlf\nin;a;b\r\nz;1;2\x1ajunk\r\n' >"$cases/list.skv"
printf 'net user [00] * /add /fullname:"[01]"\r\nrem [02] [03] [99]\r\n\r\n"[00]"\xa7\r\n' >"$cases/t.skt"
printf 'no number [x1]\r\n' >"$cases/bad.skt"
printf 'a;b\r\nc\r\n' >"$cases/uneven.skv"
: >"$cases/empty.skt"

same_run() {  # same_run NAME ARGS...: same standard output bytes, same exit status
  local name=$1 lin_rc win_rc
  shift
  (cd "$cases" && "$linux" "$@" >"$cases/linux.out" 2>/dev/null)
  lin_rc=$?
  (cd "$cases" && "$wine64" "$windows" "$@" >"$cases/win.out" 2>/dev/null)
  win_rc=$?
  check "vindrel-batch $name: the same bytes and exit status (exit $lin_rc on Linux, $win_rc on Windows)" \
    test "$lin_rc" = "$win_rc" -a "$(cksum <"$cases/linux.out")" = "$(cksum <"$cases/win.out")"
}
same_run "script to standard output" list.skv t.skt
same_run "empty template" list.skv empty.skt
same_run "unconvertible placeholder" list.skv bad.skt
same_run "uneven list" uneven.skv t.skt
same_run "missing list" missing.skv t.skt
same_run "missing template" list.skv missing.skt
same_run "usage error" list.skv
(cd "$cases" && "$linux" list.skv t.skt -o linux.bat >/dev/null 2>&1 &&
   "$wine64" "$windows" list.skv t.skt -o win.bat >/dev/null 2>&1)
check "vindrel-batch -o: the same file" cmp "$cases/linux.bat" "$cases/win.bat"
tally_end
