#!/usr/bin/env bash
# Builds Vindrel's packages into out/ (or the folder given):
#   vindrel_VERSION_amd64.deb                  the Debian package (cpack, optimised build with
#                                              Debian's hardening flags, programs stripped);
#   vindrel-VERSION-windows-x86_64.msi         the Windows installer (msitools' wixl, from
#                                              packaging/windows/vindrel.wxs);
#   vindrel-VERSION-windows-x86_64.zip         the two Windows programs for those who don't install.
# The Windows programs come from the mingw-w64 x86_64 build. Build folders: build-package
# (Linux) and build-package-win64 (Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-out}")
jobs=${VINDREL_JOBS:-4}

bash scripts/setup.sh test
version=$(sed -nE 's/^project\(Vindrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
mkdir -p "$out"

echo "== Debian package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package -j "$jobs" >/dev/null
(cd build-package && cpack -G DEB >/dev/null)
cp build-package/vindrel_"$version"_amd64.deb "$out/"

echo "== Windows programs (mingw-w64 x86_64)"
win=build-package-win64
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVINDREL_BUILD_TESTS=OFF -DVINDREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$win" -j "$jobs" >/dev/null
stage=$win/stage
rm -rf "$stage"
cmake --install "$win" --prefix "$stage" --strip >/dev/null
cp src/gui/win/MainIcon.ico "$stage/"

echo "== Windows installer and zip file"
name=vindrel-$version-windows-x86_64
# wixl looks for the files named in the .wxs in the folder it runs in. (It prints
# "builder.vala:699: unimplemented" for MajorUpgrade, yet writes its Upgrade rows and
# RemoveExistingProducts step.)
(cd "$stage" && wixl -a x64 -D Version="$version" -o "$out/$name.msi" "$root/packaging/windows/vindrel.wxs")
(cd "$win" && cpack -G ZIP >/dev/null)
cp "$win/$name.zip" "$out/"

ls -l "$out/vindrel_${version}_amd64.deb" "$out/$name.msi" "$out/$name.zip"
