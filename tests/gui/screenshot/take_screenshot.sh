#!/usr/bin/env bash
# Takes docs/screenshot-linux.png under Xvfb: the window with a list loaded and a script
# generated; and docs/screenshot-linux-dark.png, the same under a dark theme. Needs a build with the window (build/ by default, or the folder given).
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=${1:-build}
cmake --build "$build" --target gui_make_screenshot
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home XDG_CACHE_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 800x500x24" \
  "$build/tests/gui/gui_make_screenshot" docs/screenshot-linux.png
HOME=$home XDG_CONFIG_HOME=$home XDG_CACHE_HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 800x500x24" \
  "$build/tests/gui/gui_make_screenshot" docs/screenshot-linux-dark.png dark
echo "wrote docs/screenshot-linux.png and docs/screenshot-linux-dark.png"
