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
ctest --preset test -j "$jobs"
