#!/usr/bin/env bash
# Builds what it runs, runs the speed benchmarks once (headless, software GL) and prints one
# table: each speed goal, the ratio measured in this run and its target. The benchmarks'
# own output goes to build/bench_family*.json (the start-up pair's to build/bench_startup.json);
# BENCH_FILTER narrows the run (a Google Benchmark regular expression), BENCH_MIN_TIME sets
# the seconds per benchmark for those without a fixed count (every side-by-side pair runs a
# fixed count of pairs: a loaded machine slows each pair but adds none) and
# BENCH_REPETITIONS how many times each runs (see
# scripts/bench_table.py for how the table makes a goal's ratio of the repetitions);
# BENCH_STARTUP_REPETITIONS is the same for the start-up pairs (each repetition a fixed count
# of pairs, the engine and the minimal program by turns; the ratio is the median of the
# pairs'); the first-ever pairs run both programs with empty caches. Then the road
# rows (scripts/road_bench.py): the demo's whole road as its run test plays it, its slowest
# frame, each scene's frame p95, the cave's draws a frame, its peak memory and the scene that
# raised it, and its first picture against the minimal program, from BENCH_ROAD_RUNS runs of
# each (default 3; medians count) after one road played unmeasured to warm the caches; and the
# peak memory of a player's first-ever road (empty caches) from BENCH_ROAD_FIRST_RUNS runs
# (default 2).
# BENCH_CORES=N runs every program of the table (benchmarks and roads) on the first N cores only
# (taskset), as on a small machine: BENCH_CORES=2 for a 2-core machine's table.
# The programs come from a build of their own in build-bench/ (scripts/quick_build.sh: optimised,
# no debug information): the benchmarks, the game with its archives and the programs it starts,
# the journal of draw states a player's first run draws ahead from, the minimal program, and the
# test program of the whole-road run test alone.
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_BUILD=build-bench
PIN=()
if [[ -n "${BENCH_CORES:-}" ]]; then
  [[ "$BENCH_CORES" =~ ^[1-9][0-9]*$ && "$BENCH_CORES" -le "$(nproc)" ]] ||
    { echo "bench: BENCH_CORES must be a count of cores from 1 to $(nproc)" >&2; exit 2; }
  PIN=(taskset -c "0-$((BENCH_CORES - 1))")
fi
bash scripts/deps.sh
bash scripts/quick_build.sh "$BENCH_BUILD" -DVOSTREL_TESTS_ONLY=app/whole_road_run_test.cpp -- \
  vostrel_bench vostrel_play vostrel_draw_state_seed vostrel_minimal_frame vostrel_tests
mkdir -p build
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# Each goal's benchmarks run in a process of their own, their repetitions interleaved in a
# random order, so that a change in the machine's load or clock falls on both sides of the
# ratio. (The drawing benchmarks of one family share the device and pictures its first
# benchmark makes; a process per group keeps one family's device from another's.)
FAMILIES=(
  'BM_DeviceQuadsSideBySide'
  'BM_DrawPlanesSideBySide'
  'BM_UpdatePlanesSideBySide'
  'BM_DrawScreenSpritesSideBySide'
  'BM_KanjiPage(Cold|Warm)SideBySide'
  'SkinCrowdSideBySide'
  'Read(Small|Large)EntriesSideBySide'
  'BM_Spell'
  'BM_DungeonFloorFrame/'
)
STARTUP='BM_StartupSideBySide'
if [[ -n "${BENCH_FILTER:-}" ]]; then FAMILIES=("$BENCH_FILTER"); fi
run() {  # filter, output file, extra options
  "${PIN[@]}" "$BENCH_BUILD/bin/vostrel_bench" --benchmark_filter="$1" --benchmark_min_time="${BENCH_MIN_TIME:-0.3}" \
    --benchmark_repetitions="${BENCH_REPETITIONS:-9}" --benchmark_enable_random_interleaving=true "${@:3}" \
    --benchmark_out="$2" --benchmark_out_format=json >/dev/null 2>>build/bench.log ||
    { echo "bench: the benchmarks failed (see build/bench.log)" >&2; exit 1; }
}
: >build/bench.log
rm -f build/bench_family*.json
outputs=()
for i in "${!FAMILIES[@]}"; do
  run "${FAMILIES[$i]}" "build/bench_family$i.json"
  outputs+=("build/bench_family$i.json")
done
# The start-up pairs time whole processes, a fixed count of pairs by turns in each repetition.
if [[ -z "${BENCH_FILTER:-}" ]]; then
  run "$STARTUP" build/bench_startup.json --benchmark_repetitions="${BENCH_STARTUP_REPETITIONS:-1}"
  outputs+=(build/bench_startup.json)
  # The battle's command screen: a count of draws from one run of the program along the road.
  run 'BM_BattleCommandScreenDraws' build/bench_battle_screen.json --benchmark_repetitions=1
  outputs+=(build/bench_battle_screen.json)
fi
python3 scripts/bench_table.py "${outputs[@]}"
if [[ -z "${BENCH_FILTER:-}" ]]; then
  echo
  "${PIN[@]}" python3 scripts/road_bench.py "$BENCH_BUILD" "${BENCH_ROAD_RUNS:-3}" "${BENCH_ROAD_FIRST_RUNS:-2}"
fi
