#!/usr/bin/env python3
"""Prints the speed goals as one table from Google Benchmark JSON files: the measured ratio
of each goal, its target and whether it is met. Times are wall-clock (real) times.

A ratio timed side by side (one benchmark running passes of both works by turns, see
bench/side_by_side.h) comes from pairs of passes made moments apart: each repetition reports
the median of its pairs' ratios of wall time ("ratio") and of the CPU time of all the process's
threads ("cpu_ratio"), and the row shows the median of the repetitions' values; the note gives
their range. The few other ratios (start-up, whole processes; the dungeon floor) set two
benchmarks against each other (their repetitions interleaved): each benchmark's fastest
repetition stands for it, and the note gives the ratio of the medians. A row without a target
is shown for information."""
import glob
import json
import statistics
import sys

def main(paths):
    entries = []
    for path in paths:
        with open(path) as f:
            entries += json.load(f)["benchmarks"]
    # Each benchmark's repetitions: seconds, and the side-by-side ratios; one with an error has none.
    times, ratios, counters, failed = {}, {}, {}, set()
    for b in entries:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            failed.add(name)
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        times.setdefault(name, []).append(b["real_time"] * scale)
        for key in RATIOS:
            if key in b:
                ratios.setdefault((name, key), []).append(b[key])
        for key in COUNTERS:
            if key in b:
                counters.setdefault((name, key), []).append(b[key])
    for name in failed:
        times.pop(name, None)
        for key in RATIOS:
            ratios.pop((name, key), None)
        for key in COUNTERS:
            counters.pop((name, key), None)

    fastest = goals(Measured(times, ratios, min, counters))
    median = goals(Measured(times, ratios, statistics.median, counters))
    width = max(len(r[0]) for r in fastest)
    print(f"{'goal':<{width}}  {'ratio':>7}  {'target':>8}  met  note")
    for (goal, value, sense, target, paired), (_, middle, _, _, _) in zip(fastest, median):
        shown = "n/a" if value is None else f"{value:.2f}"
        if paired is not None:
            # Side by side: the median of the repetitions' ratios, whichever statistic is asked.
            shown = "n/a" if middle is None else f"{middle:.2f}"
            value = middle
            note = "" if not paired else f"side by side, {min(paired):.2f}-{max(paired):.2f}"
        else:
            note = "" if middle is None else f"medians: {middle:.2f}"
        if target is None:
            met, goal_target = "", "-"
        else:
            met = "-" if value is None else ("yes" if (value <= target if sense == "<=" else value >= target) else "no")
            goal_target = sense + " " + str(target)
        print(f"{goal:<{width}}  {shown:>7}  {goal_target:>8}  {met:<3}  {note}")


class Measured:
    """Each benchmark's time as one statistic of its repetitions makes it, and the ratios of
    benchmarks timed side by side."""

    def __init__(self, times, ratios, statistic, counters=None):
        self.times = times
        self.ratios = ratios
        self.statistic = statistic
        self.counters = counters or {}

    def counter(self, name, key):
        c = self.counters.get((name, key))
        return self.statistic(c) if c else None

    def seconds(self, name):
        t = self.times.get(name)
        return self.statistic(t) if t else None

    def draw_calls(self, name):
        """The GL draw calls of one frame (the same in every repetition of a fixed scene)."""
        c = self.counters.get((name, "draw_calls"))
        return statistics.median(c) if c else None

    def side_by_side(self, name, inverted=False, key="ratio", scale=1.0):
        """The ratio of a side-by-side benchmark (yardstick over measured when inverted,
        times scale) and the repetitions' ratios, for a row's fifth field: each repetition
        gives the median of its pairs' ratios, the row the median of those."""
        r = [scale / x if inverted else scale * x for x in self.ratios.get((name, key), []) if x > 0]
        return (statistics.median(r) if r else None), r


# The start-up rounds (bench/startup_bench.cpp): each iteration one run of the engine, one of the
# least program showing a picture and one of that program presenting a cleared frame, by turns.
STARTUP_WARM = "BM_StartupSideBySide/first_ever:0/iterations:20/manual_time"
STARTUP_FIRST_EVER = "BM_StartupSideBySide/first_ever:1/iterations:20/manual_time"

# The side-by-side ratios a benchmark may report ("exit_ratio": the start-up rounds' whole
# processes; "clear_ratio": the engine against the program presenting a cleared frame).
RATIOS = ("ratio", "cpu_ratio", "exit_ratio", "clear_ratio")

# Counters a benchmark reports beside its time that rows may show.
COUNTERS = ("peak_pieces", "update_ms", "draws_per_frame", "draw_calls", "yardstick_s")

# The spell emitters, each run from its start to its last piece (bench/spell_effects_bench.cpp).
SPELL_EFFECTS = [
    ("smoke 13763", "BM_SpellSmoke13763"),
    ("dense smoke column", "BM_SpellSmokeColumn"),
    ("explosion ring", "BM_SpellExplosionRing"),
    ("concentration", "BM_SpellConcentrate"),
    ("magic square 12000, 3 s", "BM_SpellMagicSquare12000"),
]


def spell_rows(m):
    rows = []
    for label, name in SPELL_EFFECTS:
        rows.append((f"spell {label}: update pass, ms per frame", m.counter(name, "update_ms"), "", None, None))
        rows.append(("  peak live pieces", m.counter(name, "peak_pieces"), "", None, None))
        rows.append(("  vertex batches per frame", m.counter(name, "draws_per_frame"), "", None, None))
    return rows


def add(a, b):
    return None if a is None or b is None else a + b


def paired(goal, measured, sense, target):
    """A row timed side by side: measured is side_by_side's (ratio, repetitions' ratios)."""
    return (goal, measured[0], sense, target, measured[1])


def scaled(a, factor):
    return None if a is None else a * factor


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def goals(m):
    seconds = m.seconds
    small, small_runs = m.side_by_side("BM_ReadSmallEntriesSideBySide/iterations:60/manual_time", inverted=True)
    large, large_runs = m.side_by_side("BM_ReadLargeEntriesSideBySide/iterations:20/manual_time", inverted=True)
    return [
        paired("2D submission: device quads / batched GL, per quad", m.side_by_side("BM_DeviceQuadsSideBySide/iterations:100/manual_time"), "<=", 1.3),
        paired("2D submission: planes / batched GL, per quad", m.side_by_side("BM_DrawPlanesSideBySide/iterations:100/manual_time"), "<=", 1.3),
        paired("2D submission: glyphs (warm page) / batched GL, one quad a glyph",
           m.side_by_side("BM_KanjiPageWarmSideBySide/iterations:150/manual_time"), "<=", 1.3),
        paired("2D submission: screen sprites / batched GL, same quads",
           m.side_by_side("BM_DrawScreenSpritesSideBySide/iterations:100/manual_time"), "<=", 1.3),
        paired("400 cold kanji drawn / (bare FreeType + the same bare GL page), wall time",
           m.side_by_side("BM_KanjiPageColdSideBySide/draws:1/iterations:40/manual_time"), "<=", 1.2),
        paired("  the same, CPU time of all threads",
           m.side_by_side("BM_KanjiPageColdSideBySide/draws:1/iterations:40/manual_time", key="cpu_ratio"), "<=", 1.5),
        paired("  rendered only, not drawn / bare FreeType, wall time",
           m.side_by_side("BM_KanjiPageColdSideBySide/draws:0/iterations:40/manual_time"), "", None),
        paired("  rendered only, CPU time of all threads",
           m.side_by_side("BM_KanjiPageColdSideBySide/draws:0/iterations:40/manual_time", key="cpu_ratio"), "", None),
        paired("start-up to the first picture / minimal SDL2 + GL picture (one textured quad), by turns",
               m.side_by_side(STARTUP_WARM), "<=", 1.3),
        paired("  against the same program presenting a cleared frame", m.side_by_side(STARTUP_WARM, key="clear_ratio"),
               "", None),
        paired("  to the process's end, shut-down included", m.side_by_side(STARTUP_WARM, key="exit_ratio"), "", None),
        paired("  first-ever run (empty caches) / the minimal program's first-ever run",
               m.side_by_side(STARTUP_FIRST_EVER), "<=", 1.3),
        paired("  first-ever, against the cleared frame", m.side_by_side(STARTUP_FIRST_EVER, key="clear_ratio"), "",
               None),
        paired("  first-ever, to the process's end", m.side_by_side(STARTUP_FIRST_EVER, key="exit_ratio"), "", None),
        paired("skinning 16 models of 360x360: inline / 4 workers",
           m.side_by_side("SkinCrowdSideBySide/grid:360/models:16/iterations:40/manual_time", inverted=True), ">=", 3.2),
        ("  that batch inline, ms (at least 5)", scaled(m.counter("SkinCrowdSideBySide/grid:360/models:16/iterations:40/manual_time",
                                                                  "yardstick_s"), 1e3), ">=", 5, None),
        paired("skinning 16 models of 64x64: inline / 4 workers",
           m.side_by_side("SkinCrowdSideBySide/grid:64/models:16/iterations:40/manual_time", inverted=True), ">=", 1.0),
        paired("skinning 1 model of 16x16 (too small to wake workers): inline / pool",
           m.side_by_side("SkinCrowdSideBySide/grid:16/models:1/iterations:1000/manual_time", inverted=True), ">=", 0.95),
        paired("plane update per plane, 4,000 / 1,000 planes (quadratic: 4)",
           m.side_by_side("BM_UpdatePlanesSideBySide/iterations:60/manual_time", scale=0.25), "<=", 1.3),
        ("archive 2 KiB entries from disk / bare inflate", small, ">=", 0.9, small_runs),
        ("archive 8 MiB entries from disk / bare inflate", large, ">=", 0.9, large_runs),
        ("dungeon floor frame, same view, 64x64 / 16x16 cells", ratio(seconds("BM_DungeonFloorFrame/64"), seconds("BM_DungeonFloorFrame/16")),
         "<=", 1.2, None),
        ("  GL draw calls of that frame, 64x64 / 16x16 (16x the pieces)",
         ratio(m.draw_calls("BM_DungeonFloorFrame/64"), m.draw_calls("BM_DungeonFloorFrame/16")), "<=", 1.1, None),
        ("battle command screen (verb menu open): GL draws per frame",
         m.counter("BM_BattleCommandScreenDraws/iterations:1/real_time", "draws_per_frame"), "<=", 10, None),
        ("dungeon floor build, 64x64 cells, cold / warm (each model file loads once)",
         ratio(seconds("BM_DungeonFloorBuild/warm:0"), seconds("BM_DungeonFloorBuild/warm:1")), "", None, None),
    ] + spell_rows(m)


class Names:
    """Stands in for Measured to note every benchmark name the goals read."""

    def __init__(self):
        self.names = []

    def seconds(self, name):
        self.names.append(name)

    def draw_calls(self, name):
        self.names.append(name)

    def side_by_side(self, name, inverted=False, key="ratio", scale=1.0):
        self.names.append(name)
        return None, []

    def counter(self, name, key):
        self.names.append(name)


def check_names(listing):
    """Exit status 1, naming them, when a goal reads a benchmark that the listing (the
    benchmark program's --benchmark_list_tests output) lacks: its row would show n/a."""
    with open(listing) as f:
        listed = {line.strip() for line in f if line.strip()}
    names = Names()
    goals(names)
    missing = [n for n in names.names if n not in listed]
    for n in missing:
        print(f"bench_table: no benchmark named {n}", file=sys.stderr)
    return 1 if missing or not names.names else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check-names":
        sys.exit(check_names(sys.argv[2]))
    main(sys.argv[1:] or sorted(glob.glob("build/bench_*.json")))
