#!/usr/bin/env python3
"""Prints the speed goals as one table from Google Benchmark JSON files: the measured ratio
of each goal, its target and whether it is met. Times are wall-clock (real) times.

With repetitions, each benchmark's fastest repetition stands for it when a goal is judged: what
else runs on the machine, and a change of its clock, only ever add time, and a shared host may
run at one of two speeds for seconds at a time, so the two sides of a ratio can have their
medians from different speeds (a reader then seems faster than the bare inflate it calls).
The fastest repetition of each side is the time least touched by either. The ratio of the
medians is printed beside it for reference."""
import glob
import json
import statistics
import sys

# Quads (or planes) one iteration of each per-item benchmark handles, as its comments say.
# Glyphs and sprites are set against a bare GL loop drawing their very quads instead.
ITEMS = {
    "BM_BareGlBatchedQuads": 2000,
    "BM_DeviceQuads": 2000,
    "BM_DrawPlanes": 2000,
    "BM_BareGlPlaneQuads": 2000,
    "BM_UpdatePlanes/1000": 1000,
    "BM_UpdatePlanes/4000": 4000,
}


def main(paths):
    entries = []
    for path in paths:
        with open(path) as f:
            entries += json.load(f)["benchmarks"]
    # Each benchmark's repetitions, in seconds; a benchmark with an error has none.
    times = {}
    for b in entries:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            times[name] = None
        elif name not in times or times[name] is not None:
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            times.setdefault(name, []).append(b["real_time"] * scale)
    fastest = goals(Measured(times, min))
    median = goals(Measured(times, statistics.median))
    width = max(len(r[0]) for r in fastest)
    print(f"{'goal':<{width}}  {'ratio':>7}  {'target':>8}  met  {'median':>7}")
    for (goal, value, sense, target), (_, middle, _, _) in zip(fastest, median):
        shown = "n/a" if value is None else f"{value:.2f}"
        middle = "n/a" if middle is None else f"{middle:.2f}"
        met = "-" if value is None else ("yes" if (value <= target if sense == "<=" else value >= target) else "no")
        print(f"{goal:<{width}}  {shown:>7}  {sense + ' ' + str(target):>8}  {met:<3}  {middle:>7}")


class Measured:
    """Each benchmark's time as one statistic of its repetitions makes it."""

    def __init__(self, times, statistic):
        self.times = times
        self.statistic = statistic

    def seconds(self, name):
        t = self.times.get(name)
        return self.statistic(t) if t else None

    def per_item(self, name):
        t = self.seconds(name)
        return None if t is None else t / ITEMS[name]


def add(a, b):
    return None if a is None or b is None else a + b


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def goals(m):
    seconds, per_item = m.seconds, m.per_item
    bare_quad = per_item("BM_BareGlBatchedQuads")
    return [
        ("2D submission: device quads / batched GL, per quad", ratio(per_item("BM_DeviceQuads"), bare_quad), "<=", 1.3),
        ("2D submission: planes / batched GL, per quad", ratio(per_item("BM_DrawPlanes"), per_item("BM_BareGlPlaneQuads")),
         "<=", 1.3),
        ("2D submission: glyphs (warm page) / batched GL, same quads", ratio(seconds("BM_KanjiPageWarm"), seconds("BM_BareGlKanjiPageQuads")), "<=", 1.3),
        ("2D submission: screen sprites / batched GL, same quads", ratio(seconds("BM_DrawScreenSprites"), seconds("BM_BareGlScreenSpriteQuads")), "<=", 1.3),
        ("400 cold kanji / bare FreeType", ratio(seconds("BM_KanjiPageCold"), seconds("BM_BareFreeTypeKanji")), "<=", 1.2),
        ("  the same, drawing in both: / (bare FreeType + bare GL page)",
         ratio(seconds("BM_KanjiPageCold"), add(seconds("BM_BareFreeTypeKanji"), seconds("BM_BareGlKanjiPageQuads"))), "<=", 1.2),
        ("start-up to first frame / minimal SDL2 + GL", ratio(seconds("BM_StartupToFirstFrame/iterations:2/real_time"),
                                                          seconds("BM_MinimalGlFirstFrame/iterations:2/real_time")), "<=", 1.3),
        ("skinning 16 models: inline / 4 workers", ratio(seconds("SkinCrowd/workers:0/real_time"),
                                                      seconds("SkinCrowd/workers:4/real_time")), ">=", 3.2),
        ("plane update per plane, 4,000 / 1,000 planes (quadratic: 4)", ratio(per_item("BM_UpdatePlanes/4000"), per_item("BM_UpdatePlanes/1000")), "<=", 1.3),
        ("archive 2 KiB entries from disk / bare inflate", ratio(seconds("BM_BareInflateSmallEntries"), seconds("BM_ReadSmallEntries")), ">=", 0.9),
        ("archive 8 MiB entries from disk / bare inflate", ratio(seconds("BM_BareInflateLargeEntries"), seconds("BM_ReadLargeEntries")), ">=", 0.9),
    ]


if __name__ == "__main__":
    main(sys.argv[1:] or sorted(glob.glob("build/bench_*.json")))
