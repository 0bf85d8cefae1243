#!/usr/bin/env bash
# Sets up what building and running need, builds the window and starts it. The tests and
# benchmarks are not configured here: their packages come with the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset app >/dev/null
cmake --build --preset app -j "$(nproc)" --target vindrel
exec ./build/src/gui/vindrel
