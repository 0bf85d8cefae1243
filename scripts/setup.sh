#!/usr/bin/env bash
# Installs the Debian packages Vindrel needs, by group:
#   bash scripts/setup.sh run      building and running the window (the default)
#   bash scripts/setup.sh package  that and what building the packages needs: dpkg-dev and file
#                                  (the .deb), mingw-w64 (the Windows programs), zip, msitools,
#                                  wixl, faketime and python3 (the .msi)
#   bash scripts/setup.sh test     all that and everything the tests need: test frameworks, the
#                                  fuzzing compiler, valgrind, benchmark tools, Xvfb and wine
# Idempotent: does nothing when every package of the group is already installed. apt's output
# goes to a log (build-logs/setup-GROUP.log), shown only when it fails; a line at least every
# 30 s tells how far it has come.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

run_packages=(
  build-essential g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev qt6-translations-l10n libjemalloc-dev
  libgl-dev libxkbcommon-dev
  fonts-dejavu-core fonts-liberation2
)
package_packages=(
  dpkg-dev file g++-mingw-w64-x86-64-posix zip msitools wixl faketime python3
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format valgrind
  mawk gawk hyperfine time xvfb xauth openbox xdotool x11-utils imagemagick
  g++-mingw-w64-i686-posix wine64
  lintian desktop-file-utils appstream man-db mmdebstrap
  at-spi2-core python3-pyatspi dbus-bin diffoscope-minimal xclip
)

group=${1:-run}
case "$group" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$vindrel_lib_dir/../build-logs/setup-$group.log
[ -z "$sudo" ] || sudo -v  # asks for the password here, not inside the quiet step
apt_install() {
  $sudo apt-get update
  $sudo apt-get install -y -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
}
step "Set-up: ${#missing[@]} packages and what they need" "$log" apt_install
