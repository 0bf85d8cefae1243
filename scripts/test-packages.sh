#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and checks them:
#   the .deb with lintian (no error or warning), its menu entry with desktop-file-validate, its
#   AppStream metainfo with appstreamcli (no error or warning), its manual pages with man;
#   the zip file's content; the .msi by installing, running and uninstalling it under wine64
#   (scripts/check-windows-installer.sh).
# Ends with "N passed, N failed" and a non-zero status on any failure.
# The fresh Debian 12 root check of the .deb is scripts/check-deb-fresh-root.sh (not run here).
set -uo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-package/out
version=$(sed -nE 's/^project\(Vindrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)

source scripts/checks.sh

if ! bash scripts/package.sh "$out"; then
  echo "FAILED: scripts/package.sh"
  echo "$passed passed, 1 failed"
  exit 1
fi
deb=$out/vindrel_${version}_amd64.deb
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

echo "== lintian (packages built in ${SECONDS} s)"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'with root privileges is not recommended'
check "lintian: no error or warning" test "${PIPESTATUS[0]}" -eq 0

echo "== desktop-file-validate"
check "desktop-file-validate vindrel.desktop" \
  desktop-file-validate "$root/usr/share/applications/vindrel.desktop"

echo "== appstreamcli"
# --no-net: the screenshot's address is not fetched.
appstreamcli validate-tree --no-net "$root"
check "appstreamcli validate-tree: no error or warning" test $? -eq 0

echo "== manual pages"
for page in vindrel vindrel-batch; do
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$root/man.err")
  check "man $page: no groff warnings" test ! -s "$root/man.err"
  cat "$root/man.err"
  check "man $page: NAME, SYNOPSIS, DESCRIPTION" grep -qzE 'NAME.*SYNOPSIS.*DESCRIPTION' <<<"$text"
done
check "man vindrel-batch: OPTIONS, EXIT STATUS, EXAMPLE" grep -qzE 'OPTIONS.*EXIT STATUS.*EXAMPLE' \
  <<<"$(MANWIDTH=80 man -l "$root/usr/share/man/man1/vindrel-batch.1.gz" 2>/dev/null)"

echo "== The Windows zip file"
zip_name=vindrel-$version-windows-x86_64
check "the zip file holds vindrel.exe, vindrel-batch.exe and Scintilla-License.txt in $zip_name/" \
  test "$(cmake -E tar tf "$out/$zip_name.zip" | sort | tr '\n' ' ')" = \
  "$zip_name/Scintilla-License.txt $zip_name/vindrel-batch.exe $zip_name/vindrel.exe "

echo "== The Windows installer under wine64 (at ${SECONDS} s)"
bash scripts/check-windows-installer.sh "$out/vindrel-$version-windows-x86_64.msi" \
  "$PWD/build-package/src/batch/vindrel-batch" "$PWD/build-package/msi-check" | tee "$root/msi.log"
line=$(tail -1 "$root/msi.log")
if [[ $line =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
  passed=$((passed + BASH_REMATCH[1]))
  failed=$((failed + BASH_REMATCH[2]))
else
  failed=$((failed + 1))
  echo "FAILED: scripts/check-windows-installer.sh"
fi

echo "Package checks took ${SECONDS} s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
