#!/usr/bin/env bash
# Builds Vindrel's packages into out/ (or the folder given):
#   vindrel_VERSION_amd64.deb                  the Debian package (cpack, optimised build with
#                                              Debian's hardening flags, programs stripped);
#   vindrel-VERSION-windows-x86_64.msi         the Windows installer (msitools' wixl, from
#                                              packaging/windows/vindrel.wxs);
#   vindrel-VERSION-windows-x86_64.zip         the two Windows programs for those who don't install.
# The Windows programs come from the mingw-w64 x86_64 build. Build folders: build-package
# (Linux) and build-package-win64 (Windows), or VINDREL_PACKAGE_BUILD and its -win64.
#
# Installs what building them needs first (bash scripts/setup.sh package).
#
# Reproducible: built again from the same commit, in another folder and at another time, from a
# clone or from a tarball, the three files are the same byte for byte. Every time stamp in them
# is SOURCE_DATE_EPOCH (by default the date of packaging/debian/changelog's last entry); archives
# are sorted; no build folder is written into the programs (-ffile-prefix-map), nor a link time
# into the Windows programs (--no-insert-timestamp, set by the mingw-w64 toolchain file).
# Each package's stage line is followed by its size and sha256.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD
out=$(realpath -m "${1:-out}")
build=$(realpath -m "${VINDREL_PACKAGE_BUILD:-build-package}")
win=$build-win64
jobs=${VINDREL_JOBS:-4}
logs=$build-logs

bash scripts/setup.sh package || exit
version=$(vindrel_version)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
mkdir -p "$out"
# Files put into an archive carry the same time, whenever they were made.
settle() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
made() { echo "   $out/$1: $(stat -c %s "$out/$1") bytes, sha256 $(sha256sum <"$out/$1" | cut -d' ' -f1)"; }

deb=vindrel_${version}_amd64.deb
debian_package() {
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF -DVINDREL_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -ffile-prefix-map=$root/= -ffile-prefix-map=$build/=" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" || return
  cmake --build "$build" -j "$jobs" || return
  (cd "$build" && cpack -G DEB) || return
  # cpack's archive keeps the files' own times: unpacked, settled and packed again by
  # dpkg-deb, which sorts the archive and takes its times from SOURCE_DATE_EPOCH.
  rm -rf "$build/deb-root"
  dpkg-deb -R "$build/$deb" "$build/deb-root" && settle "$build/deb-root" &&
    dpkg-deb --root-owner-group -Zxz --build "$build/deb-root" "$out/$deb"
}
step "Packages: the Debian package ($deb)" "$logs/deb.log" debian_package || exit
made "$deb"

name=vindrel-$version-windows-x86_64
windows_programs() {
  cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF \
    -DVINDREL_WERROR=ON -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$root/= -ffile-prefix-map=$win/=" || return
  cmake --build "$win" -j "$jobs" || return
  rm -rf "$win/stage"
  cmake --install "$win" --prefix "$win/stage/$name" --strip &&
    cp src/gui/win/MainIcon.ico "$win/stage/" && settle "$win/stage"
}
step "Packages: the Windows programs (mingw-w64 x86_64)" "$logs/windows.log" windows_programs || exit

# The zip file: the three files in a folder of the package's name, sorted, no extra attributes.
windows_zip() {
  rm -f "$out/$name.zip"
  (cd "$win/stage" && zip -X -D -9 "$out/$name.zip" "$name/Scintilla-License.txt" \
     "$name/vindrel-batch.exe" "$name/vindrel.exe")
}
step "Packages: the zip file ($name.zip)" "$logs/zip.log" windows_zip || exit
made "$name.zip"

# The installer. Its product and package codes are made from the version and the time stamp,
# so a rebuild gets the same ones (a new version gets new ones, as Windows Installer wants).
# wixl 0.101 writes the time it runs as the summary's "Created" and "Last saved" times and a
# random package code whatever the .wxs says: it runs with the clock stopped at
# SOURCE_DATE_EPOCH (libfaketime), and msibuild then puts in our package code.
uuid_of() { python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("E592FC2A-6A41-46DE-AE21-D32FA3B39159"), sys.argv[1])).upper())' "$1"; }
windows_installer() {
  local product package
  product=$(uuid_of "product $version")
  package=$(uuid_of "package $version $SOURCE_DATE_EPOCH")
  rm -f "$out/$name.msi"
  # wixl looks for the files named in the .wxs in the folder it runs in. It prints
  # "builder.vala:699: unimplemented" for MajorUpgrade, yet writes its Upgrade rows and
  # RemoveExistingProducts step: that line is left out.
  local rc
  cp "$win/stage/MainIcon.ico" "$win/stage/$name/"
  (cd "$win/stage/$name" &&
     LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
     FAKETIME="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" \
     wixl -a x64 -D Version="$version" -D ProductCode="$product" -o "$out/$name.msi" \
       "$root/packaging/windows/vindrel.wxs" 2>&1 | { grep -v 'builder.vala:699: unimplemented' || true; }
     exit "${PIPESTATUS[0]}")
  rc=$?
  rm "$win/stage/$name/MainIcon.ico"
  [ "$rc" -eq 0 ] || return
  local summary
  summary=$(msiinfo suminfo "$out/$name.msi") || return
  msibuild "$out/$name.msi" -s "$(sed -n 's/^Subject: //p' <<<"$summary")" \
    "$(sed -n 's/^Author: //p' <<<"$summary")" "$(sed -n 's/^Template: //p' <<<"$summary")" "{$package}"
}
step "Packages: the Windows installer ($name.msi)" "$logs/msi.log" windows_installer || exit
made "$name.msi"

