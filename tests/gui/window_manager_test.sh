#!/usr/bin/env bash
# The window under a real window manager (openbox on Xvfb), driven and measured from outside
# as a user meets it: the frame centred on the screen, no maximise or resize offered, and
# Alt+letter typing nothing into a focused editor (what was typed is saved through the real
# "Spara skriptmall" dialog and read back), and no picture of the closed "Öppna listfil" dialog
# standing on the window while a list of a million rows loads after it. With `adopted`, the window is shown before the
# window manager starts, which then frames the window where it stands (as after a restart of the
# window manager); the window must centre its new frame all the same, and the actions offered
# are checked again.
#   window_manager_test.sh VINDREL [adopted]
# Skips (exit 77) when Xvfb, openbox, xdotool, xprop or ImageMagick is missing.
set -euo pipefail
vindrel=$1
scenario=${2:-}
for tool in Xvfb openbox xdotool xprop xwininfo import compare convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/vindrel.log" 2>/dev/null || true
  # What the X server said, and whether it still runs: a window that never shows may be the
  # server's doing.
  if [ -n "${xvfb_pid:-}" ]; then
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb (${DISPLAY:-no display}) still runs"
    else
      echo "Xvfb (${DISPLAY:-no display}) has ended"
    fi
    cat "$work/xvfb.log" 2>/dev/null || true
  fi
  exit 1
}

# Waits up to 60 s for a command to succeed (a sanitizer build among many tests at once is slow).
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A display of our own: Xvfb picks a free number itself and tells it (no race with other
# servers starting at the same time).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=($xvfb_pid)
numbered() { [ -s "$work/display" ]; }
wait_for numbered || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
# Told the number, the server also answers a client before anything else starts.
answers() { xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; }
wait_for answers || fail "Xvfb does not answer on $DISPLAY"
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  wait_for managed || fail "openbox did not start"
}
[ "$scenario" = adopted ] || start_window_manager

# Under AddressSanitizer: libxkbcommon-x11 hands strndup a key name that is not NUL-terminated
# inside its buffer (legal, strndup stops at its count), which strict string checks report.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi
QT_QPA_PLATFORM=xcb "$vindrel" >"$work/vindrel.log" 2>&1 &
pids+=($!)
window() { xdotool search --onlyvisible --name '^Vindrel$' 2>/dev/null | head -1; }
shown() { [ -n "$(window)" ]; }
wait_for shown || fail "no window"
wid=$(window)
if [ "$scenario" = adopted ]; then
  mapped() { xwininfo -id "$wid" | grep -q 'IsViewable'; }
  wait_for mapped || fail "the window was not mapped"
  start_window_manager
fi

# Placement: the outer rectangle (the frame the window manager drew) centred on the screen.
placement() {
  local extents x y
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*') || return 1
  read -r left right top bottom <<<"${extents//,/}"
  x=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ { print $4 }')
  frame_x=$((x - left)) frame_y=$((y - top))
  outer_w=$((593 + left + right)) outer_h=$((369 + top + bottom))
  want_x=$(((1280 - outer_w) / 2)) want_y=$(((1024 - outer_h) / 2))
  [ "$frame_x" -eq "$want_x" ] && [ "$frame_y" -eq "$want_y" ]
}
wait_for placement || fail "frame at $frame_x,$frame_y (${outer_w}x$outer_h), centred would be $want_x,$want_y"
echo "frame ${outer_w}x$outer_h at $frame_x,$frame_y: centred"

# What the window manager lets the user do: minimise and close, but neither maximise nor resize.
actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
for action in MINIMIZE CLOSE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" || fail "no $action: $actions"
done
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
  grep -q "_NET_WM_ACTION_$action" <<<"$actions" && fail "$action offered: $actions"
done
echo "allowed: minimise, close; not offered: maximise, resize"
# Typing is the same whoever started first, and is checked where the window manager did.
if [ "$scenario" = adopted ]; then
  echo "PASS"
  exit 0
fi

# Alt+letter in the template editor: click into it, type, save through the dialog.
xdotool windowactivate --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y of the client area
xdotool mousemove $((X + 280 + 8 + 40)) $((Y + 8 + 40 + 20)) click 1
xdotool type --delay 50 "ab"
xdotool key --delay 50 alt+x alt+shift+y alt+1
xdotool type --delay 50 "c"
xdotool key --delay 50 shift+Tab space  # "Spara skriptmall", the button before the editor
dialog() { xdotool search --onlyvisible --name '^Spara skriptmall$' 2>/dev/null | head -1; }
dialog_shown() { [ -n "$(dialog)" ]; }
wait_for dialog_shown || fail "no save dialog"
# Shown is not yet focused: on a busy machine the window manager hands the dialog the focus a
# moment later, and keys sent before would still go to the editor behind it.
dialog_id=$(dialog)
xdotool windowactivate --sync "$dialog_id" 2>/dev/null || true
dialog_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog_id" ]; }
wait_for dialog_active || fail "the save dialog did not get the focus"
xdotool key --delay 50 ctrl+a
xdotool type --delay 20 "$work/mall.skt"
xdotool key Return
wait_for test -s "$work/mall.skt" || fail "the template was not saved"
saved=$(od -An -c "$work/mall.skt" | tr -s ' ')
[ "$saved" = " a b c \r \n" ] || fail "saved template:$saved"
echo "Alt+x, Alt+Shift+y and Alt+1 typed nothing"

# A long load after a dialog: the window as the screen shows it (ImageMagick's import reads the
# screen), right of the list's group box, which the load does not change, must be what it was
# before the dialog opened, at 0.1, 0.3 and 0.6 s after Return while a million rows load.
awk 'BEGIN { for (i = 1; i <= 1000000; i++) printf "rad %d;%d;värde %d\r\n", i, i * 7, i }' \
  >"$work/lista.skv"
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab  # back to "Öppna listfil"
sleep 0.5
right_part() {  # the client area right of x 280 as on the screen, into $1
  import -window root -crop "313x369+$((X + 280))+$Y" +repage "$1"
}
right_part "$work/before.png"
xdotool key space
dialog() { xdotool search --onlyvisible --name '^Öppna listfil$' 2>/dev/null | head -1; }
wait_for dialog_shown || fail "no open dialog"
dialog_id=$(dialog)
xdotool windowactivate --sync "$dialog_id" 2>/dev/null || true
wait_for dialog_active || fail "the open dialog did not get the focus"
xdotool key --delay 50 ctrl+a
xdotool type --delay 20 "$work/lista.skv"
xdotool key Return
sleep 0.1
right_part "$work/after-0.1.png"
sleep 0.2
right_part "$work/after-0.3.png"
sleep 0.3
right_part "$work/after-0.6.png"
for at in 0.1 0.3 0.6; do
  differing=$(compare -metric AE "$work/before.png" "$work/after-$at.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$at s after Return, $differing pixels right of the list differ from the window before the dialog"
done
echo "no picture of the closed dialog at 0.1, 0.3 and 0.6 s into a long load"
echo "PASS"
