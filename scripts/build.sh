#!/usr/bin/env bash
# Configures and builds the engine, tools, tests and benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVOSTREL_DEBUG_INFO="${VOSTREL_DEBUG_INFO:-ON}" -DVOSTREL_PCH="${VOSTREL_PCH:-OFF}" \
  >/dev/null
cmake --build build -j "$(nproc)"
