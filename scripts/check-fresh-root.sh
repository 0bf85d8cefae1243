#!/usr/bin/env bash
# Tries the README's lines as a new user would, each command on a fresh Debian 12 root of its own
# (mmdebstrap, minbase, Debian's packages), entered with chroot. Needs root; not part of CI.
#
#   sudo bash scripts/check-fresh-root.sh [COMMAND[:WHO[:HOW]]]...   (run and test when none)
#
#   run    bash scripts/run.sh, first without a display (it must say so in one line and exit 3),
#          then with the window offscreen for 5 s; then the README's batch example with
#          ./build/src/batch/vindrel-batch
#   test   bash scripts/test.sh: its set-up and every test (VINDREL_CHECK_CPUS, default 0-3,
#          are the CPUs the root may use: the build and the tests take their jobs from them);
#          then the README's Installing lines: package.sh, apt install ./out/..., man
#          vindrel-batch, the batch example with the installed program, apt purge
#   package  the README's Installing lines alone: package.sh (which installs what it needs),
#          apt install ./out/..., the batch example with the installed program, apt purge
#   WHO    root (the default), or user: a user "newcomer" who gets sudo by the README's su line
#          (run by root here, as root needs no password for su), then works in a login shell of
#          their own; a sudoers line spares them the password (!authenticate), in place of
#          typing it
#   HOW    git (the default): the README's source lines, the clone from a bare copy of the
#          committed HEAD in /srv/vindrel.git (the README's address is a placeholder); or
#          tarball: the README's git archive line run here, the tarball copied into the home
#          folder, and the README's tar lines there
#
# The roots live under VINDREL_ROOTS (default /tmp/vindrel-roots), never in the repository. For
# each command the packages it installed are listed in $VINDREL_ROOTS/<name>.packages; its log is
# $VINDREL_ROOTS/<name>.log, the name being COMMAND-WHO-HOW.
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

# The shell steps each command runs inside its root, in the source folder: the README's lines as
# a new user types them. SUDO stands for "sudo " as a user and for nothing as root.
run_steps='
  set -u
  echo "== run.sh without a display"
  bash scripts/run.sh 2>run.err
  rc=$?
  cat run.err
  [ "$rc" -eq 3 ] || { echo "run.sh without a display: exit $rc, not 3"; exit 1; }
  [ "$(grep -c "^No display here" run.err)" -eq 1 ] && tail -1 run.err | grep -q "^No display here" ||
    { echo "run.sh without a display: not one line at its end that says so"; exit 1; }
  echo "== run.sh said so in one line and exited 3"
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
  bash scripts/test.sh || exit
  echo "== Installing"
  set -e
  bash scripts/package.sh
  yes | SUDOapt install ./out/vindrel_0.1.0_amd64.deb
  man vindrel-batch | head -5
  printf '"'"'a.txt;kopia\r\nb.txt;arkiv\r\n'"'"' > lista.skv
  printf '"'"'copy [00] [01]\\[00]\r\n'"'"' > mall.skt
  vindrel-batch lista.skv mall.skt
  yes | SUDOapt purge vindrel
  echo "== The package was installed, used and purged"
'
package_steps='
  echo "== Installing, without the test command first"
  set -e
  bash scripts/package.sh
  yes | SUDOapt install ./out/vindrel_0.1.0_amd64.deb
  printf '"'"'a.txt;kopia\r\nb.txt;arkiv\r\n'"'"' > lista.skv
  printf '"'"'copy [00] [01]\\[00]\r\n'"'"' > mall.skt
  vindrel-batch lista.skv mall.skt
  yes | SUDOapt purge vindrel
  echo "== The package was built, installed, used and purged"
'
git_steps='
  set -e
  echo "== The source, the git way"
  SUDOapt-get update && SUDOapt-get install -y git
  git clone /srv/vindrel.git vindrel
  cd vindrel
  set +e
'
tarball_steps='
  set -e
  echo "== The source, the tarball way"
  tar -xzf vindrel.tar.gz
  cd vindrel
  set +e
'
# The README's line that gives a user sudo, with the user's name in it.
sudo_line="su - -c 'apt-get update && apt-get install -y sudo && usermod -aG sudo newcomer'"
# The README's line that makes the tarball.
archive_line="git archive --format=tar.gz --prefix=vindrel/ -o vindrel.tar.gz HEAD"

status=0
for way in "${commands[@]}"; do
  IFS=: read -r cmd who how <<<"$way"
  who=${who:-root} how=${how:-git}
  case "$cmd" in
    run) steps=$run_steps ;;
    test) steps=$test_steps ;;
    package) steps=$package_steps ;;
    *) echo "unknown command: $cmd" >&2; exit 2 ;;
  esac
  case "$how" in
    git) steps=$git_steps$steps ;;
    tarball) steps=$tarball_steps$steps ;;
    *) echo "unknown way to the source: $how" >&2; exit 2 ;;
  esac
  case "$who" in
    root) steps=${steps//SUDO/} home=/root ;;
    user) steps=${steps//SUDO/sudo } home=/home/newcomer ;;
    *) echo "unknown user: $who" >&2; exit 2 ;;
  esac
  name=$cmd-$who-$how
  root=$roots/$name
  log=$roots/$name.log
  echo "== $name: a fresh root in $root"
  rm -rf "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$tarball"
  for d in proc sys dev dev/pts; do bind "/$d" "$root/$d"; done
  mkdir -p "$root/tmp" && chmod 1777 "$root/tmp"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # As on an installed system, the host's name is known (else sudo warns that it cannot resolve it).
  echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
  : >"$log"
  inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb "$@" >>"$log" 2>&1; }
  if [ "$who" = user ]; then
    inside useradd -m -s /bin/bash newcomer &&
      inside bash -c "echo '== The README'\''s line that gives newcomer sudo'; $sudo_line" &&
      echo 'Defaults:newcomer !authenticate' >"$root/etc/sudoers.d/newcomer-no-password" ||
      { echo "   the user could not be set up; log $log"; status=1; unmount_all; continue; }
  fi
  if [ "$how" = git ]; then
    git clone -q --bare --no-hardlinks "$repo" "$root/srv/vindrel.git"
    # The user's own, as a repository reached at an address is to git (which refuses a local
    # one owned by another user).
    [ "$who" = user ] && chroot "$root" chown -R newcomer: /srv/vindrel.git
  else
    work=$(mktemp -d)
    git clone -q --no-hardlinks "$repo" "$work/repo" && (cd "$work/repo" && eval "$archive_line") &&
      mv "$work/repo/vindrel.tar.gz" "$root$home/"
    rm -rf "$work"
    [ "$who" = user ] && chroot "$root" chown newcomer: "$home/vindrel.tar.gz"
  fi

  chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$roots/$name.before"
  start=$(date +%s)
  if [ "$who" = user ]; then
    inside taskset -c "$cpus" runuser -l newcomer -c "$steps"
  else
    inside taskset -c "$cpus" bash -c "cd /root && $steps"
  fi
  rc=$?
  took=$(($(date +%s) - start))
  chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$roots/$name.after"
  comm -13 "$roots/$name.before" "$roots/$name.after" >"$roots/$name.packages"
  unmount_all

  echo "   exit $rc after ${took} s; log $log"
  echo "   requested: $(grep -h '^Installing: ' "$log" | sed 's/^Installing: //' | tr '\n' ' ')"
  echo "   installed: $(wc -l <"$roots/$name.packages") packages, listed in $roots/$name.packages"
  # The stage lines: headings, each stage's closing line, the tallies.
  grep -aE '^== |: (ok|FAILED) \(|^[0-9]+ passed, [0-9]+ skipped, [0-9]+ failed$|^No display here' "$log" |
    sed 's/^/   | /'
  tail -3 "$log" | sed 's/^/   | /'
  [ "$rc" -eq 0 ] || status=1
done
exit $status
