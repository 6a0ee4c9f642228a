#!/usr/bin/env bash
# Builds some targets into a build folder of their own the way that is quickest from nothing (a
# player's first start, the speed table's first run): optimised as the developer build is (-O2),
# without debug information, the sources compiled in unity batches and the standard headers
# precompiled. Ninja's progress lines show each step.
#   quick_build.sh DIR [CMAKE_OPTION ...] -- TARGET ...
# The folder is configured only when it is new or its options changed; after that Ninja itself
# configures it again when a CMakeLists.txt changes, so a build with nothing changed does nothing.
# (A developer's incremental builds go to build/, scripts/build.sh.)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: quick_build.sh DIR [CMAKE_OPTION ...] -- TARGET ...}
shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ $# -gt 1 ] || { echo "usage: quick_build.sh DIR [CMAKE_OPTION ...] -- TARGET ..." >&2; exit 2; }
shift
settings=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTREL_DEBUG_INFO=OFF -DVOSTREL_UNITY=ON -DVOSTREL_PCH=ON
          "${options[@]}")
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/quick_build.settings" 2>/dev/null)" != "${settings[*]}" ]; then
  echo "configuring $dir/ (its first build takes some minutes: Ninja's [done/all] counts the steps)"
  mkdir -p "$dir"
  rm -f "$dir/quick_build.settings"
  cmake -S . -B "$dir" "${settings[@]}" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; echo "quick_build: configuring $dir/ failed" >&2; exit 1; }
  printf '%s\n' "${settings[*]}" >"$dir/quick_build.settings"
fi
echo "building $* in $dir/"
cmake --build "$dir" -j "$(nproc)" --target "$@"
