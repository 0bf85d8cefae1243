# Helpers shared by the scripts, sourced by them (`source scripts/lib.sh` from the repository's
# root folder). Nothing here runs on its own.
#
#   vindrel_version             the version named in CMakeLists.txt's project() line
#   source_date_epoch           the time stamp of what is built (SOURCE_DATE_EPOCH)
#   wine64, wineserver          where Debian's wine64 and its server are (they stay outside PATH)
#   on_exit COMMAND             adds COMMAND to the script's EXIT trap
#   step NAME LOG CMD...        runs one stage quietly, showing where it is; see below
#   step_check NAME LOG CMD...  the same, counted as one check of the tally
#   tally_begin, check NAME CMD..., pass N, fail N NAME, skip WHAT, count_ctest NAME LOG [JUNIT],
#   tally_end                   the tally of passed, skipped and failed checks, and the run's own
#                               temporary folder; see below

vindrel_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

vindrel_version() {
  sed -nE 's/^project\(Vindrel VERSION ([0-9.]+).*/\1/p' "$vindrel_lib_dir/../CMakeLists.txt"
}

# The time stamp of what is built, for SOURCE_DATE_EPOCH: the date of the changelog's last entry,
# as Debian's own packages take it. It is in the sources, so a clone and a tarball of the same
# commit (whose files carry other times, and which has no history) give the same packages.
source_date_epoch() {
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

# on_exit COMMAND: adds COMMAND to what the script runs when it ends (the EXIT trap), after what
# is there already.
on_exit() {
  local add=$1 current
  eval "set -- $(trap -p EXIT)"  # trap -- 'COMMANDS' EXIT
  current=${3:-}
  trap "${current:+$current; }$add" EXIT
}

# The tally. The first script of a run to call tally_begin keeps it in a file that the scripts
# it starts add to (VINDREL_TALLY), and closes it with tally_end: the skipped tests with the reason
# each gives, the failed checks, and "N passed, N skipped, N failed". A script started by another
# one adds its checks to the same tally; its tally_end only tells by its status whether any of its
# own checks failed.
#
# That first script also gives the run a temporary folder of its own (TMPDIR, sticky and open to
# every user as /tmp is, for the tests that run as another user), removed with what the tests and
# the tools they run leave in it (wine's server folder, lintian's databases) when the script ends.
tally_begin() {
  if [ -z "${VINDREL_TALLY:-}" ]; then
    vindrel_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vindrel-run.XXXXXX") && chmod 1777 "$vindrel_tmp"
    on_exit 'rm -rf "$vindrel_tmp"'
    export TMPDIR=$vindrel_tmp
    VINDREL_TALLY=$TMPDIR/tally
    : >"$VINDREL_TALLY"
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
skip() { echo "skip 1 $1" >>"$VINDREL_TALLY"; }  # skip WHAT: one test that did not run, and why
check() {  # check NAME COMMAND...: one check (COMMAND sees no variable of its own here)
  if "${@:2}"; then pass 1; else fail 1 "$1"; return 1; fi
}

# The reason each skipped test gave, from ctest's JUnit file: "TEST: REASON" per line. The reason
# is what the test said when it skipped (GoogleTest's line after "Skipped", QtTest's "SKIP"
# line), else the last line it printed.
skip_reasons() {
  python3 - "$@" <<'PYTHON'
import re, sys, xml.etree.ElementTree as tree
junit, names = sys.argv[1], sys.argv[2:]
outputs = {}
try:
    for case in tree.parse(junit).iter("testcase"):
        outputs[case.get("name")] = case.findtext("system-out") or ""
except (OSError, tree.ParseError):
    pass
for name in names:
    lines = [l.strip() for l in outputs.get(name, "").splitlines() if l.strip()]
    reason = ""
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines):
            reason = lines[i + 1]
            break
        if line.startswith("SKIP"):
            reason = re.sub(r"^SKIP\s*:\s*", "", line)
            break
    if not reason:
        reason = lines[-1] if lines else "no reason given (ctest -R '^%s$' -V)" % re.escape(name)
    print("%s: %s" % (name.split("  # GetParam() = ")[0], reason))
PYTHON
}

# count_ctest NAME LOG [JUNIT]: adds the tests ctest ran to the tally, from its closing line
# "... tests passed, N tests failed out of M" and its list of tests that did not run, and shows
# "NAME: N passed, N skipped, N failed" with a line for each skipped test and its reason (from
# JUNIT, ctest's --output-junit file).
count_ctest() {
  local name=$1 log=$2 junit=${3:-} line total bad skipped reason
  local -a skips=()
  line=$(grep -aE 'tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then fail 1 "$name (no ctest summary in $log)"; return 1; fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  mapfile -t skips < <(sed -n '/^The following tests did not run:/,/^$/p' "$log" |
    sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p')
  skipped=${#skips[@]}
  echo "   $name: $((total - bad - skipped)) passed, $skipped skipped, $bad failed"
  pass $((total - bad - skipped))
  if [ "$skipped" -gt 0 ]; then
    while IFS= read -r reason; do
      echo "   skipped: $reason"
      skip "$name: $reason"
    done < <(skip_reasons "$junit" "${skips[@]}")
  fi
  [ "$bad" -eq 0 ] || { fail "$bad" "$name"; return 1; }
}
tally_end() {
  if [ "$tally_owner" = 1 ]; then
    local passed skipped failed
    passed=$(awk '{ if ($1 == "pass") n += $2 } END { print n + 0 }' "$VINDREL_TALLY")
    skipped=$(awk '{ if ($1 == "skip") n += $2 } END { print n + 0 }' "$VINDREL_TALLY")
    failed=$(awk '{ if ($1 == "fail") n += $2 } END { print n + 0 }' "$VINDREL_TALLY")
    if [ "$skipped" -gt 0 ]; then
      echo "Skipped:"
      awk '$1 == "skip" { $1 = ""; $2 = ""; sub(/^  /, ""); print "  " $0 }' "$VINDREL_TALLY"
    fi
    if [ "$failed" -gt 0 ]; then
      echo "Failed:"
      awk '$1 == "fail" { $1 = ""; $2 = ""; sub(/^  /, ""); print "  " $0 }' "$VINDREL_TALLY"
    fi
    echo "$passed passed, $skipped skipped, $failed failed"
    rm -rf "$vindrel_tmp"
    [ "$failed" -eq 0 ]
  else
    ! tail -n +$((tally_start + 1)) "$VINDREL_TALLY" | grep -q '^fail '
  fi
}
