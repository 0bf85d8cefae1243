#!/usr/bin/env bash
# Checks the Windows installer under wine64, in a fresh wine prefix of its own, on Xvfb:
#   install it (msiexec /i ... /qn, with a log), find the programs in Program Files\Vindrel,
#   the Start-menu entry "Vindrel" and the entry in the list of installed programs;
#   run the installed vindrel-batch.exe on a small list and compare its bytes with the Linux
#   vindrel-batch's; start the installed window from the Start-menu entry and take a screenshot;
#   close it, uninstall (msiexec /x ... /qn) and check that nothing of ours is left.
#   scripts/check-windows-installer.sh [MSI] [LINUX_VINDREL_BATCH] [WORK_FOLDER]
# Defaults: the package.sh results (out/, build-package). The logs and the screenshot stay in
# WORK_FOLDER (build-package/msi-check): install.log, uninstall.log, window.png.
# Ends with "N passed, N failed" and a non-zero status on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -nE 's/^project\(Vindrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
msi=$(realpath "${1:-out/vindrel-$version-windows-x86_64.msi}")
linux_batch=$(realpath "${2:-build-package/src/batch/vindrel-batch}")
work=$(realpath -m "${3:-build-package/msi-check}")

# Everything below runs on one Xvfb display, so that the wine server started for the install
# also serves the window.
if [ -z "${VINDREL_MSI_CHECK_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env VINDREL_MSI_CHECK_DISPLAY=1 \
    bash "$0" "$msi" "$linux_batch" "$work"
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")
rm -rf "$work"
mkdir -p "$work/prefix" "$work/cases"
# No Mono or Gecko downloads, and no Linux menu entries made from the Start-menu entry.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

source scripts/checks.sh
finish() {
  "$wineserver" -k >/dev/null 2>&1
  "$wineserver" -w >/dev/null 2>&1
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

echo "== A fresh wine prefix"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# wineboot returns once the prefix is made; wait for its last step, the registry on disk.
for _ in $(seq 600); do [ -s "$WINEPREFIX/system.reg" ] && break; sleep 0.1; done
check "wine prefix made" test -s "$WINEPREFIX/system.reg"

echo "== Install: msiexec /i $(basename "$msi") /qn"
winmsi=$("$wine" winepath -w "$msi")
"$wine" msiexec /i "$winmsi" /qn /l*v "$("$wine" winepath -w "$work/install.log")"
check "msiexec /i exits 0" test $? -eq 0
tail -n 5 "$work/install.log"
check "install log ends with success" grep -q 'Action ended .*: INSTALL\. Return value 1\.' "$work/install.log"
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
grep -E 'DisplayName|DisplayVersion|Publisher|DisplayIcon' "$work/arp.txt" | tr -d '\r'
check "installed programs list: DisplayName Vindrel" grep -qE 'DisplayName\s+REG_SZ\s+Vindrel\s*$' "$work/arp.txt"
check "installed programs list: DisplayVersion $version" \
  grep -qE "DisplayVersion\s+REG_SZ\s+$version\s*\$" "$work/arp.txt"

echo "== The installed vindrel-batch.exe against the Linux vindrel-batch"
cases=$work/cases
printf 'anna;Anna Berg;Ekonomi\r\nbengt;Bengt \xc5str\xf6m;Lager\r\nz;1;2\x1ajunk\r\n' >"$cases/list.skv"
printf 'net user [00] * /add /fullname:"[01]"\r\nrem [02] [03]\r\n' >"$cases/t.skt"
(cd "$cases" && "$linux_batch" list.skv t.skt >linux.out && "$linux_batch" list.skv t.skt -o linux.bat)
(cd "$cases" && "$wine" "$dir/vindrel-batch.exe" list.skv t.skt >win.out &&
   "$wine" "$dir/vindrel-batch.exe" list.skv t.skt -o win.bat)
check "vindrel-batch.exe runs" test $? -eq 0
check "standard output: same bytes" cmp "$cases/linux.out" "$cases/win.out"
check "-o file: same bytes" cmp "$cases/linux.bat" "$cases/win.bat"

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
check "msiexec /x exits 0" test $? -eq 0
tail -n 1 "$work/uninstall.log"
check "Program Files\\Vindrel is gone" test ! -e "$dir"
check "the Start-menu entry is gone" test -z "$(start_menu_entries)"
check "the installed programs list has no Vindrel" bash -c "! '$wine' reg query '$arp' >/dev/null 2>&1"
left=$(find "$WINEPREFIX/drive_c" -iname '*vindrel*')
[ -z "$left" ] || echo "left: $left"
check "no file named vindrel left on drive C:" test -z "$left"
finish
