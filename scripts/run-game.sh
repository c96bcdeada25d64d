#!/usr/bin/env bash
# Sets up, builds the release game and starts it. Arguments are passed to the game (for example --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quelmir
exec build/release/quelmir "$@"
