#!/usr/bin/env bash
# Builds the game, its data and the programs it starts (no tests or benchmarks) into build-play/, the
# quickest way from nothing (scripts/quick_build.sh), and starts the game on the bundled demo content.
# The arguments go to the game. With nothing changed since the last run the game starts at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/quick_build.sh build-play -DVOSTREL_TESTS=OFF -DVOSTREL_BENCH=OFF -- vostrel_play
exec build-play/bin/vostrel "$@"
