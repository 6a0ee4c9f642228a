#!/usr/bin/env python3
"""The "road" rows of the speed table: the demo's whole road played by the real program, as the
whole-road run test plays it (from the title through the opening, both battles, the trial cave,
the market street with its quick save and load, the staff roll and a second game), timed frame
by frame (`vostrel --frame-times`), and the program's first picture against the minimal SDL2 +
GL program.

The road is the test's own: the test program runs `WholeRoadRun.*` with VOSTREL_RUN_ARGUMENTS
naming the frame-times file (the game then draws on the rasteriser's tile threads, as a
player's does), so the road moves with the test and a run counts only when the test passed
(every scene reached, the road's log lines in order). The warm runs keep their caches in the
tests' own cache folder, and one road played there first, unmeasured, fills it: in a fresh clone
the folder is empty, and a road played on it builds what a player's first run builds.

Rows:
- the slowest frame's main-thread CPU time after the first picture: the worst frame of all the
  runs (a hitch that falls in one run of three counts); goal 50 ms; the note names its run, tick
  and scene, its wall time, the next slowest frames of any run, and beside them the slowest of
  each tick's median over the runs (for information);
- the same on a player's first-ever road (empty caches, see below): the worst frame of those
  runs, goal 250 ms, and the frames over 50 ms in the run that has most of them, goal at most 20;
- each scene's 95th percentile of its frames' wall times (a scene is the process on top when the
  frame ends, as the frame-times file names it), against a 60th of a second; a scene the road
  holds for fewer than 20 frames has no 95th percentile (of so few it is the slowest frame,
  which the first row holds to its own goal): the note gives its slowest frame, and the row
  judges the others;
- the cave's GL draws a frame while walking (the dungeon scene's frames, 95th percentile and
  most); goal 50;
- the peak resident memory and the scene whose frame raised it (the game's own peak as the
  frame-times file has it after each frame; the largest of the runs'); goal under 200 MB;
- the same peak on a player's first-ever run: roads played with empty caches (a fresh cache
  folder for each, so the driver compiles every shader and the game links every program anew,
  whose compiler's memory a warm run never touches); goal under 200 MB;
- the time from the program's start to its first picture (the first frame that draws anything;
  the opening started at once; on the warm caches of a player's later start: the tests' own,
  after the unmeasured road) against the minimal program's time to its one presented picture
  (one textured quad; each run of the game between two of the minimal program, the median of
  those pairs' ratios); goal 1.3 x; the note gives the pairs' range, and the same median
  against the minimal program presenting a cleared frame (no picture, no shader), run beside it.

The machine may be loaded: each side runs several times, by turns, and medians count.

Usage: road_bench.py BUILD_DIR [RUNS [FIRST_EVER_RUNS]]  (the build's bin/ holds vostrel,
vostrel_tests and vostrel_minimal_frame; 3 runs and 2 first-ever runs unless named). The frame
files are left in BUILD_DIR/road/ (warmup.txt the unmeasured road, framesN.txt warm,
firsteverN.txt first-ever).
       road_bench.py BUILD_DIR --first-picture [RUNS]  the first picture's row alone: the
unmeasured road, then RUNS runs of the game by turns with the minimal program (3 unless named),
as the whole table times them (a minute or so; scripts/bench.sh builds BUILD_DIR=build-bench)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SLOWEST_GOAL_MS = 50.0
# A first-ever road (empty caches): its worst frame, and its frames over the warm road's goal.
FIRST_EVER_SLOWEST_GOAL_MS = 250.0
FIRST_EVER_OVER_GOAL = 20
FRAME_GOAL_MS = 1000.0 / 60
# A scene's frames on the road, at least, for a 95th percentile of them (of fewer it is their
# slowest frame).
P95_LEAST_FRAMES = 20
CAVE_DRAWS_GOAL = 50
PEAK_GOAL_MB = 200.0
FIRST_PICTURE_GOAL = 1.3
ROAD_TEST = "WholeRoadRun.TheRoadHoldsFromTheTitleToTheStaffRollAndBackToTheTitle"
CAVE_SCENE = "Dungeon"
# The first picture is timed over this many frames of the opening (it draws from its third).
FIRST_PICTURE_FRAMES = 5
WIDTH = 44  # the table's first column


def percentile(values, p):
    """The nearest-rank percentile of the values."""
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, -(-len(ordered) * p // 100) - 1))]


def environment(home, cache):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1",
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"), XDG_CACHE_HOME=cache)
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


def read_frames(path):
    """The frame-times file's lines: (tick, wall ms, CPU ms, end, draws, scene, peak KB)."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            tick, wall, cpu, end, draws, scene, peak = (line.split() + ["-", "0"])[:7]
            rows.append((int(tick), float(wall), float(cpu), float(end), int(draws), scene, int(peak)))
    return rows


def first_drawn(rows):
    first = next((i for i, r in enumerate(rows) if r[4] > 0), None)
    if first is None:
        sys.exit("road_bench: the run drew nothing")
    return first


def run_first_picture(bin_dir, out, home, cache):
    """Seconds from the program's start to its first picture (the opening, started at once), with
    the caches in `cache`."""
    fresh_home(home)
    start = time.monotonic()
    done = subprocess.run([os.path.join(bin_dir, "vostrel"), "--frames", str(FIRST_PICTURE_FRAMES),
                           "--frame-times", out], env=environment(home, cache), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit(f"road_bench: the opening's run ended with status {done.returncode}")
    rows = read_frames(out)
    return rows[first_drawn(rows)][3] - start


def run_minimal(bin_dir, home, cache, *args):
    fresh_home(home)
    start = time.monotonic()
    done = subprocess.run([os.path.join(bin_dir, "vostrel_minimal_frame"), "--present-time", *args],
                          env=environment(home, cache), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"road_bench: the minimal program ended with status {done.returncode}")
    return float(done.stdout.split()[-1]) - start


def run_road(bin_dir, out, cache=None):
    """One whole road, played by its run test: the frame lines after the first picture. With a
    `cache` folder (emptied first) the test and the game keep their caches there instead of the
    tests' own, warm one."""
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ, VOSTREL_RUN_ARGUMENTS="--frame-times " + out)
    if cache:
        shutil.rmtree(cache, ignore_errors=True)
        os.makedirs(cache)
        env.update(VOSTREL_TEST_CACHE_HOME=cache, MESA_SHADER_CACHE_DIR=os.path.join(cache, "mesa"))
    done = subprocess.run([os.path.join(bin_dir, "vostrel_tests"), "--gtest_filter=" + ROAD_TEST],
                          env=env, capture_output=True)
    # The test's report quotes the game's log (CP932).
    report = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0 or "[  PASSED  ] 1 test" not in report:
        sys.exit(f"road_bench: the road's run test did not pass (status {done.returncode}):\n" + report[-3000:])
    rows = read_frames(out)
    return rows[first_drawn(rows) + 1:]


def peak_row(label, roads):
    """The peak resident memory row of some roads: the largest of their peaks, the scene of the
    frame that raised it, and each scene's highest."""
    peaks = []
    for r in roads:
        rows = [r[t] for t in sorted(r)]
        top = max(rows, key=lambda row: row[6])
        raised = next(row for row in rows if row[6] == top[6])
        peaks.append((top[6] * 1024, raised[5], raised[0]))
    peak_bytes, peak_scene, peak_tick = max(peaks)
    # Each scene's largest peak (the memory it raised the peak to), over the runs.
    by_scene = {}
    for r in roads:
        previous = 0
        for t in sorted(r):
            if r[t][6] > previous:
                by_scene[r[t][5]] = max(by_scene.get(r[t][5], 0), r[t][6])
                previous = r[t][6]
    peak_mb = peak_bytes / 1e6
    return (f"{label:<{WIDTH}}  {peak_mb:>6.0f} MB  {'< 200 MB':>9}  "
            f"{'yes' if peak_mb < PEAK_GOAL_MB else 'no':<3}  raised by {peak_scene} (tick {peak_tick}); runs: "
            + ", ".join(f"{p[0] / 1e6:.0f}" for p in peaks) + "; each scene's highest: "
            + ", ".join(f"{name} {kb * 1024 / 1e6:.0f}" for name, kb in sorted(by_scene.items(), key=lambda x: -x[1])))


def slowest_row(label, roads, goal_ms):
    """The worst frame's main-thread CPU over all the roads (each run's frames as they were,
    no median: a hitch in one run counts), and the next slowest frames of any run."""
    frames = sorted(((row[2], i, row) for i, r in enumerate(roads) for row in r.values()),
                    key=lambda f: f[0], reverse=True)
    cpu, run, row = frames[0]
    return (f"{label:<{WIDTH}}  {cpu:>6.0f} ms  {'<= ' + format(goal_ms, '.0f') + ' ms':>9}  "
            f"{'yes' if cpu <= goal_ms else 'no':<3}  run {run + 1} tick {row[0]} ({row[5]}, {row[1]:.0f} ms wall); "
            "then " + ", ".join(f"{f[2][0]} ({f[2][5]}, run {f[1] + 1}) {f[0]:.0f} ms" for f in frames[1:6]))


def first_picture_row(first_pictures, minimal, cleared):
    """The first picture's row: each run of the game between two of each minimal program, the
    median of those pairs' ratios and their range."""
    to_first = statistics.median(first_pictures)
    bare = statistics.median(minimal)

    def ratios_to(side):
        return [f / ((side[2 * i] + side[2 * i + 1]) / 2) for i, f in enumerate(first_pictures)]
    pairs = ratios_to(minimal)
    ratio = statistics.median(pairs)
    return (f"{'road: first picture / minimal program':<{WIDTH}}  {ratio:>7.2f} x  {'<= 1.30 x':>9}  "
            f"{'yes' if ratio <= FIRST_PICTURE_GOAL else 'no':<3}  by turns, {min(pairs):.2f}-{max(pairs):.2f} "
            f"({len(pairs)} runs); {to_first * 1e3:.0f} ms against {bare * 1e3:.0f} ms "
            f"(its one textured quad); {statistics.median(ratios_to(cleared)):.2f} x its cleared frame "
            f"({statistics.median(cleared) * 1e3:.0f} ms)")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    if argv[1] in ("-h", "--help"):
        print(__doc__)
        return
    build = os.path.abspath(argv[1])
    for program in ("vostrel", "vostrel_tests", "vostrel_minimal_frame"):
        if not os.path.isfile(os.path.join(build, "bin", program)):
            sys.exit(f"road_bench: {os.path.join(build, 'bin', program)} is missing (BUILD_DIR is the build folder)\n\n"
                     + __doc__)
    first_picture_only = len(argv) > 2 and argv[2] == "--first-picture"
    if first_picture_only:
        del argv[2]
    runs = int(argv[2]) if len(argv) > 2 else 3
    first_ever_runs = int(argv[3]) if len(argv) > 3 and not first_picture_only else 2
    bin_dir = os.path.join(build, "bin")
    folder = os.path.join(build, "road")
    os.makedirs(folder, exist_ok=True)
    home = tempfile.mkdtemp(prefix="vostrel_road_")
    roads, first_ever, first_pictures, minimal, cleared = [], [], [], [], []
    try:
        # The warm rows come from warm runs: a road played first, unmeasured, fills the tests'
        # own caches (in a fresh clone they are empty, and its opening would build the programs
        # and draw states that a player's first run builds, which the first-ever rows measure).
        run_road(bin_dir, os.path.join(folder, "warmup.txt"))
        # The first pictures are a player's later starts: both programs keep their caches in that
        # folder, where the road's processes drawing ahead have drawn every state of the journal
        # (a start on caches where they never finished, such as a run of a few frames leaves,
        # starts them again beside its own start-up).
        cache = os.path.join(build, "test-home", "cache")
        for i in range(runs):
            minimal.append(run_minimal(bin_dir, home, cache))
            cleared.append(run_minimal(bin_dir, home, cache, "--clear-only"))
            first_pictures.append(run_first_picture(bin_dir, os.path.join(folder, f"first{i}.txt"), home, cache))
            cleared.append(run_minimal(bin_dir, home, cache, "--clear-only"))
            minimal.append(run_minimal(bin_dir, home, cache))
        if first_picture_only:
            print(first_picture_row(first_pictures, minimal, cleared))
            return
        for i in range(runs):
            roads.append({r[0]: r for r in run_road(bin_dir, os.path.join(folder, f"frames{i}.txt"))})
        for i in range(first_ever_runs):
            first_ever.append({r[0]: r for r in run_road(bin_dir, os.path.join(folder, f"firstever{i}.txt"),
                                                         os.path.join(home, "cache"))})
    finally:
        shutil.rmtree(home, ignore_errors=True)
    # A run plays the same frames every time (its clock moves a 60th of a second a tick): each
    # tick's median over the runs filters out the moments another process took the machine.
    ticks = sorted(set.intersection(*(set(r) for r in roads)))
    wall = {t: statistics.median(r[t][1] for r in roads) for t in ticks}
    cpu = {t: statistics.median(r[t][2] for r in roads) for t in ticks}
    scene_of = {t: roads[0][t][5] for t in ticks}
    slowest = sorted(ticks, key=cpu.get, reverse=True)
    width = WIDTH
    print(f"{'road (' + str(runs) + ' warm runs, ' + str(first_ever_runs) + ' first-ever)':<{width}}  {'value':>9}  {'target':>9}  met  note")
    print(slowest_row("road: slowest frame, main-thread CPU", roads, SLOWEST_GOAL_MS)
          + "; tick medians' slowest: "
          + ", ".join(f"{t} ({scene_of[t]}) {cpu[t]:.0f} ms" for t in slowest[:3]))
    if first_ever:
        print(slowest_row("road: slowest frame, first-ever run", first_ever, FIRST_EVER_SLOWEST_GOAL_MS))
        counts = [sum(1 for row in r.values() if row[2] > SLOWEST_GOAL_MS) for r in first_ever]
        print(f"{'road: frames over 50 ms CPU, first-ever run':<{width}}  {max(counts):>9}  "
              f"{'<= ' + str(FIRST_EVER_OVER_GOAL):>9}  {'yes' if max(counts) <= FIRST_EVER_OVER_GOAL else 'no':<3}  "
              "the run with most; runs: " + ", ".join(str(c) for c in counts))
    # Each scene's frames, each tick's median over the runs.
    scenes = {}
    for t in ticks:
        scenes.setdefault(scene_of[t], []).append(t)
    p95 = {name: percentile([wall[t] for t in ts], 95) for name, ts in scenes.items()
           if len(ts) >= P95_LEAST_FRAMES}
    over = [name for name in p95 if p95[name] > FRAME_GOAL_MS]

    def scene_note(name, ts):
        if name in p95:
            return f"{name} {p95[name]:.0f} ms ({len(ts)} frames)"
        return f"{name} {len(ts)} frames, too few for a p95 (slowest {max(wall[t] for t in ts):.0f} ms)"
    print(f"{'road: scenes, frame p95 (wall)':<{width}}  {max(p95.values(), default=0):>6.0f} ms  {'<= 16.7 ms':>9}  "
          f"{'yes' if not over else 'no':<3}  {len(over)} of {len(p95)} above; "
          + ", ".join(scene_note(name, ts) for name, ts in scenes.items()))
    cave = [statistics.median(r[t][4] for r in roads) for t in scenes.get(CAVE_SCENE, [])]
    if cave:
        most = max(cave)
        print(f"{'road: cave, GL draws a frame while walking':<{width}}  {most:>9.0f}  {'<= 50':>9}  "
              f"{'yes' if most <= CAVE_DRAWS_GOAL else 'no':<3}  p95 {percentile(cave, 95):.0f}, "
              f"median {statistics.median(cave):.0f} ({len(cave)} frames)")
    else:
        print(f"{'road: cave, GL draws a frame while walking':<{width}}  {'n/a':>9}  {'<= 50':>9}  -    "
              f"no frame of the scene {CAVE_SCENE}")
    # The peak: the game's own peak resident memory after each frame; the scene of the frame
    # that raised it to its largest.
    print(peak_row("road: peak resident memory", roads))
    if first_ever:
        print(peak_row("road: peak resident memory, first-ever run", first_ever))
    print(first_picture_row(first_pictures, minimal, cleared))


if __name__ == "__main__":
    main(sys.argv)
