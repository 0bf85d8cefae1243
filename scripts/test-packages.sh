#!/usr/bin/env bash
# Builds the packages (scripts/package.sh) and checks them:
#   built twice, the second time from a copy of the sources in another folder, the .deb, the
#   .zip and the .msi are the same byte for byte (diffoscope shows where they differ if not);
#   the .deb with lintian (no error or warning), its menu entry with desktop-file-validate, its
#   AppStream metainfo with appstreamcli (no error or warning), its manual pages with man;
#   the zip file's content; the .msi by installing, running and uninstalling it under wine64
#   (scripts/check-windows-installer.sh).
# Each check prints one line when it ends; the logs are in build-package-logs/. The checks go to
# the tally (scripts/lib.sh): run on its own, it ends with "N passed, N skipped, N failed".
# The fresh Debian 12 root check of the .deb is scripts/check-deb-fresh-root.sh (not run here).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
tally_begin
root=$PWD
out=$root/build-package/out
again=$root/build-package-again
logs=$root/build-package-logs
version=$(vindrel_version)
deb=vindrel_${version}_amd64.deb
name=vindrel-$version-windows-x86_64
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}
export SOURCE_DATE_EPOCH

bash scripts/package.sh "$out" || { fail 1 "scripts/package.sh"; tally_end; exit; }

# The same sources, copied into another folder, built there a few minutes later: the files git
# knows of, or without git everything but the build folders.
sources() {
  if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . \( -path './build*' -o -path ./out -o -path ./.git \) -prune -o -type f -printf '%P\0'
  fi
}
build_again() {
  rm -rf "$again" && mkdir -p "$again/src" &&
    sources | tar --null -T - -cf - | tar -C "$again/src" -xf - &&
    bash "$again/src/scripts/package.sh" "$again/out"
}
reproducible() {  # reproducible FILE: the same bytes from both builds, else diffoscope's account
  if cmp "$out/$1" "$again/out/$1"; then
    sha256sum "$out/$1" "$again/out/$1"
  else
    diffoscope --text - "$out/$1" "$again/out/$1" | head -200
    return 1
  fi
}
if step_check "Packages: built again from a copy in $again" "$logs/again.log" build_again; then
  for f in "$deb" "$name.zip" "$name.msi"; do
    step_check "Packages: $f is the same byte for byte" "$logs/reproducible-$f.log" reproducible "$f" &&
      echo "   $(sha256sum <"$out/$f" | cut -c1-16)...  $(stat -c %s "$out/$f") bytes"
  done
fi

unpacked=$(mktemp -d)
on_exit 'rm -rf "$unpacked"'
dpkg-deb -x "$out/$deb" "$unpacked"

# lintian: as root it says that running as root is not recommended; that line is left out.
lintian_check() {
  lintian --fail-on error,warning "$out/$deb" 2>&1 | grep -v 'with root privileges is not recommended'
  return "${PIPESTATUS[0]}"
}
step_check "Packages: lintian, no error or warning" "$logs/lintian.log" lintian_check
step_check "Packages: desktop-file-validate vindrel.desktop" "$logs/desktop.log" \
  desktop-file-validate "$unpacked/usr/share/applications/vindrel.desktop"
# --no-net: the screenshot's address is not fetched. appstreamcli says "cid-maybe-not-rdns"
# (an information, not a warning) of the id invalid.vindrel.vindrel: "invalid" is no top-level
# domain it knows. It is the reserved name that stands for Vindrel's public home until there is
# one; a real reverse-DNS id needs a domain the project owns.
step_check "Packages: appstreamcli validate-tree, no error or warning" "$logs/appstream.log" \
  appstreamcli validate-tree --no-net "$unpacked"

man_page() {  # man_page PAGE SECTIONS...: renders without a groff warning and has the sections
  local page=$1 text pattern="" section
  shift
  for section in "$@"; do pattern+="${pattern:+.*}$section"; done
  text=$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/$page.1.gz" 2>"$unpacked/man.err")
  cat "$unpacked/man.err"
  [ ! -s "$unpacked/man.err" ] && grep -qzE "$pattern" <<<"$text"
}
step_check "Packages: man vindrel, no groff warning; NAME, SYNOPSIS, DESCRIPTION" "$logs/man.log" \
  man_page vindrel NAME SYNOPSIS DESCRIPTION
step_check "Packages: man vindrel-batch, no groff warning; NAME ... OPTIONS, EXIT STATUS, EXAMPLE" \
  "$logs/man-batch.log" man_page vindrel-batch NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' EXAMPLE

zip_content() {
  local listing
  listing=$(cmake -E tar tf "$out/$name.zip" | sort | tr '\n' ' ')
  echo "$listing"
  [ "$listing" = "$name/Scintilla-License.txt $name/vindrel-batch.exe $name/vindrel.exe " ]
}
step_check "Packages: the zip file holds vindrel.exe, vindrel-batch.exe and Scintilla-License.txt" \
  "$logs/zip.log" zip_content

step "Packages: the Windows installer under wine64" "$logs/msi-check.log" \
  bash scripts/check-windows-installer.sh "$out/$name.msi" "$root/build-package/src/batch/vindrel-batch" \
  "$root/build-package/msi-check"
tally_end
