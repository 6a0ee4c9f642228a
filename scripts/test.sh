#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration tests through ctest,
# then each fuzz target briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1

ctest --test-dir build --output-on-failure -j "$(nproc)"

if [ "${VOSTREL_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
