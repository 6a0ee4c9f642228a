#!/usr/bin/env python3
"""Writes the demo battle's ground, the field map "field01", into content/mesh/map/.

field01.x is a flat square of ground, 40 x 40 world units around the origin at height 0,
cut into 8 x 8 squares (so that per-vertex light and fog vary over it), facing up, with one
material whose texture is field01_grass.png (beside the model); the texture repeats every
8 units. field01_grass.png is 128 x 128 pixels of grass: two shades in a 2 x 2 checker, a
fixed speckle over them and darker seams at the picture's edges, so the repeats read as
large tiles; green never leads red by 48 or more, so the ground does not read as the status
panels' HP gauges in the program-run tests' colour counts. The environment file
field01_env.txt is written by hand. Run this again after changing the design.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "mesh", "map")
HALF = 20.0
CUTS = 8
REPEAT = 8.0


def ground_x():
    n = CUTS + 1
    step = 2 * HALF / CUTS
    verts = [(-HALF + i * step, 0.0, -HALF + j * step) for j in range(n) for i in range(n)]
    faces = []
    for j in range(CUTS):
        for i in range(CUTS):
            a = j * n + i  # (x0, z0)
            b = a + 1  # (x1, z0)
            c = a + n  # (x0, z1)
            d = c + 1  # (x1, z1)
            # Clockwise seen from above in the left-handed frame: the faces look up.
            faces.append((a, c, b))
            faces.append((b, c, d))

    def fmt(v):
        return "%g" % v

    out = ["xof 0303txt 0032",
           "// The demo battle's ground: written by scripts/make_field_ground.py.",
           "",
           "Frame Ground {",
           " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }",
           " Mesh GroundMesh {",
           "  %d;" % len(verts)]
    out += ["  %s;%s;%s;%s" % (fmt(x), fmt(y), fmt(z), "," if k + 1 < len(verts) else ";")
            for k, (x, y, z) in enumerate(verts)]
    out.append("  %d;" % len(faces))
    out += ["  3;%d,%d,%d;%s" % (f + ("," if k + 1 < len(faces) else ";",))
            for k, f in enumerate(faces)]
    out += ["  MeshNormals {", "   1;", "   0;1;0;;", "   %d;" % len(faces)]
    out += ["   3;0,0,0;%s" % ("," if k + 1 < len(faces) else ";") for k in range(len(faces))]
    out.append("  }")
    out += ["  MeshTextureCoords {", "   %d;" % len(verts)]
    out += ["   %s;%s;%s" % (fmt(x / REPEAT), fmt(-z / REPEAT), "," if k + 1 < len(verts) else ";")
            for k, (x, _, z) in enumerate(verts)]
    out.append("  }")
    out += ["  MeshMaterialList {", "   1;", "   %d;" % len(faces)]
    out += ["   0%s" % ("," if k + 1 < len(faces) else ";") for k in range(len(faces))]
    out += ["   Material Grass {",
            "    1.0;1.0;1.0;1.0;;",
            "    8.0;",
            "    0.0;0.0;0.0;;",
            "    0.0;0.0;0.0;;",
            "    TextureFilename { \"field01_grass.png\"; }",
            "   }",
            "  }",
            " }",
            "}",
            ""]
    return "\n".join(out)


def png(path, w, h, pixel):
    raw = b"".join(b"\0" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def grass(x, y):
    light = ((x // 64) + (y // 64)) % 2 == 0
    base = (100, 134, 72) if light else (84, 116, 60)
    h = (x * 73856093 ^ y * 19349663) & 0xFFFF
    speckle = (h % 23) - 11
    seam = 0.8 if x in (0, 127) or y in (0, 127) else 1.0
    return tuple(max(0, min(255, int((c + speckle) * seam))) for c in base)


def main():
    with open(os.path.join(ROOT, "field01.x"), "w", newline="\n") as f:
        f.write(ground_x())
    png(os.path.join(ROOT, "field01_grass.png"), 128, 128, grass)


if __name__ == "__main__":
    main()
