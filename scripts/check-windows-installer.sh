#!/usr/bin/env bash
# Checks the Windows installer under wine64, in a fresh wine prefix of its own, on Xvfb:
#   install it (msiexec /i ... /qn, with a log), find the programs in Program Files\Vindrel,
#   the Start-menu entry "Vindrel" and the entry in the list of installed programs;
#   run the installed vindrel-batch.exe against the Linux vindrel-batch (scripts/compare-batch.sh);
#   start the installed window from the Start-menu entry and take a screenshot;
#   close it, uninstall (msiexec /x ... /qn) and check that nothing of ours is left.
#   scripts/check-windows-installer.sh [MSI] [LINUX_VINDREL_BATCH] [WORK_FOLDER]
# Defaults: the package.sh results (out/, build-package). The logs and the screenshot stay in
# WORK_FOLDER (build-package/msi-check): install.log, uninstall.log, window.png.
# The checks go to the tally (scripts/lib.sh): run on its own, it ends with
# "N passed, N skipped, N failed"; it exits non-zero on any failure. The installers' logs are shown only when they fail.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
version=$(vindrel_version)
msi=$(realpath "${1:-out/vindrel-$version-windows-x86_64.msi}")
linux_batch=$(realpath "${2:-build-package/src/batch/vindrel-batch}")
work=$(realpath -m "${3:-build-package/msi-check}")

# Everything below runs on one Xvfb display, so that the wine server started for the install
# also serves the window.
if [ -z "${VINDREL_MSI_CHECK_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env VINDREL_MSI_CHECK_DISPLAY=1 \
    bash "$0" "$msi" "$linux_batch" "$work"
fi

wine=$wine64
rm -rf "$work"
mkdir -p "$work/prefix"
# No Mono or Gecko downloads, and no Linux menu entries made from the Start-menu entry.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

tally_begin

echo "== A fresh wine prefix"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# wineboot returns once the prefix is made; wait for its last step, the registry on disk.
for _ in $(seq 600); do [ -s "$WINEPREFIX/system.reg" ] && break; sleep 0.1; done
check "wine prefix made" test -s "$WINEPREFIX/system.reg"

echo "== Install: msiexec /i $(basename "$msi") /qn"
winmsi=$("$wine" winepath -w "$msi")
"$wine" msiexec /i "$winmsi" /qn /l*v "$("$wine" winepath -w "$work/install.log")"
check "msiexec /i exits 0" test $? -eq 0 || cat "$work/install.log"
# In the installer's own terms "Return value 1" is success (3 would be a failure).
check "install log: the INSTALL action ended with success (Return value 1)" \
  grep -q 'Action ended .*: INSTALL\. Return value 1\.' "$work/install.log" || cat "$work/install.log"
dir="$WINEPREFIX/drive_c/Program Files/Vindrel"
check "Program Files\\Vindrel holds vindrel.exe, vindrel-batch.exe and Scintilla-License.txt" \
  test -f "$dir/vindrel.exe" -a -f "$dir/vindrel-batch.exe" -a -f "$dir/Scintilla-License.txt"
check "Program Files\\Vindrel holds nothing else" test "$(ls "$dir" | wc -l)" -eq 3
start_menu_entries() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/*' -iname 'Vindrel*.lnk'; }
link=$(start_menu_entries | head -1)
check "Start-menu entry Vindrel.lnk" test "$(basename "$link")" = Vindrel.lnk
lnk_text=$(tr -d '\0' <"$link" 2>/dev/null)
check "Vindrel.lnk starts Program Files\\Vindrel\\vindrel.exe" grep -q 'Vindrel\\vindrel\.exe' <<<"$lnk_text"
check "Vindrel.lnk shows the installer's icon" grep -q 'VindrelIcon\.ico' <<<"$lnk_text"
product=$(msiinfo export "$msi" Property | sed -nE 's/^ProductCode\t(\{[0-9A-F-]+\}).*/\1/p')
arp="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
"$wine" reg query "$arp" >"$work/arp.txt" 2>&1
check "installed programs list: DisplayName Vindrel" grep -qE 'DisplayName\s+REG_SZ\s+Vindrel\s*$' "$work/arp.txt"
check "installed programs list: DisplayVersion $version" \
  grep -qE "DisplayVersion\s+REG_SZ\s+$version\s*\$" "$work/arp.txt"

echo "== The installed vindrel-batch.exe against the Linux vindrel-batch"
bash scripts/compare-batch.sh "$linux_batch" "$dir/vindrel-batch.exe"

echo "== The window, started from the Start-menu entry"
"$wine" start /unix "$link" >/dev/null 2>&1
window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Vindrel$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "the window Vindrel appears" test -n "$window"
sleep 1  # let it finish painting
import -window "$window" "$work/window.png"
check "screenshot taken ($work/window.png)" test -s "$work/window.png"
"$wine" taskkill /im vindrel.exe >/dev/null 2>&1  # asks the window to close, as the close box does
for _ in $(seq 600); do xdotool search --name '^Vindrel$' >/dev/null 2>&1 || break; sleep 0.1; done
check "the window closes" bash -c '! xdotool search --name "^Vindrel\$" >/dev/null 2>&1'

echo "== Uninstall: msiexec /x $(basename "$msi") /qn"
"$wine" msiexec /x "$winmsi" /qn /l*v "$("$wine" winepath -w "$work/uninstall.log")"
check "msiexec /x exits 0" test $? -eq 0 || cat "$work/uninstall.log"
check "Program Files\\Vindrel is gone" test ! -e "$dir"
check "the Start-menu entry is gone" test -z "$(start_menu_entries)"
check "the installed programs list has no Vindrel" bash -c "! '$wine' reg query '$arp' >/dev/null 2>&1"
left=$(find "$WINEPREFIX/drive_c" -iname '*vindrel*')
[ -z "$left" ] || echo "left: $left"
check "no file named vindrel left on drive C:" test -z "$left"
"$wineserver" -k >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1
tally_end
