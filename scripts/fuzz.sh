#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${FUZZ_SECONDS:-10}"
shopt -s nullglob
targets=(fuzz/fuzz_*.cpp)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets"
  exit 0
fi
# With a regular build at hand, only the engine sources the targets link are compiled.
sources=""
if [ -d build/src/CMakeFiles/vostrel_engine.dir ] && python3 scripts/fuzz_sources.py build-fuzz/engine_sources.txt; then
  sources="$PWD/build-fuzz/engine_sources.txt"
fi
configure() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOSTREL_FUZZ=ON -DVOSTREL_FUZZ_SOURCES_FILE="$1" -DVOSTREL_UNITY="${VOSTREL_UNITY:-OFF}" >/dev/null
}
configure "$sources"
if ! cmake --build build-fuzz -j "$(nproc)" --target vostrel_fuzz_all; then
  [ -n "$sources" ] || exit 1
  # The sanitizers can reach a little further than the regular build shows: build the
  # whole engine instead.
  echo "fuzz: the listed engine sources do not link; building the whole engine"
  configure ""
  cmake --build build-fuzz -j "$(nproc)" --target vostrel_fuzz_all
fi
# Each target runs for its full time; as many run side by side as there are cores.
run_target() {
  local src=$1 name corpus work
  name=$(basename "$src" .cpp)
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  if "build-fuzz/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 \
       -artifact_prefix="build-fuzz/$name-" \
       -print_final_stats=0 "$work" >"build-fuzz/$name.log" 2>&1; then
    echo ok >"build-fuzz/$name.status"
  else
    echo failed >"build-fuzz/$name.status"
  fi
  rm -rf "$work"
}
jobs_at_once=$(nproc)
for src in "${targets[@]}"; do
  rm -f "build-fuzz/$(basename "$src" .cpp).status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  run_target "$src" &
done
wait
passed=0; failed=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  if [ "$(cat "build-fuzz/$name.status" 2>/dev/null)" = ok ]; then
    echo "fuzz $name: ok"; passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"; tail -40 "build-fuzz/$name.log"; failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
