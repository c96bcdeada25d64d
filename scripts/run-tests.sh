#!/usr/bin/env bash
# Sets up, then builds and runs, with warnings as errors:
#   - the test suite with AddressSanitizer and UndefinedBehaviorSanitizer (g++): every test in its own process,
#     then the whole program once in one process in shuffled order, the locale checks and the game's start-up;
#   - the same suite optimised with clang++, with the optimised game, tools and benchmarks (built; the benchmarks
#     are not run);
#   - the audio stress tests and two scripted games on two threads under ThreadSanitizer (g++), which must
#     give no report;
#   - the fuzzing harnesses (clang++, libFuzzer, ASan and UBSan), each for a bounded run from its corpus;
#   - the whole road in a real window: the clang++ build's optimised game under Xvfb, driven by xdotool
#     (tests/window/window-road.sh).
# Every stage runs even when an earlier one failed; the last line sums up all of them. QUELMIR_JOBS sets the number
# of parallel build and test jobs (default: the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
jobs=${QUELMIR_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "run-tests.sh: QUELMIR_JOBS must be a whole number above 0, not '$jobs'" >&2
    exit 2
fi
started=$(date +%s)

passed=0
failed=0
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Builds one preset; a failed build counts as one failed test.
build() {
    local preset=$1
    echo "== build: $preset"
    if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; then
        return 0
    fi
    echo "== build of $preset FAILED"
    failed=$((failed + 1))
    status=1
    return 1
}

# Runs ctest on one build and adds its counts to the totals.
run_ctest() {
    local name=$1
    shift
    echo "== tests: $name"
    local result=0
    ctest "$@" 2>&1 | tee "$log" || result=$?
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -z "$summary" ]; then
        echo "== $name: ctest gave no summary"
        failed=$((failed + 1))
        status=1
        return
    fi
    local bad total
    bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/')
    total=$(echo "$summary" | sed -E 's/.* tests failed out of ([0-9]+)/\1/')
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    if [ "$result" -ne 0 ] || [ "$bad" -ne 0 ]; then status=1; fi
}

if build test; then run_ctest "g++, sanitizers" --preset test -j "$jobs"; fi
clang_built=0
if build test-clang; then
    clang_built=1
    run_ctest "clang++, optimised" --preset test-clang -j "$jobs"
fi
if build tsan; then run_ctest "audio stress and games on threads, ThreadSanitizer" --test-dir build/tsan -j "$jobs" --output-on-failure; fi
if [ -f fuzz/CMakeLists.txt ] && build fuzz; then run_ctest "fuzzing" --test-dir build/fuzz -j "$jobs" --output-on-failure; fi
# One check that counts as one test.
run_check() {
    local name=$1
    shift
    echo "== check: $name"
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "== $name FAILED"
        failed=$((failed + 1))
        status=1
    fi
}

# The optimised game of the clang++ build walks the road: a second optimised build of the whole game would only
# cost CI time.
if [ "$clang_built" -eq 1 ]; then
    run_check "window road" tests/window/window-road.sh build/test-clang/quelmir build/test-clang/window-road
fi

echo "== all stages done in $(($(date +%s) - started)) s"
# The summary goes last so that it is the run's closing line.
echo "$passed passed, $failed failed"
exit "$status"
