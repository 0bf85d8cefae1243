# Shared by test-fuzz.sh and fuzz-campaign.sh: configures and builds the libFuzzer targets in
# their own build folder (clang, AddressSanitizer and UndefinedBehaviorSanitizer).
# Sets FUZZ_BUILD and FUZZ_TARGETS.

FUZZ_BUILD="${VINDREL_FUZZ_BUILD:-build-fuzz}"
FUZZ_TARGETS=(line_reader list_loader generator editor_lines)

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

fuzz_build() {
  local cxx="${VINDREL_FUZZ_CXX:-}"
  if [ -z "$cxx" ]; then
    for candidate in clang++-14 clang++; do
      if command -v "$candidate" >/dev/null; then cxx="$candidate"; break; fi
    done
  fi
  [ -n "$cxx" ] || { echo "fuzz: clang++ not found (bash scripts/setup.sh test installs it)" >&2; return 1; }
  cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVINDREL_BUILD_FUZZ=ON -DVINDREL_BUILD_GUI=OFF -DVINDREL_BUILD_TESTS=OFF \
    -DVINDREL_BUILD_BENCH=OFF -DVINDREL_WERROR=ON
  local targets=()
  for t in "${FUZZ_TARGETS[@]}"; do targets+=("${t}_fuzz"); done
  cmake --build "$FUZZ_BUILD" -j "${VINDREL_FUZZ_BUILD_JOBS:-4}" --target "${targets[@]}"
}

# The last status line of a libFuzzer log: executions, coverage (cov), features (ft), corpus.
fuzz_summary() {
  local log="$1"
  local done_line
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  echo "execs=${execs:-?} ${done_line#* }"
}
