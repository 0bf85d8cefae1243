# The tally of a check script, sourced by it: `check NAME COMMAND...` runs one check, `pass N`
# and `fail N NAME` add counts found elsewhere, and the script ends with its closing line
# "$passed passed, $failed failed".
passed=0
failed=0
pass() { passed=$((passed + $1)); }
fail() { failed=$((failed + $1)); echo "FAILED: $2"; }
check() {  # check NAME COMMAND...: one check
  local name=$1
  shift
  if "$@"; then pass 1; else fail 1 "$name"; fi
}
