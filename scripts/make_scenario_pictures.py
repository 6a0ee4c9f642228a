#!/usr/bin/env python3
"""Draws the demo opening's pictures into content/bmp/.

visual/bg01 (a dusk sky over hills) and visual/bg02 (the tower room at night) are drawn at
half the reference screen and shown at scale 2; stand/s_ar01l, s_ar01r, s_mi01l and s_mi01r
are two characters' standing figures, each in a left and a right variant (the variant faces
the middle of the screen); face/f_mi01 is a face for the message window; trans/wipe01 is a
rule picture for wipes (grey and alpha both run from black at the left to white at the
right, with a wave); visual/moon is a difference picture drawn into bg02 (its wall colour
around a crescent). Run it again after changing a design.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "bmp")


def save(name, w, h, pixel, alpha=True):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            c = pixel(x, y)
            row += bytes(max(0, min(255, int(v))) for v in (c if alpha else c[:3]))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    kind = 6 if alpha else 2
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    path = os.path.join(OUT, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(len(a))]


def dusk(x, y):
    sky = mix([40, 48, 110], [240, 150, 90], y / 288)
    hill = 200 + 30 * math.sin(x / 60.0) + 12 * math.sin(x / 17.0)
    if y > hill:
        return [30, 70, 45]
    return [int(v) // 8 * 8 for v in sky]


def night(x, y):
    wall = [70, 56, 90] if (x // 64 + y // 48) % 2 else [60, 48, 80]
    window = 180 < x < 330 and 50 < y < 180
    if window:
        return [20, 24, 60] if (x * 7 + y * 13) % 97 else [250, 250, 220]
    return wall


def figure(colour, facing_right):
    w, h = 160, 360

    def pixel(x, y):
        fx = x if facing_right else w - 1 - x
        head = math.hypot(fx - 80, y - 60) < 38
        eye = math.hypot(fx - 98, y - 55) < 5
        body = 110 < y < 350 and abs(fx - 80) < 30 + (y - 110) * 0.18
        if eye:
            return [20, 20, 30, 255]
        if head:
            return [250, 220, 190, 255]
        if body:
            shade = 1.0 - (y - 110) / 600
            return [c * shade for c in colour] + [255]
        return [0, 0, 0, 0]
    return w, h, pixel


def face(x, y):
    d = math.hypot(x - 64, y - 60)
    if d < 50:
        if math.hypot(x - 46, y - 52) < 6 or math.hypot(x - 82, y - 52) < 6:
            return [30, 30, 40, 255]
        if 84 < y < 88 and abs(x - 64) < 14:
            return [190, 70, 80, 255]
        return [250, 222, 196, 255]
    if y > 104:
        return [120, 80, 200, 255]
    return [0, 0, 0, 0]


def moon(x, y):
    lit = math.hypot(x - 14, y - 14) < 11 and math.hypot(x - 19, y - 11) >= 9
    return [250, 240, 190] if lit else [60, 48, 80]


def wipe(x, y):
    v = 255 * min(1.0, max(0.0, x / 255 + 0.08 * math.sin(y / 9.0)))
    return [v, v, v, v]


if __name__ == "__main__":
    save("visual/bg01", 512, 288, dusk, alpha=False)
    save("visual/bg02", 512, 288, night, alpha=False)
    for name, colour in (("s_ar01", [70, 120, 210]), ("s_mi01", [200, 90, 140])):
        for side, right in (("l", True), ("r", False)):
            w, h, p = figure(colour, right)
            save("stand/" + name + side, w, h, p)
    save("face/f_mi01", 128, 128, face)
    save("trans/wipe01", 256, 144, wipe)
    save("visual/moon", 28, 28, moon, alpha=False)
