#!/usr/bin/env python3
"""Writes the demo's effect models into content/mesh/obj/.

"arrow01" is the arrow the bow effects fly: its +Y axis is the arrow's axis, the tip at y = 1.6,
a square shaft of 0.16 down to y = -4 and three vanes at its tail. Run it again after changing
the design.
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


def write(name, faces, materials):
    lines = ["xof 0303txt 0032", "// An effect model of the demo: written by scripts/make_effect_models.py.", "",
             f"Frame {name} {{", " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }",
             f" Mesh {name}Mesh {{", f"  {3 * len(faces)};"]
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
    lines += ["  }", " }", "}", ""]
    with open(os.path.join(OUT, name + ".x"), "w", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    write("arrow01", arrow(), [(0.55, 0.38, 0.2), (0.85, 0.85, 0.9), (0.95, 0.95, 0.9)])


if __name__ == "__main__":
    main()
