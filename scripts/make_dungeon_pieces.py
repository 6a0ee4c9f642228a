#!/usr/bin/env python3
"""Writes the demo dungeon's piece set "cave" into content/mesh/map/ and its special floor
pieces sp00 to sp04 into content/mesh/obj/.

A cell is 5 x 5 world units around its piece's origin. Floor pieces (cave_05a to cave_05c)
are slabs 0.2 high in three shades of stone; every wall shape (cave_01a ... cave_14b, not 05)
is a block 6 high, variant a grey-blue and b a little darker, so the weighted picks show.
cave_water01a is one 15 x 15 sheet (three cells each way) a little below the floor, under the
whole floor. sp00 (slide floor) and sp01 to sp04 (moving floors north, south, west, east) are
slabs in colours of their own with a ridge on the side they move towards. cave_rmap.txt
weights the floor's first variant four times the others. Run this again after changing the
design; cave_env.txt is written by hand.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "mesh")


def box(x0, y0, z0, x1, y1, z1):
    """Six faces of a box, wound clockwise seen from outside (the default culling)."""
    v = [
        (x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0),  # top
        (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0),  # front (-z)
        (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1),  # back (+z)
        (x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0),  # left (-x)
        (x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1),  # right (+x)
        (x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1),  # bottom
    ]
    n = [(0, 1, 0)] * 4 + [(0, 0, -1)] * 4 + [(0, 0, 1)] * 4 + [(-1, 0, 0)] * 4 + [(1, 0, 0)] * 4 + [(0, -1, 0)] * 4
    return v, n


def model(name, parts):
    """parts: list of (box corners, r, g, b); one material per part."""
    verts, norms, faces, mats = [], [], [], []
    for m, (corners, r, g, b) in enumerate(parts):
        v, n = box(*corners)
        base = len(verts)
        verts += v
        norms += n
        for f in range(6):
            q = base + f * 4
            faces += [(q, q + 1, q + 2), (q, q + 2, q + 3)]
            mats += [m, m]
    f = lambda x: "%g" % x
    out = ["xof 0303txt 0032", "// A piece of the demo dungeon: written by scripts/make_dungeon_pieces.py.", "",
           "Frame %s {" % name, " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }",
           " Mesh %sMesh {" % name, "  %d;" % len(verts)]
    out += ["  %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if i == len(verts) - 1 else ",") for i, (x, y, z) in enumerate(verts)]
    out.append("  %d;" % len(faces))
    out += ["  3;%d,%d,%d;%s" % (a, b, c, ";" if i == len(faces) - 1 else ",") for i, (a, b, c) in enumerate(faces)]
    out += ["  MeshNormals {", "   %d;" % len(norms)]
    out += ["   %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if i == len(norms) - 1 else ",") for i, (x, y, z) in enumerate(norms)]
    out.append("   %d;" % len(faces))
    out += ["   3;%d,%d,%d;%s" % (a, b, c, ";" if i == len(faces) - 1 else ",") for i, (a, b, c) in enumerate(faces)]
    out += ["  }", "  MeshMaterialList {", "   %d;" % len(parts), "   %d;" % len(faces)]
    out += ["   %d%s" % (m, ";;" if i == len(mats) - 1 else ",") for i, m in enumerate(mats)]
    for _, r, g, b in parts:
        out.append("   Material { %g;%g;%g;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; }" % (r, g, b))
    out += ["  }", " }", "}", ""]
    return "\n".join(out)


def write(folder, name, text):
    path = os.path.join(ROOT, folder, name)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    slab = (-2.5, -0.2, -2.5, 2.5, 0.0, 2.5)
    for letter, shade in zip("abc", (0.55, 0.5, 0.6)):
        write("map", "cave_05%s.x" % letter, model("Floor", [(slab, shade, shade * 0.95, shade * 0.85)]))
    for piece in range(1, 15):
        if piece == 5:
            continue
        for letter, shade in zip("ab", (1.0, 0.85)):
            write("map", "cave_%02d%s.x" % (piece, letter),
                  model("Wall", [((-2.5, 0.0, -2.5, 2.5, 6.0, 2.5), 0.3 * shade, 0.32 * shade, 0.4 * shade)]))
    write("map", "cave_water01a.x", model("Water", [((-2.5, -1.2, -12.5, 12.5, -1.0, 2.5), 0.15, 0.3, 0.6)]))
    with open(os.path.join(ROOT, "map", "cave_rmap.txt"), "w", newline="\n") as f:
        f.write("5, 4, 1, 1\n14, 3, 1\n")
    # Slide floor, then moving floors towards north, south, west and east with a ridge on
    # that side (rows run towards -Z, so north is +Z in the world).
    ridges = [None, (-2.5, 0.0, 2.0, 2.5, 0.3, 2.5), (-2.5, 0.0, -2.5, 2.5, 0.3, -2.0),
              (-2.5, 0.0, -2.5, -2.0, 0.3, 2.5), (2.0, 0.0, -2.5, 2.5, 0.3, 2.5)]
    colours = [(0.7, 0.85, 0.95), (0.9, 0.75, 0.3), (0.9, 0.75, 0.3), (0.9, 0.75, 0.3), (0.9, 0.75, 0.3)]
    for i, (ridge, (r, g, b)) in enumerate(zip(ridges, colours)):
        parts = [(slab, r, g, b)] + ([(ridge, r * 0.6, g * 0.6, b * 0.6)] if ridge else [])
        write("obj", "sp%02d.x" % i, model("Special", parts))


if __name__ == "__main__":
    main()
