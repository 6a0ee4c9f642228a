#!/usr/bin/env python3
"""Writes the demo dungeon's piece set "cave" into content/mesh/map/ and its special floor
pieces sp00 to sp04 into content/mesh/obj/.

A cell is 5 x 5 world units around its piece's origin. Floor pieces (cave_05a to cave_05c)
are slabs 0.2 high in three shades of sandy stone, lighter at the cell's middle than at its
rim so that the cells read as flagstones; every wall shape (cave_01a ... cave_14b, not 05) is
a block 4 high of dark rock, its top darker than its sides, variant a a little lighter than
b, so that walls and the walkable floor never read as one colour. The colours are vertex
colours: the field renderer lights a subset with its vertex colours (a mesh without them is
given white ones, which the light would show as a pale grey whatever the material says).
cave_water01a is one 15 x 15 sheet (three cells each way) a little below the floor, under the
whole floor. sp00 (slide floor) and sp01 to sp04 (moving floors north, south, west, east) are
slabs in colours of their own with a ridge on the side they move towards. cave_rmap.txt
weights the floor's first variant four times the others. Run this again after changing the
design; cave_env.txt is written by hand.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "mesh")
# Low enough that a camera looking down at about 60 degrees sees the party in a corridor
# behind a wall.
WALL_HEIGHT = 4.0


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


def mesh(name, parts, indent=" "):
    """The lines of one Mesh of the parts: list of (box corners, r, g, b) with an optional
    fifth item, the top face's colour, and an optional sixth, the colour of the top's middle (a
    lighter centre)."""
    verts, norms, faces, mats, colours = [], [], [], [], []
    for m, part in enumerate(parts):
        corners, r, g, b = part[:4]
        top = part[4] if len(part) > 4 else (r, g, b)
        middle = part[5] if len(part) > 5 else None
        v, n = box(*corners)
        base = len(verts)
        verts += v
        norms += n
        colours += [top] * 4 + [(r, g, b)] * 20
        for f in range(6):
            q = base + f * 4
            faces += [(q, q + 1, q + 2), (q, q + 2, q + 3)]
            mats += [m, m]
        if middle:
            # The top again as four triangles round a centre point of the middle colour,
            # lifted a hair above the plain top so that it covers it.
            x0, y0, z0, x1, y1, z1 = corners
            c = len(verts)
            verts += [((x0 + x1) / 2, y1 + 0.01, (z0 + z1) / 2)] + [(x, y1 + 0.01, z) for x, _, z in v[:4]]
            norms += [(0, 1, 0)] * 5
            colours += [middle] + [top] * 4
            for k in range(4):
                faces.append((c, c + 1 + k, c + 1 + (k + 1) % 4))
                mats.append(m)
    f = lambda x: "%g" % x
    out = ["Mesh %sMesh {" % name, " %d;" % len(verts)]
    out += [" %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if i == len(verts) - 1 else ",") for i, (x, y, z) in enumerate(verts)]
    out.append(" %d;" % len(faces))
    out += [" 3;%d,%d,%d;%s" % (a, b, c, ";" if i == len(faces) - 1 else ",") for i, (a, b, c) in enumerate(faces)]
    out += [" MeshNormals {", "  %d;" % len(norms)]
    out += ["  %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if i == len(norms) - 1 else ",") for i, (x, y, z) in enumerate(norms)]
    out.append("  %d;" % len(faces))
    out += ["  3;%d,%d,%d;%s" % (a, b, c, ";" if i == len(faces) - 1 else ",") for i, (a, b, c) in enumerate(faces)]
    out += [" }", " MeshVertexColors {", "  %d;" % len(colours)]
    out += ["  %d;%s;%s;%s;1;;%s" % (i, f(r), f(g), f(b), ";" if i == len(colours) - 1 else ",")
            for i, (r, g, b) in enumerate(colours)]
    out += [" }", " MeshMaterialList {", "  %d;" % len(parts), "  %d;" % len(faces)]
    out += ["  %d%s" % (m, ";;" if i == len(mats) - 1 else ",") for i, m in enumerate(mats)]
    for part in parts:
        r, g, b = part[1:4]
        out.append("  Material { %g;%g;%g;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; }" % (r, g, b))
    out += [" }", "}"]
    return [indent + line for line in out]


def model(name, parts):
    """One frame of one mesh of the parts (see mesh)."""
    out = ["xof 0303txt 0032", "// A piece of the demo dungeon: written by scripts/make_dungeon_pieces.py.", "",
           "Frame %s {" % name, " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }"]
    out += mesh(name, parts) + ["}", ""]
    return "\n".join(out)


def write(folder, name, text):
    path = os.path.join(ROOT, folder, name)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    slab = (-2.5, -0.2, -2.5, 2.5, 0.0, 2.5)
    for letter, shade in zip("abc", (0.62, 0.57, 0.67)):
        rim = (shade * 0.8, shade * 0.72, shade * 0.6)
        write("map", "cave_05%s.x" % letter,
              model("Floor", [(slab,) + rim + (rim, (shade, shade * 0.92, shade * 0.78))]))
    for piece in range(1, 15):
        if piece == 5:
            continue
        for letter, shade in zip("ab", (1.0, 0.85)):
            side = (0.34 * shade, 0.3 * shade, 0.32 * shade)
            top = (0.16 * shade, 0.14 * shade, 0.17 * shade)
            write("map", "cave_%02d%s.x" % (piece, letter),
                  model("Wall", [((-2.5, 0.0, -2.5, 2.5, WALL_HEIGHT, 2.5),) + side + (top,)]))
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
