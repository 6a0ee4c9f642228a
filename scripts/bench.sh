#!/usr/bin/env bash
# Builds everything, runs the speed benchmarks once (headless, software GL) and prints one
# table: each speed goal, the ratio measured in this run and its target. The benchmarks'
# own output goes to build/bench.json; BENCH_FILTER narrows the run (a Google Benchmark
# regular expression), BENCH_MIN_TIME sets the seconds per benchmark and BENCH_REPETITIONS how
# many times each runs (the table takes the median).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/build.sh >build/build.log 2>&1 || { cat build/build.log >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
FILTER="${BENCH_FILTER:-DeviceQuads|BareGlBatchedQuads|DrawPlanes|UpdatePlanes|DrawScreenSprites|BareGlScreenSpriteQuads|KanjiPage|BareGlKanjiPageQuads|BareFreeTypeKanji|StartupToFirstFrame|MinimalGlFirstFrame|SkinCrowd/workers:[04]/|Read(Small|Large)Entries|BareInflate(Small|Large)Entries}"
build/bin/vostrel_bench --benchmark_filter="$FILTER" --benchmark_min_time="${BENCH_MIN_TIME:-0.3}" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
  --benchmark_out=build/bench.json --benchmark_out_format=json >/dev/null 2>build/bench.log ||
  { echo "bench: the benchmarks failed (see build/bench.log)" >&2; exit 1; }
python3 scripts/bench_table.py build/bench.json
