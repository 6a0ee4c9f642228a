#!/usr/bin/env python3
"""Lists the engine sources the fuzz targets link:  fuzz_sources.py OUT.txt

The fuzz build (clang, sanitizers) compiles only these (scripts/fuzz.sh writes the list
before each fuzz build). Run on a build without unity batches, it gives the list that
cmake/fuzz_engine_sources.txt keeps for the unity build's batching. The list is what a static link of the fuzz targets pulls out of
the engine library: starting from the targets' undefined symbols, every object of the
regular build (build/) that defines one, and so on.
"""
import concurrent.futures
import glob
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
OBJDIR = os.path.join(BUILD, "src", "CMakeFiles", "vostrel_engine.dir")
STRONG = set("TDBRu")  # defined here; weak (W, V) copies of inline code pull nothing


def nm(args):
    return subprocess.run(["nm", "-P"] + args, capture_output=True, text=True, check=True).stdout.splitlines()


def sources_of(obj):
    """The engine sources (paths from the project's root) compiled into one object."""
    rel = os.path.relpath(obj, OBJDIR)
    if not rel.startswith("Unity" + os.sep):
        return ["src/" + rel[:-2]]
    sources = []
    with open(obj[:-2]) as batch:  # unity_NAME_cxx.cxx beside its object
        for line in batch:
            if line.startswith("#include \""):
                path = os.path.relpath(line.split('"')[1], ROOT)
                if path.startswith("src" + os.sep) and os.path.exists(os.path.join(ROOT, path)):
                    sources.append(path)
    return sources


def main():
    # Objects of sources that were moved or deleted since stay in the build folder: skip them.
    # A unity batch's object stands for every source its batch file includes.
    objects = [o for o in glob.glob(os.path.join(OBJDIR, "**", "*.o"), recursive=True)
               if os.path.exists(os.path.join(ROOT, "src", os.path.relpath(o, OBJDIR)[:-2]))
               or os.path.relpath(o, OBJDIR).startswith("Unity" + os.sep)]
    if not objects:
        sys.exit("fuzz_sources: build the engine first (bash scripts/build.sh)")
    definer = {}
    weak_tables = {}  # vtables and type information of classes whose key function is elsewhere
    for o in objects:
        for line in nm(["--defined-only", o]):
            parts = line.split()
            if len(parts) >= 2 and parts[1] in STRONG:
                definer.setdefault(parts[0], o)
            elif len(parts) >= 2 and parts[0].startswith(("_ZTV", "_ZTI", "_ZTS")):
                weak_tables.setdefault(parts[0], o)
    for symbol, o in weak_tables.items():
        definer.setdefault(symbol, o)
    flags = ["-std=c++20", "-I" + os.path.join(ROOT, "src"), "-I" + os.path.join(BUILD, "src", "generated")]
    flags += shlex.split(subprocess.run(["pkg-config", "--cflags", "lua5.1"], capture_output=True,
                                        text=True).stdout)
    with tempfile.TemporaryDirectory() as tmp:
        def compile_target(src):
            obj = os.path.join(tmp, os.path.basename(src) + ".o")
            subprocess.run(["g++", "-c", src, "-o", obj] + flags, check=True)
            return obj

        sources = sorted(glob.glob(os.path.join(ROOT, "fuzz", "fuzz_*.cpp")))
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
            todo = list(pool.map(compile_target, sources))
        seen = set(todo)
        needed = set()
        while todo:
            for line in nm(["-u", todo.pop()]):
                o = definer.get(line.split()[0])
                if o and o not in seen:
                    seen.add(o)
                    needed.add(o)
                    todo.append(o)
    sources = sorted(set(source for o in needed for source in sources_of(o)))
    out_path = sys.argv[1]
    text = "\n".join(sources) + "\n"
    old = open(out_path).read() if os.path.exists(out_path) else None
    if text != old:  # an unchanged list keeps the fuzz build's configuration
        os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
        with open(out_path, "w") as out:
            out.write(text)
    every = set(source for o in objects for source in sources_of(o))
    print(f"fuzz_sources: {len(sources)} of {len(every)} engine sources")


if __name__ == "__main__":
    main()
