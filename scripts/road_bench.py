#!/usr/bin/env python3
"""The "road" rows of the speed table: the demo's road played by the real program from a fixed
input file, timed frame by frame (`vostrel --frame-times`), against the minimal SDL2 + GL program.

The road is the demo tests' own: the opening (its pages, the choice, the star), the two field
scenes, the first battle's start and its command screens (a guard by keyboard, one by mouse, the
pad's escape) and the scenario's page after it; on the opening's third page a quick save and
a quick load come in between (the rest of the road comes that much later). Its input
lines are read from tests/app/demo_opening.h, so the road moves with the tests' road.

Rows:
- the slowest frame's main-thread wall time after the first picture (each tick's median over
  the runs, the slowest of those); goal 50 ms;
- each scene's 95th percentile of those frame times (a scene is the process on top when the
  frame ends, as the frame-times file names it), against a 60th of a second;
- the road's peak resident memory (the largest of the runs' maxima); goal under 200 MB;
- the time from the program's start to its first picture (the first frame that draws anything)
  against the minimal program's time to its one presented frame (the median of each); goal
  1.5 x.

The machine may be loaded: each side runs several times, by turns, and medians count.

Usage: road_bench.py BUILD_DIR [RUNS]  (the build's bin/ holds vostrel and
vostrel_minimal_frame). The frame files and the input are left in BUILD_DIR/road/."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SLOWEST_GOAL_MS = 50.0
FRAME_GOAL_MS = 1000.0 / 60
PEAK_GOAL_MB = 200.0
FIRST_PICTURE_GOAL = 1.5
# Log lines that show the run took the whole road: the battle, its end, the save and the load.
ROAD_MARKS = [b"ExecuteSlotCommand: save 40400: 0\r\n", b"ExecuteSlotCommand: load 40200: 0\r\n",
              b"start: link\t1\r\n", b"battle: run\ttrue\r\n", b"battle: result\t0\r\n", b"start: page 4 read\r\n"]


def read_road():
    """The input lines and the frame count of the road, from the demo tests' header."""
    with open(os.path.join(ROOT, "tests", "app", "demo_opening.h"), encoding="utf-8") as f:
        text = f.read()
    constants = {}
    for name, expr in re.findall(r"inline constexpr int (\w+) = ([^;]+);", text):
        # Whole numbers and sums of the constants above.
        terms = [t.strip() for t in expr.split("+")]
        constants[name] = sum(int(t) if t.isdigit() else constants[t] for t in terms)

    def array(name):
        body = re.search(r"inline constexpr const char\* " + name + r"\[\] = \{(.*?)\};", text, re.S)
        if not body:
            sys.exit(f"road_bench: {name} is not in tests/app/demo_opening.h")
        return re.findall(r'"([^"]*)"', re.sub(r"//[^\n]*", "", body.group(1)))

    shift = constants["kFieldSceneFrames"]
    opening = array("kDemoOpening")
    battle = [moved(line, shift) for line in array("kGuardsThenEscape")]
    # On the opening's third page a quick save and a quick load (kQuickSaveLoad, its frames
    # counted from kQuickSaveLoadAt); the rest of the road comes kQuickSaveLoadFrames later.
    at, frames = constants["kQuickSaveLoadAt"], constants["kQuickSaveLoadFrames"]
    save_load = [moved(line, at) for line in array("kQuickSaveLoad")]
    before = [line for line in opening if frame_of(line) < at]
    after = [moved(line, frames) for line in opening + battle if frame_of(line) >= at]
    lines = before + save_load + after
    return lines, max(frame_of(line) for line in lines) + 30


def percentile(values, p):
    """The nearest-rank percentile of the values."""
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, -(-len(ordered) * p // 100) - 1))]


def frame_of(line):
    return int(line.split(" ", 1)[0])


def moved(line, by):
    frame, rest = line.split(" ", 1)
    return f"{int(frame) + by} {rest}"


def environment(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1",
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    return env


def fresh_home(home):
    shutil.rmtree(home, ignore_errors=True)
    for sub in ("config", "data", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    # Each page shown at once, and the demo opened at its opening (past the title), as the demo
    # tests' runs have it.
    settings = os.path.join(home, "config", "PellumorWorks", "Vostrel")
    os.makedirs(settings)
    with open(os.path.join(settings, "settings.cfg"), "w") as f:
        f.write('VOSTREL-SETTINGS 1\n\n[main]\n"TextSpeed"=dword:0000000c\n"DemoStartAtOpening"=dword:00000001\n')


def run_road(bin_dir, road_input, frames, out, home):
    """One road run: the frame lines and the seconds from start to the first picture."""
    fresh_home(home)
    start = time.monotonic()
    child = subprocess.Popen([os.path.join(bin_dir, "vostrel"), "--frames", str(frames), "--input", road_input,
                              "--frame-times", out], env=environment(home), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    # wait4 gives the run's own peak resident set (kilobytes on Linux).
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"road_bench: the road run ended with status {child.returncode}")
    with open(os.path.join(home, "data", "PellumorWorks", "Vostrel", "Vostrel.log"), "rb") as f:
        log = f.read()
    missing = [mark for mark in ROAD_MARKS if mark not in log]
    if missing:
        sys.exit(f"road_bench: the road run went another way (its log lacks {missing})")
    rows = []
    with open(out) as f:
        for line in f:
            if line.startswith("#"):
                continue
            tick, wall, cpu, end, draws, scene = (line.split() + ["-"])[:6]
            rows.append((int(tick), float(wall), float(cpu), float(end), int(draws), scene))
    first = next((i for i, r in enumerate(rows) if r[4] > 0), None)
    if first is None:
        sys.exit("road_bench: the road run drew nothing")
    return rows, first, rows[first][3] - start, usage.ru_maxrss * 1024


def run_minimal(bin_dir, home):
    fresh_home(home)
    start = time.monotonic()
    done = subprocess.run([os.path.join(bin_dir, "vostrel_minimal_frame"), "--present-time"],
                          env=environment(home), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"road_bench: the minimal program ended with status {done.returncode}")
    return float(done.stdout.split()[-1]) - start


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(argv[1])
    runs = int(argv[2]) if len(argv) > 2 else 5
    bin_dir = os.path.join(build, "bin")
    folder = os.path.join(build, "road")
    os.makedirs(folder, exist_ok=True)
    lines, frames = read_road()
    road_input = os.path.join(folder, "road_input.txt")
    with open(road_input, "w") as f:
        f.write("\n".join(lines) + "\n")
    home = tempfile.mkdtemp(prefix="vostrel_road_")
    runs_rows, first_pictures, minimal, peaks = [], [], [], []
    try:
        for i in range(runs):
            minimal.append(run_minimal(bin_dir, home))
            rows, first, to_first, peak = run_road(bin_dir, road_input, frames,
                                                   os.path.join(folder, f"frames{i}.txt"), home)
            peaks.append(peak)
            runs_rows.append({r[0]: r for r in rows[first + 1:]})
            first_pictures.append((to_first, rows[first][0], rows[first][1]))
            minimal.append(run_minimal(bin_dir, home))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    # A run plays the same frames every time (its clock moves a 60th of a second a tick): each
    # tick's median over the runs filters out the moments another process took the machine.
    ticks = set.intersection(*(set(r) for r in runs_rows))
    medians = {t: statistics.median(r[t][1] for r in runs_rows) for t in ticks}
    worst_tick = max(medians, key=medians.get)
    worst_ms = medians[worst_tick]
    worst_cpu = statistics.median(r[worst_tick][2] for r in runs_rows)
    next_ticks = sorted(medians, key=medians.get, reverse=True)[1:4]
    to_first = statistics.median(p[0] for p in first_pictures)
    bare = statistics.median(minimal)
    ratio = to_first / bare
    width = 44
    print(f"{'road (' + str(runs) + ' runs, medians)':<{width}}  {'value':>9}  {'target':>9}  met  note")
    print(f"{'road: slowest frame after the first picture':<{width}}  {worst_ms:>6.0f} ms  {'<= 50 ms':>9}  "
          f"{'yes' if worst_ms <= SLOWEST_GOAL_MS else 'no':<3}  tick {worst_tick} ({worst_cpu:.0f} ms CPU); then "
          + ", ".join(f"{t}: {medians[t]:.0f} ms" for t in next_ticks))
    # Each scene's frames (after the first picture), each tick's median over the runs.
    scenes = {}
    for t in sorted(ticks):
        scenes.setdefault(runs_rows[0][t][5], []).append(medians[t])
    p95 = {name: percentile(times, 95) for name, times in scenes.items()}
    over = [name for name in p95 if p95[name] > FRAME_GOAL_MS]
    print(f"{'road: scenes, frame p95':<{width}}  {max(p95.values()):>6.0f} ms  {'<= 16.7 ms':>9}  "
          f"{'yes' if not over else 'no':<3}  {len(over)} of {len(p95)} above; "
          + ", ".join(f"{name} {p95[name]:.0f} ms ({len(scenes[name])} frames)" for name in p95))
    peak_mb = max(peaks) / 1e6
    print(f"{'road: peak resident memory':<{width}}  {peak_mb:>6.0f} MB  {'< 200 MB':>9}  "
          f"{'yes' if peak_mb < PEAK_GOAL_MB else 'no':<3}  runs: "
          + ", ".join(f"{p / 1e6:.0f}" for p in peaks))
    print(f"{'road: first picture / minimal program':<{width}}  {ratio:>7.2f} x  {'<= 1.50 x':>9}  "
          f"{'yes' if ratio <= FIRST_PICTURE_GOAL else 'no':<3}  {to_first * 1e3:.0f} ms (tick "
          f"{first_pictures[0][1]}, {statistics.median(p[2] for p in first_pictures):.0f} ms) against "
          f"{bare * 1e3:.0f} ms")


if __name__ == "__main__":
    main(sys.argv)
