#!/usr/bin/env bash
# Builds everything, runs the speed benchmarks once (headless, software GL) and prints one
# table: each speed goal, the ratio measured in this run and its target. The benchmarks'
# own output goes to build/bench.json (the start-up pair's to build/bench_startup.json);
# BENCH_FILTER narrows the run (a Google Benchmark regular expression), BENCH_MIN_TIME sets
# the seconds per benchmark and BENCH_REPETITIONS how many times each runs (the table takes
# the median); BENCH_STARTUP_REPETITIONS is the same for the start-up pair, whose repetitions
# are two process runs each.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/build.sh >build/build.log 2>&1 || { cat build/build.log >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
FILTER="${BENCH_FILTER:-DeviceQuads|BareGlBatchedQuads|DrawPlanes|BareGlPlaneQuads|UpdatePlanes|DrawScreenSprites|BareGlScreenSpriteQuads|KanjiPage|BareGlKanjiPageQuads|BareFreeTypeKanji|StartupToFirstFrame|MinimalGlFirstFrame|SkinCrowd/workers:[04]/|Read(Small|Large)Entries|BareInflate(Small|Large)Entries}"
# The two start-up benchmarks time whole processes and run apart from the rest, their
# repetitions interleaved in a random order so that a change in the machine's load falls on
# both sides of the ratio. (The drawing benchmarks share one device per family and are not
# interleaved.)
STARTUP='StartupToFirstFrame|MinimalGlFirstFrame'
run() {  # filter, output file, extra options
  build/bin/vostrel_bench --benchmark_filter="$1" --benchmark_min_time="${BENCH_MIN_TIME:-0.3}" \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" "${@:3}" \
    --benchmark_out="$2" --benchmark_out_format=json >/dev/null 2>>build/bench.log ||
    { echo "bench: the benchmarks failed (see build/bench.log)" >&2; exit 1; }
}
: >build/bench.log
rest=$(python3 -c 'import re,sys; print("|".join(p for p in sys.argv[1].split("|") if not re.fullmatch(sys.argv[2], p)))' \
  "$FILTER" "$STARTUP")
outputs=()
if [[ -n "$rest" ]]; then run "$rest" build/bench.json; outputs+=(build/bench.json); fi
if [[ "$FILTER" != "$rest" ]]; then
  run "$STARTUP" build/bench_startup.json --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions="${BENCH_STARTUP_REPETITIONS:-15}"
  outputs+=(build/bench_startup.json)
fi
python3 scripts/bench_table.py "${outputs[@]}"
