#!/usr/bin/env python3
"""Writes the demo's effect models into content/mesh/obj/.

"arrow01" is the arrow the bow effects fly: its +Y axis is the arrow's axis, the tip at y = 1.6,
a square shaft of 0.16 down to y = -4 and three vanes at its tail. "crush_break" is the crush
block: a unit block (x and z from -0.5 to 0.5, y from 0 to 1) in four quarters, each in a frame
of its own, and one animation set ("Break", 1.5 s: the block's whole broken life) that throws the quarters
apart, tips them over and lets them sink. Run it again after changing the design.
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "mesh", "obj")


def quad(a, b, c, d):
    return [(a, b, c), (a, c, d)]


def arrow():
    faces = []  # (triangle corners, material)
    s = 0.08
    bottom, top = -4.0, 0.0
    corners = [(-s, -s), (s, -s), (s, s), (-s, s)]
    for i in range(4):
        (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % 4]
        for tri in quad((x0, bottom, z0), (x0, top, z0), (x1, top, z1), (x1, bottom, z1)):
            faces.append((tri, 0))
    head = [(-0.35, -0.35), (0.35, -0.35), (0.35, 0.35), (-0.35, 0.35)]
    tip = (0.0, 1.6, 0.0)
    for i in range(4):
        (x0, z0), (x1, z1) = head[i], head[(i + 1) % 4]
        faces.append((((x0, 0.0, z0), tip, (x1, 0.0, z1)), 1))
    faces += [(t, 1) for t in quad((-0.35, 0, -0.35), (0.35, 0, -0.35), (0.35, 0, 0.35), (-0.35, 0, 0.35))]
    for k in range(3):
        a = 2 * math.pi * k / 3
        c, n = math.cos(a), math.sin(a)
        for tri in quad((0, -4.0, 0), (0, -3.0, 0), (0.5 * c, -3.3, 0.5 * n), (0.5 * c, -4.1, 0.5 * n)):
            faces.append((tri, 2))
            faces.append(((tri[0], tri[2], tri[1]), 2))
    return faces


def normal(t):
    (ax, ay, az), (bx, by, bz), (cx, cy, cz) = t
    ux, uy, uz = bx - ax, by - ay, bz - az
    vx, vy, vz = cx - ax, cy - ay, cz - az
    nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
    length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    return nx / length, ny / length, nz / length


def fmt(v):
    return ";".join(f"{c:.4g}" for c in v) + ";"


def mesh_lines(name, faces, materials):
    lines = [f" Mesh {name}Mesh {{", f"  {3 * len(faces)};"]
    vertices = [v for tri, _ in faces for v in tri]
    lines += [f"  {fmt(v)}{';' if i == len(vertices) - 1 else ','}" for i, v in enumerate(vertices)]
    lines.append(f"  {len(faces)};")
    lines += [f"  3;{3 * i},{3 * i + 1},{3 * i + 2};{';' if i == len(faces) - 1 else ','}" for i in range(len(faces))]
    lines += ["  MeshNormals {", f"   {3 * len(faces)};"]
    normals = [normal(tri) for tri, _ in faces for _ in range(3)]
    lines += [f"   {fmt(n)}{';' if i == len(normals) - 1 else ','}" for i, n in enumerate(normals)]
    lines.append(f"   {len(faces)};")
    lines += [f"   3;{3 * i},{3 * i + 1},{3 * i + 2};{';' if i == len(faces) - 1 else ','}" for i in range(len(faces))]
    lines.append("  }")
    lines += ["  MeshMaterialList {", f"   {len(materials)};", f"   {len(faces)};"]
    lines += [f"   {m}{';;' if i == len(faces) - 1 else ','}" for i, (_, m) in enumerate(faces)]
    for r, g, b in materials:
        lines.append(f"   Material {{ {r};{g};{b};1.0;; 8.0; 0.1;0.1;0.1;; {r};{g};{b};; }}")
    lines += ["  }", " }"]
    return lines


HEADER = ["xof 0303txt 0032", "// An effect model of the demo: written by scripts/make_effect_models.py.", ""]
IDENTITY = " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }"


def save(name, lines):
    with open(os.path.join(OUT, name + ".x"), "w", newline="\n") as f:
        f.write("\n".join(lines))


def write(name, faces, materials):
    lines = HEADER + [f"Frame {name} {{", IDENTITY] + mesh_lines(name, faces, materials) + ["}", ""]
    save(name, lines)


def box(x0, y0, z0, x1, y1, z1):
    c = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
    sides = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    faces = []
    for a, b, cc, d in sides:
        faces += [(t, 0) for t in quad(c[a], c[b], c[cc], c[d])]
    return faces


def crush_break():
    """Four quarters of the unit block; each quarter's frame is placed at the block's centre
    line, and the break keys move it out and down while it tips away from the centre."""
    lines = HEADER + ["AnimTicksPerSecond { 30; }", "", "Frame crush_break {", IDENTITY]
    quarters = []
    for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        frame = f"crush_piece{k}"
        faces = box(min(0, sx * 0.5), 0.0, min(0, sz * 0.5), max(0, sx * 0.5), 1.0, max(0, sz * 0.5))
        lines += [f" Frame {frame} {{", " " + IDENTITY]
        lines += ["  " + line for line in mesh_lines(frame, faces, [(0.55, 0.45, 0.35)])]
        lines.append(" }")
        quarters.append((frame, sx, sz))
    lines += ["}", "", "AnimationSet Break {"]
    for frame, sx, sz in quarters:
        # Tip about the axis across the quarter's way out: a half turn of 60 degrees.
        ax, az = -sz, sx
        length = math.hypot(ax, az)
        half = math.radians(60) / 2
        w, x, z = math.cos(half), math.sin(half) * ax / length, math.sin(half) * az / length
        lines += ["  Animation {", f"   {{ {frame} }}",
                  f"   AnimationKey {{ 0; 3; 0;4;1,0,0,0;;, 15;4;{w:.4f},{x:.4f},0,{z:.4f};;, "
                  f"45;4;{w:.4f},{x:.4f},0,{z:.4f};;; }}",
                  f"   AnimationKey {{ 2; 3; 0;3;0,0,0;;, 15;3;{0.6 * sx},-0.2,{0.6 * sz};;, "
                  f"45;3;{0.9 * sx},-1.0,{0.9 * sz};;; }}", "  }"]
    lines += ["}", ""]
    save("crush_break", lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("arrow01", arrow(), [(0.55, 0.38, 0.2), (0.85, 0.85, 0.9), (0.95, 0.95, 0.9)])
    crush_break()


if __name__ == "__main__":
    main()
