#!/usr/bin/env python3
"""Draws the demo opening's pictures into content/bmp/.

visual/bg01 (a dusk sky over hills) and visual/bg02 (the tower room at night: walls of stone
blocks, a flagstone floor, a window on the night sky and a candle on a table) are drawn at
half the reference screen and shown at scale 2; stand/s_ar01l, s_ar01r, s_mi01l and s_mi01r
are two characters' standing figures, each in a left and a right variant (the variant faces
the middle of the screen); visual/vcut00a and vcut00b are zod's cut-in picture (facing right
and left); face/f_mi01 is a face for the message window; trans/wipe01 is a
rule picture for wipes (grey and alpha both run from black at the left to white at the
right, with a wave); visual/moon is a difference picture drawn into bg02 at MOON_AT (the window's
sky around a crescent); visual/bg03 is the town's market street at dusk (its sky keeps the
street's old flat colour 40, 32, 64 above the roofs). Run it again after changing a design.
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


def night_sky(x, y):
    """The night seen through the room's window: deep blue, a little lighter low down, with
    sparse stars (kept below a blue lead of 48 over red, like every colour of the room)."""
    t = y / 170
    if (x * 7 + y * 13) % 89 == 0:
        return [230, 230, 210]
    return [int(18 + 14 * t), int(22 + 14 * t), int(54 + 14 * t)]


def night(x, y):
    # The window: a stone frame round the sky, with a transom.
    if 360 <= x < 480 and 4 <= y < 170:
        if 366 <= x < 474 and 10 <= y < 164 and not 98 <= y < 102:
            return night_sky(x, y)
        return [112, 106, 124]
    # A table with a candle, its glow warming the wall round it.
    if 150 <= x < 262 and 188 <= y < 196:
        return [92, 66, 54]
    if (156 <= x < 162 or 250 <= x < 256) and 196 <= y < 236:
        return [70, 50, 42]
    if 200 <= x < 208 and 168 <= y < 188:
        return [232, 224, 204]
    if 202 <= x < 206 and 160 <= y < 168:
        return [255, 210, 110]
    glow = max(0.0, 1.0 - math.hypot(x - 204, y - 164) / 70.0) ** 2
    # The floor: dark flagstones with seams.
    if y >= 236:
        seam = (x + (y // 20) * 37) % 64 < 2 or y % 20 < 1
        base = [38, 38, 54] if seam else [50, 50, 70]
    else:
        # The wall: courses of stone blocks, each block a little lighter or darker.
        row = y // 24
        shift = 24 if row % 2 else 0
        mortar = y % 24 < 2 or (x + shift) % 48 < 2
        h = ((x + shift) // 48 * 73856093 ^ row * 19349663) % 13 - 6
        base = [44, 40, 62] if mortar else [58 + h, 54 + h, 80 + h]
    return [base[0] + 90 * glow, base[1] + 60 * glow, base[2] + 20 * glow]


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


def swordsman(facing_right):
    """zod for his cut-in: silver hair, armour of steel with a gold trim over a violet cape
    that widens to the ground, and a long sword held up across him."""
    w, h = 160, 360

    def pixel(x, y):
        fx = x if facing_right else w - 1 - x
        # The blade from his lower back hand up past his face, then the hilt and guard.
        t = (fx - 30) / 110
        on_line = abs((y - (300 - t * 270))) < 8 and 0 <= t <= 1
        if on_line and t > 0.18:
            return [225, 230, 245, 255] if abs(y - (300 - t * 270)) < 5 else [150, 155, 175, 255]
        if on_line or math.hypot(fx - 52, y - 251) < 9:
            return [200, 160, 60, 255]
        head = math.hypot(fx - 80, y - 60) < 38
        if head:
            if math.hypot(fx - 98, y - 55) < 5:
                return [20, 20, 30, 255]
            # Silver hair over the crown, swept back in points.
            if y < 44 + 6 * math.sin(fx / 6.0) or (fx < 60 and y < 72):
                return [218, 220, 232, 255]
            return [250, 215, 185, 255]
        armour = 100 < y < 300 and abs(fx - 80) < 24 + (y - 100) * 0.08
        if armour:
            if abs(fx - 80) > 20 + (y - 100) * 0.08 or 196 < y < 204:
                return [210, 170, 70, 255]
            shade = 1.0 - (y - 100) / 500
            return [c * shade for c in (150, 156, 175)] + [255]
        cape = 96 < y < 356 and abs(fx - 80) < 30 + (y - 96) * 0.19
        if cape:
            shade = 1.0 - (y - 96) / 700
            return [c * shade for c in (120, 50, 160)] + [255]
        return [0, 0, 0, 0]
    return w, h, pixel


STREET_DUSK = [40, 32, 64]  # the street's colour before it had a picture: its sky keeps it
HOUSES = [  # left, right, eaves, ridge height above the eaves, wall colour
    (0, 92, 118, 40, [120, 92, 70]), (92, 170, 100, 46, [96, 100, 118]), (170, 262, 126, 36, [136, 110, 84]),
    (262, 330, 92, 50, [110, 84, 76]), (330, 430, 112, 42, [92, 96, 110]), (430, 512, 104, 44, [128, 100, 80]),
]


def town(x, y):
    """The market street at dusk: a row of houses with lit windows under the evening sky, a
    striped awning over the shop, lanterns on a line and a cobbled street."""
    if y >= 214:
        # Cobbles, lit warm near the houses and darker towards the viewer.
        t = (y - 214) / 74
        stone = ((x + (y // 8) * 5) // 12 + y // 8) % 2
        seam = (x + (y // 8) * 5) % 12 < 1 or y % 8 < 1
        base = [60, 52, 56] if seam else ([104, 92, 88] if stone else [92, 82, 80])
        return [c * (1 - 0.35 * t) for c in base]
    for left, right, eaves, ridge, wall in HOUSES:
        if left <= x < right:
            middle = (left + right) / 2
            roof_top = eaves - ridge * (1 - abs(x - middle) / ((right - left) / 2))
            if roof_top <= y < eaves:
                return [70, 40, 40] if (y // 6) % 2 else [84, 48, 44]
            if y >= eaves:
                # Windows lit from inside, a door at the middle, beams at the corners.
                wx, wy = (x - left) % 30, (y - eaves) % 40
                if 8 <= wx < 20 and 10 <= wy < 24 and y < 200:
                    return [250, 206, 110]
                if abs(x - middle) < 8 and y >= 184:
                    return [60, 40, 32]
                if x - left < 3 or right - x <= 3:
                    return [64, 48, 40]
                return wall
    # The sky: the street's dusk colour above, warming towards the roofs.
    if y < 40:
        return STREET_DUSK
    return mix(STREET_DUSK, [170, 100, 96], min(1.0, (y - 40) / 90))


def town_with_stalls(x, y):
    # The shop's striped awning and its counter of crates on the left.
    if 20 <= x < 150 and 150 <= y < 166:
        return [200, 50, 50] if (x // 10) % 2 else [236, 226, 210]
    if 28 <= x < 142 and 188 <= y < 214:
        return [130, 96, 60] if (x // 19) % 2 else [112, 82, 52]
    # A line of lanterns across the street.
    sag = 60 + 12 * math.sin(math.pi * x / 512)
    if abs(y - sag) < 1 and 0 <= x < 512:
        return [40, 30, 30]
    if x % 64 == 32 or x % 64 == 33 or x % 64 == 31:
        ly = 60 + 12 * math.sin(math.pi * (x - x % 64 + 32) / 512)
        if ly < y < ly + 10:
            return [255, 170, 80]
    return town(x, y)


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
    return [250, 240, 190] if lit else night(MOON_AT[0] + x, MOON_AT[1] + y)


# Where the opening draws the moon into bg02: inside the window's sky.
MOON_AT = (406, 10)


def wipe(x, y):
    v = 255 * min(1.0, max(0.0, x / 255 + 0.08 * math.sin(y / 9.0)))
    return [v, v, v, v]


if __name__ == "__main__":
    save("visual/bg01", 512, 288, dusk, alpha=False)
    save("visual/bg02", 512, 288, night, alpha=False)
    save("visual/bg03", 512, 288, town_with_stalls, alpha=False)
    for name, colour in (("s_ar01", [70, 120, 210]), ("s_mi01", [200, 90, 140])):
        for side, right in (("l", True), ("r", False)):
            w, h, p = figure(colour, right)
            save("stand/" + name + side, w, h, p)
    for side, right in (("a", True), ("b", False)):
        w, h, p = swordsman(right)
        save("visual/vcut00" + side, w, h, p)
    save("face/f_mi01", 128, 128, face)
    save("trans/wipe01", 256, 144, wipe)
    save("visual/moon", 28, 28, moon, alpha=False)
