#!/usr/bin/env bash
# Sets up, builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer and the release game, tools
# and benchmarks, then runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
# The summary goes last so that it is the run's closing line.
log=$(mktemp)
status=0
ctest --preset test -j "$jobs" 2>&1 | tee "$log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
rm -f "$log"
echo "$summary"
exit "$status"
