#!/usr/bin/env bash
# Checks that src/gui/win/MainIcon.ico, the icon file of the Windows programs' resource
# MAINICON, is what src/gui/win/tools/make_main_icon makes of the picture the window draws
# (src/gui/app/MainIcon.cpp): built and run on this machine.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin

work=$(mktemp -d)
on_exit 'rm -rf "$work"'
make_icon() {
  c++ -std=c++20 -Isrc src/gui/win/tools/make_main_icon.cpp src/gui/app/MainIcon.cpp \
    -o "$work/make_main_icon" && "$work/make_main_icon" "$work/MainIcon.ico" &&
    cmp "$work/MainIcon.ico" src/gui/win/MainIcon.ico
}
step_check "MAINICON: MainIcon.ico is what make_main_icon makes" "$PWD/build-logs/main-icon.log" make_icon
tally_end
