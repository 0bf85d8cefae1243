# Helpers shared by the scripts, sourced by them (`source scripts/lib.sh` from the repository's
# root folder). Nothing here runs on its own.
#
#   vindrel_version             the version named in CMakeLists.txt's project() line
#   source_date_epoch           the time stamp of what is built (SOURCE_DATE_EPOCH)
#   wine64, wineserver          where Debian's wine64 and its server are (they stay outside PATH)
#   step NAME LOG CMD...        runs one stage quietly, showing where it is; see below
#   step_check NAME LOG CMD...  the same, counted as one check of the tally
#   tally_begin, check NAME CMD..., pass N, fail N NAME, count_ctest NAME LOG, tally_end
#                               the tally of passed and failed checks; see below

vindrel_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

vindrel_version() {
  sed -nE 's/^project\(Vindrel VERSION ([0-9.]+).*/\1/p' "$vindrel_lib_dir/../CMakeLists.txt"
}

# The time stamp of what is built, for SOURCE_DATE_EPOCH: the last commit's time, or without
# git the date of the changelog's last entry.
source_date_epoch() {
  git -C "$vindrel_lib_dir" log -1 --format=%ct 2>/dev/null ||
    date -d "$(sed -nE 's/^ -- .*>  (.*)/\1/p' "$vindrel_lib_dir/../packaging/debian/changelog" | head -1)" +%s
}

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo "$(dirname "$wine64")/wineserver")

# A duration in seconds as a person reads it: 42s, 3m07s.
duration() {
  local s=$1
  if [ "$s" -lt 60 ]; then echo "${s}s"; else printf '%dm%02ds\n' $((s / 60)) $((s % 60)); fi
}

# Where a stage has come, from its log: ninja's "[n/N]", ctest's "n/N Test #k: name", apt's
# downloads ("Get:n"), dpkg's "Unpacking" and "Setting up"; else nothing.
progress_of() {
  local log=$1 line total
  line=$(tail -c 20000 "$log" 2>/dev/null | grep -aE '^\[[0-9]+/[0-9]+\]|^ *[0-9]+/ *[0-9]+ Test +#' | tail -1)
  if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
    echo "${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} build steps done"
  elif [[ $line =~ ^\ *([0-9]+)/\ *([0-9]+)\ Test\ +#[0-9]+:\ ([^ ]+) ]]; then
    echo "${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} tests done, the last ${BASH_REMATCH[3]}"
  elif total=$(grep -aoE '[0-9]+ newly installed' "$log" 2>/dev/null | tail -1) && [ -n "$total" ]; then
    total=${total%% *}
    if grep -aqE '^(Unpacking|Setting up) ' "$log"; then
      echo "$(grep -ac '^Unpacking ' "$log") of $total packages unpacked, $(grep -ac '^Setting up ' "$log") set up"
    else
      echo "$(grep -ac '^Get:' "$log") of $total packages downloaded"
    fi
  else  # a stage made of steps: its last step's line of progress or closing line
    line=$(tail -n 1 "$log" 2>/dev/null)
    if [[ $line == "   "* ]]; then echo "${line#   }"; elif [[ $line =~ :\ ok\ \( ]]; then echo "$line"; fi
  fi
}

# step NAME LOG CMD...: runs CMD with its output in LOG. Every 25 s it prints how far CMD has
# come (progress_of); at the end one line, "NAME: ok (1m02s)", or the whole LOG and
# "NAME: FAILED (1m02s), log LOG". Returns CMD's status.
step() {
  # The locals start with "_step": the command runs inside this function and sees them.
  local _step_name=$1 _step_log=$2 _step_start=$SECONDS _step_pid _step_rc _step_next _step_where
  shift 2
  mkdir -p "$(dirname "$_step_log")"
  "$@" >"$_step_log" 2>&1 </dev/null &
  _step_pid=$!
  _step_next=$((SECONDS + 25))
  while kill -0 "$_step_pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$_step_next" ]; then
      _step_where=$(progress_of "$_step_log")
      echo "   $_step_name: $(duration $((SECONDS - _step_start)))${_step_where:+, $_step_where}"
      _step_next=$((SECONDS + 25))
    fi
    sleep 1
  done
  wait "$_step_pid"
  _step_rc=$?
  if [ "$_step_rc" -eq 0 ]; then
    echo "$_step_name: ok ($(duration $((SECONDS - _step_start))))"
  else
    cat "$_step_log"
    echo "$_step_name: FAILED ($(duration $((SECONDS - _step_start)))), exit $_step_rc, log $_step_log"
  fi
  return "$_step_rc"
}

# step_check NAME LOG CMD...: a step that counts as one check of the tally.
step_check() {
  if step "$@"; then pass 1; else fail 1 "$1"; return 1; fi
}

# The tally. The first script of a run to call tally_begin keeps it in a file that the scripts
# it starts add to (VINDREL_TALLY), and closes it with tally_end: "N passed, N failed". A script
# started by another one adds its checks to the same tally; its tally_end only tells by its
# status whether any of its own checks failed.
tally_begin() {
  if [ -z "${VINDREL_TALLY:-}" ]; then
    VINDREL_TALLY=$(mktemp "${TMPDIR:-/tmp}/vindrel-tally.XXXXXX")
    export VINDREL_TALLY
    tally_owner=1
  else
    tally_owner=0
  fi
  tally_start=$(wc -l <"$VINDREL_TALLY")
}

pass() { echo "pass $1" >>"$VINDREL_TALLY"; }
fail() {
  echo "fail $1 $2" >>"$VINDREL_TALLY"
  echo "FAILED: $2"
}
check() {  # check NAME COMMAND...: one check (COMMAND sees no variable of its own here)
  if "${@:2}"; then pass 1; else fail 1 "$1"; return 1; fi
}
# count_ctest NAME LOG: adds the tests ctest ran, from its closing line
# "... tests passed, N tests failed out of M", and shows that line.
count_ctest() {
  local name=$1 log=$2 line total bad
  line=$(grep -aE 'tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then fail 1 "$name (no ctest summary in $log)"; return 1; fi
  echo "   $name: $line"
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  pass $((total - bad))
  [ "$bad" -eq 0 ] || { fail "$bad" "$name"; return 1; }
}
tally_end() {
  if [ "$tally_owner" = 1 ]; then
    local passed failed
    passed=$(awk '{ if ($1 == "pass") n += $2 } END { print n + 0 }' "$VINDREL_TALLY")
    failed=$(awk '{ if ($1 == "fail") n += $2 } END { print n + 0 }' "$VINDREL_TALLY")
    if [ "$failed" -gt 0 ]; then
      echo "Failed:"
      awk '$1 == "fail" { $1 = ""; $2 = ""; sub(/^  /, ""); print "  " $0 }' "$VINDREL_TALLY"
    fi
    rm -f "$VINDREL_TALLY"
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
  else
    ! tail -n +$((tally_start + 1)) "$VINDREL_TALLY" | grep -q '^fail '
  fi
}
