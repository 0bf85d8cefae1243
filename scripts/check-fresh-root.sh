#!/usr/bin/env bash
# Tries the README's two commands as a new user would, each on a fresh Debian 12 root of its own
# (mmdebstrap, minbase, Debian's packages), entered with chroot. Needs root; not part of CI.
#
#   sudo bash scripts/check-fresh-root.sh [run] [test]     (both when none is named)
#
#   run    bash scripts/run.sh: its set-up and build, then the window runs offscreen for 5 s;
#          then the README's batch example with ./build/src/batch/vindrel-batch
#   test   bash scripts/test.sh: its set-up and every test (VINDREL_CHECK_CPUS, default 0-3,
#          are the CPUs the root may use: the build and the tests take their jobs from them);
#          then the README's Installing lines: package.sh, apt install ./out/..., man
#          vindrel-batch, the batch example with the installed program, apt purge
#
# The roots live under VINDREL_ROOTS (default /tmp/vindrel-roots), never in the repository; the
# committed HEAD is cloned into each as /src. For each command the packages it installed are
# listed in $VINDREL_ROOTS/<command>.packages; its log is $VINDREL_ROOTS/<command>.log.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
roots=${VINDREL_ROOTS:-/tmp/vindrel-roots}
cpus=${VINDREL_CHECK_CPUS:-0-3}
commands=("$@")
[ ${#commands[@]} -eq 0 ] && commands=(run test)

case "$roots/" in "$repo"/*) echo "VINDREL_ROOTS must lie outside the repository" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "needs root (chroot, mounts)" >&2; exit 2; }
command -v mmdebstrap >/dev/null ||
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends mmdebstrap >/dev/null
mkdir -p "$roots"

tarball=$roots/bookworm.tar
if [ ! -s "$tarball" ]; then
  echo "== Making a fresh Debian 12 root (mmdebstrap, minbase)"
  # mmdebstrap writes a tarball when the name ends in .tar, a folder otherwise.
  mmdebstrap --variant=minbase --mode=root bookworm "$roots/bookworm-part.tar" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main" >"$roots/mmdebstrap.log" 2>&1 ||
    { tail -20 "$roots/mmdebstrap.log"; exit 1; }
  mv "$roots/bookworm-part.tar" "$tarball"
fi

mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null; done
  mounts=()
}
trap unmount_all EXIT
bind() {  # bind HOST_PATH ROOT_PATH
  mkdir -p "$2" && mount --bind "$1" "$2" && mounts+=("$2")
}

# The shell steps each command runs inside its root, in /src: the README's lines as a new user
# types them. The README's clone needs the project's address, which it has not yet: the
# committed HEAD is cloned from outside instead, after the README's line that installs git.
run_steps='
  set -u
  apt-get update && apt-get install -y git
  cd /src
  QT_QPA_PLATFORM=offscreen bash scripts/run.sh &
  pid=$!
  # run.sh ends by exec-ing the window, so its process becomes vindrel once built.
  while kill -0 "$pid" 2>/dev/null; do
    case "$(readlink "/proc/$pid/exe")" in */vindrel) break ;; esac
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "run.sh ended before the window started (exit $?)"; exit 1; }
  echo "== The window is up (pid $pid); it runs for 5 s"
  sleep 5
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "the window ended early (exit $?)"; exit 1; }
  kill "$pid"
  wait "$pid"
  echo "== The window ran offscreen for 5 s and was ended"
  echo "== The batch example"
  set -e
  printf '"'"'a.txt;kopia\r\nb.txt;arkiv\r\n'"'"' > lista.skv
  printf '"'"'copy [00] [01]\\[00]\r\n'"'"' > mall.skt
  ./build/src/batch/vindrel-batch lista.skv mall.skt | tee batch.out
  ./build/src/batch/vindrel-batch lista.skv mall.skt -o skript.bat
  printf '"'"'copy a.txt kopia\\a.txt\r\ncopy b.txt arkiv\\b.txt\r\n'"'"' > expected.bat
  cmp batch.out expected.bat && cmp skript.bat expected.bat
  echo "== The batch example printed and wrote the README'"'"'s two lines"
'
test_steps='
  apt-get update && apt-get install -y git
  cd /src
  bash scripts/test.sh || exit
  echo "== Installing"
  set -e
  bash scripts/package.sh
  yes | apt install ./out/vindrel_0.1.0_amd64.deb
  man vindrel-batch | head -5
  printf '"'"'a.txt;kopia\r\nb.txt;arkiv\r\n'"'"' > lista.skv
  printf '"'"'copy [00] [01]\\[00]\r\n'"'"' > mall.skt
  vindrel-batch lista.skv mall.skt
  yes | apt purge vindrel
  echo "== The package was installed, used and purged"
'

status=0
for cmd in "${commands[@]}"; do
  case "$cmd" in
    run) steps=$run_steps ;;
    test) steps=$test_steps ;;
    *) echo "unknown command: $cmd" >&2; exit 2 ;;
  esac
  root=$roots/$cmd
  log=$roots/$cmd.log
  echo "== $cmd: a fresh root in $root"
  rm -rf "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$tarball"
  git clone -q --no-hardlinks "$repo" "$root/src"
  for d in proc sys dev dev/pts; do bind "/$d" "$root/$d"; done
  mkdir -p "$root/tmp" && chmod 1777 "$root/tmp"
  cp /etc/resolv.conf "$root/etc/resolv.conf"

  chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$roots/$cmd.before"
  start=$(date +%s)
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    taskset -c "$cpus" chroot "$root" bash -c "$steps" >"$log" 2>&1
  rc=$?
  took=$(($(date +%s) - start))
  chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$roots/$cmd.after"
  comm -13 "$roots/$cmd.before" "$roots/$cmd.after" >"$roots/$cmd.packages"
  unmount_all

  echo "   exit $rc after ${took} s; log $log"
  echo "   requested: $(grep -h '^Installing: ' "$log" | sed 's/^Installing: //' | tr '\n' ' ')"
  echo "   installed: $(wc -l <"$roots/$cmd.packages") packages, listed in $roots/$cmd.packages"
  # The stage lines: headings, each stage's closing line, the tallies.
  grep -aE '^== |: (ok|FAILED) \(|^[0-9]+ passed, [0-9]+ failed$|tests failed out of' "$log" | sed 's/^/   | /'
  tail -3 "$log" | sed 's/^/   | /'
  [ "$rc" -eq 0 ] || status=1
done
exit $status
