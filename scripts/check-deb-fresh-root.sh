#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 (bookworm) system and removes it again:
#   makes a minimal root with mmdebstrap from Debian's packages (apt and man-db only), enters it
#   with chroot, runs `apt install ./vindrel_VERSION_amd64.deb` (apt pulls in what the package
#   declares), runs vindrel-batch there on a small list, shows `man vindrel-batch`, starts the
#   window offscreen for a moment, then `apt purge vindrel` and checks that no file of the
#   package is left. Needs root and the network (Debian's mirrors).
#   scripts/check-deb-fresh-root.sh [DEB] [ROOT_FOLDER]
# Defaults: the package.sh result in out/, and build-package/fresh-root (made anew each time,
# removed at the end). Ends with "N passed, N skipped, N failed" and a non-zero status on any
# failure.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
version=$(vindrel_version)
deb=$(realpath "${1:-out/vindrel_${version}_amd64.deb}")
root=$(realpath -m "${2:-build-package/fresh-root}")
[ "$(id -u)" -eq 0 ] || { echo "check-deb-fresh-root.sh must run as root (mmdebstrap, chroot)"; exit 2; }
[ -f "$deb" ] || { echo "no package $deb: run scripts/package.sh first"; exit 2; }
command -v mmdebstrap >/dev/null || bash scripts/setup.sh test

tally_begin
inside() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
unmount_all() {
  for m in dev/pts dev proc; do mountpoint -q "$root/$m" && umount "$root/$m"; done
}
cleanup() {
  unmount_all
  # Only remove the root once nothing is mounted inside it any more.
  if ! grep -q " $root/" /proc/mounts; then rm -rf "$root"; fi
}
on_exit cleanup

echo "== A fresh Debian 12 root (mmdebstrap bookworm, variant apt)"
cleanup
mmdebstrap --mode=root --variant=apt --include=man-db bookworm "$root" >"$root.log" 2>&1
check "mmdebstrap bookworm" test $? -eq 0 || { tail -20 "$root.log"; tally_end; exit; }
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
grep PRETTY_NAME "$root/etc/os-release"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

echo "== apt install ./$name"
inside apt-get update -qq
inside apt install -y "./tmp/$name" 2>&1 | grep -vE '^(WARNING: apt does not have a stable CLI|$)' >"$root.apt.log"
check "apt install exits 0" test "${PIPESTATUS[0]}" -eq 0
grep -E '^([0-9]+ upgraded|Setting up vindrel)' "$root.apt.log"
inside dpkg-query -W -f='${Package} ${Version} ${Status}\n' vindrel
check "vindrel is installed" bash -c "chroot '$root' dpkg-query -W -f='\${Status}' vindrel | grep -q 'install ok installed'"
inside dpkg -L vindrel >"$root.files"
for program in vindrel vindrel-batch; do
  missing=$(inside ldd "/usr/bin/$program" | grep 'not found')
  [ -z "$missing" ] || echo "$missing"
  check "$program finds every library it links (ldd)" test -z "$missing"
done

echo "== vindrel-batch"
inside vindrel-batch --version
printf 'a.txt;kopia\r\nb.txt;arkiv\r\n' >"$root/tmp/lista.skv"
printf 'copy [00] [01]\\[00]\r\n' >"$root/tmp/mall.skt"
inside vindrel-batch /tmp/lista.skv /tmp/mall.skt -o /tmp/skript.bat
check "vindrel-batch exits 0" test $? -eq 0
check "vindrel-batch writes the script" cmp "$root/tmp/skript.bat" \
  <(printf 'copy a.txt kopia\\a.txt\r\ncopy b.txt arkiv\\b.txt\r\n')
man_text=$(inside env MANWIDTH=80 man vindrel-batch 2>&1)
sed -n '/^EXIT STATUS/,/^EXAMPLE/p' <<<"$man_text" | head -12
check "man vindrel-batch shows options, exit status and an example" \
  grep -qzE 'OPTIONS.*EXIT STATUS.*EXAMPLE' <<<"$man_text"

echo "== The window, offscreen"
inside env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime sh -c \
  'mkdir -p -m 700 /tmp/runtime; vindrel & pid=$!; sleep 3
   if kill -0 $pid; then kill $pid; wait $pid; echo "vindrel ran for 3 s and was ended"; exit 0; fi
   wait $pid; echo "vindrel ended by itself with status $?"; exit 1'
check "the window starts and keeps running" test $? -eq 0

echo "== apt purge vindrel"
inside apt purge -y vindrel 2>&1 | grep -E '^(The following packages will be REMOVED| +vindrel|Removing|Purging)'
check "vindrel is gone from dpkg" bash -c "! chroot '$root' dpkg-query -W -f='\${Status}' vindrel 2>/dev/null | grep -q installed"
left=()
while read -r f; do
  [ -e "$root$f" ] && [ ! -d "$root$f" ] && left+=("$f")
  [ -d "$root$f" ] && [[ $f == */vindrel ]] && left+=("$f/")
done <"$root.files"
[ ${#left[@]} -eq 0 ] || printf 'left: %s\n' "${left[@]}"
check "no file of the package is left ($(grep -c . "$root.files") paths checked)" test ${#left[@]} -eq 0
# Not ours: apt's and dpkg's records and logs, and man-db's cache of pages it has shown (its
# daily job drops the pages whose source is gone).
strays=$(find "$root" -xdev -iname '*vindrel*' -not -path "$root/tmp/*" -not -path "$root/var/cache/apt/*" \
  -not -path "$root/var/lib/dpkg/*" -not -path "$root/var/log/*" -not -path "$root/var/cache/man/*" \
  -printf '/%P\n')
[ -z "$strays" ] || printf 'left: %s\n' $strays
check "no file named vindrel anywhere else" test -z "$strays"

unmount_all
tally_end
