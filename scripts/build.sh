#!/usr/bin/env bash
# Configures and builds the engine, tools, tests and benchmarks into build/.
#   build.sh             installs what is missing, configures and builds
#   build.sh configure   configures only;   build.sh compile   builds the configured tree only
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-all}"
if [ "$step" = all ]; then
  bash scripts/deps.sh
fi
if [ "$step" = all ] || [ "$step" = configure ]; then
  BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVOSTREL_DEBUG_INFO="${VOSTREL_DEBUG_INFO:-ON}" \
    -DVOSTREL_PCH="${VOSTREL_PCH:-OFF}" -DVOSTREL_UNITY="${VOSTREL_UNITY:-OFF}" >/dev/null
fi
if [ "$step" = all ] || [ "$step" = compile ]; then
  cmake --build build -j "$(nproc)"
fi
