#!/usr/bin/env bash
# Sets up what building and running need, builds the window (build/src/gui/vindrel) and the
# batch command (build/src/batch/vindrel-batch), and starts the window. The tests and
# benchmarks are not configured here: their packages come with the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset app >/dev/null
cmake --build --preset app -j "$(nproc)" --target vindrel vindrel-batch
exec ./build/src/gui/vindrel
