#!/usr/bin/env bash
# Builds the game, its tools and its data (no tests or benchmarks) and starts the game on the
# bundled demo content.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build build -j "$(nproc)" --target vostrel vostrel_content
exec build/bin/vostrel "$@"
