#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration tests through ctest,
# then each fuzz target briefly on its seed corpus. At its end (also when a step fails) it
# prints the minutes each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

timings=""
step_started=0
step_name=""
start_step() {
  step_name=$1
  step_started=$(date +%s)
}
end_step() {
  timings+=$(awk -v name="$step_name" -v s="$(( $(date +%s) - step_started ))" \
               'BEGIN { printf "%-10s %6.1f min", name, s / 60 }')$'\n'
  step_name=""
}
report_steps() {
  local status=$?
  [ -n "$step_name" ] && end_step
  echo "--- minutes by step"
  printf '%s' "$timings"
  return $status
}
trap report_steps EXIT

start_step deps;      bash scripts/deps.sh;             end_step
start_step configure; bash scripts/build.sh configure;  end_step
start_step build;     bash scripts/build.sh compile;    end_step

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1

start_step ctest
ctest --test-dir build --output-on-failure -j "$(nproc)"
end_step

if [ "${VOSTREL_SKIP_FUZZ:-0}" != "1" ]; then
  start_step fuzz; bash scripts/fuzz.sh; end_step
fi
