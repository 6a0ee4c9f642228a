#!/usr/bin/env python3
"""Writes the tower's field, the field map "tower01" of the opening's two field scenes, into
content/mesh/map/: the model tower01.x and its pictures.

tower01.x is a square of grass 70 x 70 world units around the origin at height 0, cut into
14 x 14 squares (the field scene lays mirrored copies of its map 70 units to either side, so
the meadow runs on without gaps), with a pond (10 x 8, a hair above the grass) behind the scenes' path on the
left and two standing stones 2 x 9 x 2: one behind on the right, whose shadow falls on the
grass, and one in front on the left, between the camera and the apprentice when the camera
swings round. Materials: "Grass" (tower01_grass.png repeated every 8 units, with the normal
map tower01_grass_n.png: a bumpy tuft pattern), "Pond" (tower01_water.png, with the ripples
of tower01_water_n.png) and "Stone" (tower01_stone.png). tower01.txt, the material extension
file, gives the grass its normal map, the pond water that mirrors the sky (the reflection
pass) and the stones the see-through fade (they fade to a third while they hide the point
the camera looks at). tower01_sky.png is the sky the environment names for reflections (a
bright blue with white clouds, which the reflection darkens by the scene's light),
tower01_bg.png the picture behind the field: an evening sky over far hills with the tower's
dark outline. The material extension file tower01.txt (the grass by its texture's name, the
pond and the stones by their materials' names, which the mesh gives them inline) and the
environment file tower01_env.txt (glare, shadow map, sky, background picture) are written by
hand. Run this again after changing the design.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_field_ground import png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "mesh", "map")
HALF, CUTS, REPEAT = 35.0, 14, 8.0
POND = (-17.0, 0.05, 6.0, -7.0, 14.0)  # x0, y, z0, x1, z1
STONES = [(12.0, 10.0), (-14.0, -12.0)]  # centres (x, z)


def box(x0, y0, z0, x1, y1, z1):
    """The sides and the top of a box (no bottom), wound clockwise seen from outside."""
    return [
        [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
        [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
        [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)],
        [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)],
        [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
    ]


def model():
    verts, norms, uvs, faces, mats = [], [], [], [], []
    n = CUTS + 1
    step = 2 * HALF / CUTS
    for j in range(n):
        for i in range(n):
            x, z = -HALF + i * step, -HALF + j * step
            verts.append((x, 0.0, z))
            norms.append((0, 1, 0))
            uvs.append((x / REPEAT, -z / REPEAT))
    for j in range(CUTS):
        for i in range(CUTS):
            a = j * n + i
            faces += [(a, a + n, a + 1), (a + 1, a + n, a + n + 1)]
            mats += [0, 0]
    x0, y, z0, x1, z1 = POND
    q = len(verts)
    verts += [(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)]
    norms += [(0, 1, 0)] * 4
    uvs += [(0, 1), (0, 0), (1, 0), (1, 1)]
    faces += [(q, q + 1, q + 2), (q, q + 2, q + 3)]
    mats += [1, 1]
    for cx, cz in STONES:
        for side, quad in enumerate(box(cx - 1, 0.0, cz - 1, cx + 1, 9.0, cz + 1)):
            q = len(verts)
            verts += quad
            normal = [(0, 1, 0), (0, 0, -1), (0, 0, 1), (-1, 0, 0), (1, 0, 0)][side]
            norms += [normal] * 4
            uvs += [(0, 0), (0, 1), (1, 1), (1, 0)] if side == 0 else [(0, 4), (0, 0), (1, 0), (1, 4)]
            faces += [(q, q + 1, q + 2), (q, q + 2, q + 3)]
            mats += [2, 2]
    f = lambda v: "%g" % v
    out = ["xof 0303txt 0032", "// The tower's field: written by scripts/make_tower_field.py.", "",
           "Frame Field {", " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }",
           " Mesh FieldMesh {", "  %d;" % len(verts)]
    out += ["  %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if k == len(verts) - 1 else ",") for k, (x, y, z) in enumerate(verts)]
    out.append("  %d;" % len(faces))
    out += ["  3;%d,%d,%d;%s" % (a, b, c, ";" if k == len(faces) - 1 else ",") for k, (a, b, c) in enumerate(faces)]
    out += ["  MeshNormals {", "   %d;" % len(norms)]
    out += ["   %s;%s;%s;%s" % (f(x), f(y), f(z), ";" if k == len(norms) - 1 else ",") for k, (x, y, z) in enumerate(norms)]
    out.append("   %d;" % len(faces))
    out += ["   3;%d,%d,%d;%s" % (a, b, c, ";" if k == len(faces) - 1 else ",") for k, (a, b, c) in enumerate(faces)]
    out += ["  }", "  MeshTextureCoords {", "   %d;" % len(uvs)]
    out += ["   %s;%s;%s" % (f(u), f(v), ";" if k == len(uvs) - 1 else ",") for k, (u, v) in enumerate(uvs)]
    out += ["  }", "  MeshMaterialList {", "   3;", "   %d;" % len(faces)]
    out += ["   %d%s" % (m, ";" if k == len(mats) - 1 else ",") for k, m in enumerate(mats)]
    for name, texture in (("Grass", "tower01_grass.png"), ("Pond", "tower01_water.png"), ("Stone", "tower01_stone.png")):
        out += ["   Material %s {" % name, "    1.0;1.0;1.0;1.0;;", "    8.0;", "    0.0;0.0;0.0;;", "    0.0;0.0;0.0;;",
                "    TextureFilename { \"%s\"; }" % texture, "   }"]
    out += ["  }", " }", "}", ""]
    return "\n".join(out)


def hashed(x, y, seed=0):
    return ((x * 73856093) ^ (y * 19349663) ^ (seed * 83492791)) & 0xFFFF


def grass(x, y):
    light = ((x // 64) + (y // 64)) % 2 == 0
    base = (104, 138, 70) if light else (88, 120, 58)
    speckle = (hashed(x, y) % 23) - 11
    seam = 0.8 if x in (0, 127) or y in (0, 127) else 1.0
    return tuple(max(0, min(255, int((c + speckle) * seam))) for c in base)


def grass_normal(x, y):
    # Round tufts 16 pixels across: the normal leans away from each tuft's middle.
    dx, dy = (x % 16) - 7.5, (y % 16) - 7.5
    nx, ny = dx / 24.0, dy / 24.0
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    return tuple(int(round((v * 0.5 + 0.5) * 255)) for v in (nx, ny, nz))


def water(x, y):
    ripple = int(12 * math.sin(x * 0.4) * math.sin(y * 0.3))
    return (40 + ripple, 90 + ripple, 150 + ripple)


def water_normal(x, y):
    # Slow crossing ripples: the reflection wobbles without breaking up.
    nx = 0.18 * math.cos(x * 2 * math.pi / 16) * math.sin(y * 2 * math.pi / 32)
    ny = 0.18 * math.sin(x * 2 * math.pi / 32) * math.cos(y * 2 * math.pi / 16)
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    return tuple(int(round((v * 0.5 + 0.5) * 255)) for v in (nx, ny, nz))


def stone(x, y):
    grain = (hashed(x, y, 7) % 31) - 15
    band = -18 if y % 32 < 2 else 0
    return tuple(max(0, min(255, c + grain + band)) for c in (150, 146, 138))


def sky(x, y):
    t = y / 63.0
    if math.sin(x * 2 * math.pi / 32) * math.sin(y * 2 * math.pi / 21) > 0.55:
        return (250, 250, 252)  # a cloud
    return (int(110 + 50 * t), int(160 + 40 * t), 250)


def background(x, y):
    # An evening sky (deep blue above, amber at the horizon), far hills, and the tower.
    t = y / 255.0
    colour = (int(40 + 200 * t ** 2), int(60 + 120 * t ** 2), int(120 + 20 * t))
    hill = 200 + 18 * math.sin(x * 0.025) + 10 * math.sin(x * 0.07 + 1.0)
    tower = 360 <= x < 392 and y >= 70 or 352 <= x < 400 and 60 <= y < 76
    if y >= hill or tower:
        colour = (34, 40, 52) if tower else (52, 70, 60)
    return tuple(min(255, c) for c in colour)


def main():
    with open(os.path.join(ROOT, "tower01.x"), "w", newline="\n") as out:
        out.write(model())
    png(os.path.join(ROOT, "tower01_grass.png"), 128, 128, grass)
    png(os.path.join(ROOT, "tower01_grass_n.png"), 128, 128, grass_normal)
    png(os.path.join(ROOT, "tower01_water.png"), 64, 64, water)
    png(os.path.join(ROOT, "tower01_water_n.png"), 64, 64, water_normal)
    png(os.path.join(ROOT, "tower01_stone.png"), 64, 64, stone)
    png(os.path.join(ROOT, "tower01_sky.png"), 64, 64, sky)
    png(os.path.join(ROOT, "tower01_bg.png"), 512, 256, background)


if __name__ == "__main__":
    main()
