#!/usr/bin/env python3
"""Draws the demo's effect pictures into content/bmp/effect/.

"firefly" and "ball_02" are soft round glows (the scene particles and thunder-ball sparks);
"thunder_00", "thunder_04" and "thunder_10" are bolt ribbons: every quarter of the picture's
width is one strip, bright in its middle and fading to its edges, with a little flicker down
its length. The spell pieces: "smoke" and "smoke_00" puffs, "circle_11" a bright disc,
"spark_ball" four glowing cells side by side, "circle_17" a thin ring, "explo_00" a flame, "ball_03" and "ball_05"
streaks, "effect06" the ring band, "s_ring0" the magic circle, "hit3" and "hit4" the popup
labels and "Panel" the popup digits (three rows of ten 32 x 48 cells from y = 192). The hits:
"shine_00" a four-pointed star glow, "hit1" a soft slash glow, "hit2" a sharp streak, "circle_30" a wide
soft ring and "circle_18" a thin flat ring; "cutin" the cut-in's speed lines (horizontal streaks that
wrap in both directions). The thunder and beam spells: "beam_00" and "beam_02" four beam strips
side by side (a quarter of the width each, even along their length so that they scroll: the trails
and beams take one strip across), "circle_02" a soft full disc with its colour multiplied by its
alpha (it also serves the pass that darkens by it), "circle_19" a wide ring and "effect09" the tube
band. The arrows, the catastrophe and the combo: "cross_00" a small four-pointed sparkle,
"circle_04" and "circle_10" soft rings, "stone_01" a rough stone and "explo_16" a 4 x 4 sheet of a
burst that swells and thins out; the rotating hit's "effect01" band and "wind_00" swirl.
The thrust and upper hits: "ice_01" an ice shard.
The knife skills and the drain trail: "par01" a 2 x 2 sheet of glows, the drain's head taking its lower
left quarter.
The ice, wind and healing spells: "ice_00" a faceted pale-blue ice (the crystals' and needles'
texture), "wind_03" a two-armed gust swirl, "cross_01" a six-rayed sparkle and "circle_01" a wide ring.
The condition clouds: "bubble_00" a 2 x 2 sheet of a bubble that swells and pops.
The ground effects: "s_spiderweb" a web of eight spokes and four rings, "recite_0" four glows in
a 2 x 2 sheet (a round flare, a cross flare, and two softer flares).
Run it again after changing a design.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "bmp", "effect")


def save(name, w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            row += bytes(max(0, min(255, int(c))) for c in pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(data)


def glow(colour, size=32, core=0.25):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        a = 0.0 if d >= 1 else (1 - d) ** 2
        white = max(0.0, 1 - d / core) if core > 0 else 0.0
        return [c + (255 - c) * white for c in colour] + [255 * a]
    return pixel


def bolt(colour):
    def pixel(x, y):
        strip = (x % 16 + 0.5) / 16  # 0..1 across one strip
        across = 1 - abs(strip - 0.5) * 2
        flicker = 0.75 + 0.25 * math.sin(y * 0.9 + x // 16 * 1.7)
        a = (across ** 1.5) * flicker
        white = max(0.0, across - 0.6) / 0.4
        return [c + (255 - c) * white for c in colour] + [255 * a]
    return pixel


def puff(grey, size=64, seed=1):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        lumps = 0.85 + 0.15 * math.sin(dx * 0.35 + seed) * math.cos(dy * 0.3 - seed)
        a = 0.0 if d >= 1 else ((1 - d) ** 1.5) * lumps
        return [grey, grey, grey, 255 * a]
    return pixel


def ring(inner, outer, size=64, colour=(255, 255, 255)):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
        mid, half = (inner + outer) / 2, (outer - inner) / 2
        a = max(0.0, 1 - abs(d - mid) / half) if half > 0 else 0.0
        return list(colour) + [255 * a]
    return pixel


def magic_circle(size=128):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        angle = math.atan2(dy, dx)
        a = 0.0
        for r in (0.95, 0.8):
            a = max(a, 1 - abs(d - r) * 40)
        star = abs(math.cos(2.5 * angle)) * 0.8
        if d < 0.8 and abs(d - star) < 0.03:
            a = max(a, 0.9)
        if 0.8 < d < 0.95 and math.sin(angle * 24) > 0.6:
            a = max(a, 0.6)
        return [255, 255, 255, 255 * max(0.0, min(1.0, a))]
    return pixel


def sparks(size=32):
    cells = 4
    def pixel(x, y):
        cx = (x % size) + 0.5 - size / 2
        d = math.hypot(cx, y + 0.5 - size / 2) / (size / 2)
        a = 0.0 if d >= 1 else (1 - d) ** 2
        return [255, 255, 255, 255 * a]
    return cells * size, size, pixel


def flame(size=64):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy * 0.8) / (size / 2)
        a = 0.0 if d >= 1 else (1 - d) ** 1.2
        heat = max(0.0, 1 - d * 1.5)
        return [255, 180 + 75 * heat, 120 + 135 * heat, 255 * a]
    return pixel


def streak(w=16, h=64, sharp=2.0):
    def pixel(x, y):
        across = 1 - abs((x + 0.5) / w - 0.5) * 2
        along = math.sin(math.pi * (y + 0.5) / h)
        return [255, 255, 255, 255 * (across ** sharp) * along]
    return pixel


def beam(colour, size=64):
    def pixel(x, y):
        across = 1 - abs((x % (size // 4) + 0.5) / (size // 4) - 0.5) * 2
        white = max(0.0, across - 0.5) / 0.5
        return [c + (255 - c) * white for c in colour] + [255 * across ** 1.2]
    return pixel


def premultiplied(pixel):
    def out(x, y):
        r, g, b, a = pixel(x, y)
        return [r * a / 255, g * a / 255, b * a / 255, a]
    return out


def band(w=64, h=32):
    def pixel(x, y):
        across = math.sin(math.pi * (y + 0.5) / h)
        wave = 0.7 + 0.3 * math.sin(2 * math.pi * (x + 0.5) / w * 2)
        return [255, 255, 255, 255 * across * wave]
    return pixel


# Seven segments in a 28 x 44 box: a top, b top right, c bottom right, d bottom, e bottom
# left, f top left, g middle.
SEGMENTS = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc",
            8: "abcdefg", 9: "abcdfg"}


def lit(segments, x, y, w=28, h=44, t=5):
    if "a" in segments and t <= x < w - t and 0 <= y < t: return True
    if "g" in segments and t <= x < w - t and h // 2 - t // 2 <= y < h // 2 + t - t // 2: return True
    if "d" in segments and t <= x < w - t and h - t <= y < h: return True
    if "f" in segments and 0 <= x < t and 0 <= y < h // 2: return True
    if "b" in segments and w - t <= x < w and 0 <= y < h // 2: return True
    if "e" in segments and 0 <= x < t and h // 2 <= y < h: return True
    if "c" in segments and w - t <= x < w and h // 2 <= y < h: return True
    return False


ROW_COLOURS = [(255, 255, 255), (255, 210, 90), (120, 255, 140)]


def panel():
    def pixel(x, y):
        row, inside_y = divmod(y - 192, 48)
        if y < 192 or row > 2 or x >= 320:
            return [0, 0, 0, 0]
        d, inside_x = divmod(x, 32)
        cx, cy = inside_x - 2, inside_y - 2
        if 0 <= cx < 28 and 0 <= cy < 44 and lit(SEGMENTS[d], cx, cy):
            return list(ROW_COLOURS[row]) + [255]
        return [0, 0, 0, 0]
    return pixel


# Block letters for the labels, 5 x 7 cells each.
LETTERS = {"H": ["X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
           "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
           "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
           "!": ["..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X.."]}


def label(text, colour, cell=4):
    w, h = 64, 32
    def pixel(x, y):
        gx, gy = x // cell - 1, y // cell - 0
        letter, col = divmod(gx, 6)
        if 0 <= letter < len(text) and 0 <= col < 5 and 0 <= gy < 7 and LETTERS[text[letter]][gy][col] == "X":
            return list(colour) + [255]
        return [0, 0, 0, 0]
    return w, h, pixel


def star(size=64, thin=8):
    def pixel(x, y):
        dx, dy = (x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2)
        d = math.hypot(dx, dy)
        rays = (max(0.0, 1 - abs(dx) * thin) * max(0.0, 1 - abs(dy)) +
                max(0.0, 1 - abs(dy) * thin) * max(0.0, 1 - abs(dx)))
        core = 0.0 if d >= 1 else (1 - d) ** 3
        return [255, 255, 255, 255 * min(1.0, core + rays)]
    return pixel


def chip(colour, size=32, points=6, seed=0.0):
    """A hard-edged shard: a polygon-like outline with a lit upper left."""
    def pixel(x, y):
        dx, dy = (x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2)
        d = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        edge = 0.75 + 0.2 * math.cos(points * angle + seed)
        if d >= edge:
            return [0, 0, 0, 0]
        light = 0.7 + 0.3 * max(0.0, -(dx + dy) / 1.4)
        return [c * light for c in colour] + [255]
    return pixel


def speed_lines(w=128, h=128):
    def pixel(x, y):
        line = 0.5 + 0.5 * math.sin(2 * math.pi * (x * 7 / w) + 3 * math.sin(2 * math.pi * y * 3 / h))
        along = 0.5 + 0.5 * math.sin(2 * math.pi * (y * 2 / h) + x * 0.3)
        return [255, 255, 255, 255 * (line ** 12) * along]
    return pixel


def stone(size=32):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        angle = math.atan2(dy, dx)
        edge = 0.8 + 0.12 * math.sin(angle * 5 + 1) + 0.06 * math.sin(angle * 11)
        d = math.hypot(dx, dy) / (size / 2) / edge
        shade = 0.6 + 0.4 * max(0.0, -(dx + dy) / size)
        a = 0.0 if d >= 1 else min(1.0, (1 - d) * 6)
        return [170 * shade + 40, 140 * shade + 30, 110 * shade + 20, 255 * a]
    return pixel


def burst_sheet(cell=64):
    def pixel(x, y):
        frame = (y // cell) * 4 + x // cell
        t = (frame + 0.5) / 16
        dx, dy = x % cell + 0.5 - cell / 2, y % cell + 0.5 - cell / 2
        radius = 0.35 + 0.6 * math.sqrt(t)
        d = math.hypot(dx, dy) / (cell / 2) / radius
        lumps = 0.8 + 0.2 * math.sin(dx * 0.4 + frame) * math.cos(dy * 0.35 - frame)
        a = 0.0 if d >= 1 else ((1 - d) ** (0.8 + t)) * lumps * (1 - 0.7 * t)
        heat = max(0.0, 1 - d * 1.4) * (1 - t)
        return [255, 150 + 105 * heat, 80 + 175 * heat, 255 * a]
    return 4 * cell, 4 * cell, pixel


def swirl(size=64):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        arms = 0.5 + 0.5 * math.sin(3 * math.atan2(dy, dx) + 6 * d)
        a = 0.0 if d >= 1 or d < 0.2 else math.sin(math.pi * (d - 0.2) / 0.8) * arms
        return [255, 255, 255, 255 * a]
    return pixel


def bubble_sheet(cell=32):
    def pixel(x, y):
        frame = (y // cell) * 2 + x // cell
        dx, dy = x % cell + 0.5 - cell / 2, y % cell + 0.5 - cell / 2
        radius = (0.45, 0.65, 0.85, 0.95)[frame]
        d = math.hypot(dx, dy) / (cell / 2) / radius
        if d >= 1:
            return [255, 255, 255, 0]
        rim = d ** 6 if frame < 3 else max(0.0, 1 - abs(d - 0.9) / 0.1) * 0.6
        shine = max(0.0, 1 - math.hypot(dx / (cell / 2) + 0.35 * radius, dy / (cell / 2) + 0.35 * radius) / 0.25)
        a = min(1.0, 0.15 * (frame < 3) + rim + shine)
        return [220 + 35 * shine, 235 + 20 * shine, 255, 255 * a]
    return 2 * cell, 2 * cell, pixel
def spider_web(size=64):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        if d >= 1:
            return [255, 255, 255, 0]
        angle = math.atan2(dy, dx)
        spoke = abs(math.sin(4 * angle)) * d * size / 2  # distance to the nearest of 8 spokes
        sag = d * (1 + 0.08 * abs(math.cos(4 * angle)))  # the threads sag between the spokes
        thread = abs(sag * 4 - round(sag * 4)) * size / 8
        a = max(0.0, 1 - spoke / 1.2) + max(0.0, 1 - thread / 1.0)
        return [255, 255, 255, 255 * min(1.0, a) * (1 - d ** 4)]
    return pixel


def flare_sheet(size=128):
    """Premultiplied by alpha (black where clear): the shear hit also draws it in the darkening
    layer, whose colour darkens the scene wherever the picture's colour is not black."""
    half = size // 2
    flares = [glow((255, 255, 255), size=half, core=0.4), star(half, thin=6),
              glow((255, 255, 255), size=half, core=0.0), star(half, thin=3)]

    def pixel(x, y):
        cell = (y // half) * 2 + (x // half)
        *rgb, a = flares[cell](x % half, y % half)
        return [c * a / 255 for c in rgb] + [a]
    return pixel


def ice(size=64):
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        facet = abs(math.sin(2 * math.pi * (u * 3 + v * 2))) * 0.5 + abs(math.sin(2 * math.pi * (u * 2 - v * 3))) * 0.5
        glint = max(0.0, facet - 0.8) * 5
        base = 0.55 + 0.35 * facet
        return [150 * base + 105 * glint, 200 * base + 55 * glint, 255, 200 + 55 * glint]
    return pixel


def six_rays(size=32):
    def pixel(x, y):
        dx, dy = (x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2)
        d = math.hypot(dx, dy)
        rays = max(0.0, math.cos(3 * math.atan2(dy, dx))) ** 16 * max(0.0, 1 - d)
        core = 0.0 if d >= 1 else (1 - d) ** 3
        return [255, 255, 255, 255 * min(1.0, core + rays)]
    return pixel


def gust(size=64):
    def pixel(x, y):
        dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
        d = math.hypot(dx, dy) / (size / 2)
        arms = max(0.0, math.sin(2 * math.atan2(dy, dx) + 5 * d)) ** 3
        a = 0.0 if d >= 1 or d < 0.3 else math.sin(math.pi * (d - 0.3) / 0.7) * arms
        return [255, 255, 255, 255 * a]
    return pixel


def glow_sheet(cell=32):
    """Four soft glows in a 2 x 2 sheet, their white cores growing cell by cell."""
    cores = [[0.15, 0.3], [0.45, 0.6]]

    def pixel(x, y):
        row, column = y // cell, x // cell
        return glow((255, 255, 255), size=cell, core=cores[row][column])(x % cell, y % cell)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    save("firefly", 32, 32, glow((200, 255, 120)))
    save("ball_02", 32, 32, glow((255, 200, 140), core=0.35))
    save("thunder_00", 64, 64, bolt((200, 160, 255)))
    save("thunder_04", 64, 64, bolt((120, 170, 255)))
    save("thunder_10", 64, 64, bolt((255, 230, 160)))
    save("smoke", 64, 64, puff(235))
    save("smoke_00", 64, 64, puff(215, seed=2))
    save("circle_11", 64, 64, glow((255, 255, 255), size=64, core=0.5))
    save("circle_17", 64, 64, ring(0.8, 1.0))
    w, h, pixel = sparks()
    save("spark_ball", w, h, pixel)
    save("explo_00", 64, 64, flame())
    save("ball_03", 16, 64, streak())
    save("ball_05", 16, 64, streak(sharp=4.0))
    save("effect06", 64, 32, band())
    save("s_ring0", 128, 128, magic_circle())
    w, h, pixel = label("HIT!", (255, 230, 120))
    save("hit3", w, h, pixel)
    w, h, pixel = label("HIT", (255, 255, 255))
    save("hit4", w, h, pixel)
    save("Panel", 512, 512, panel())
    save("shine_00", 64, 64, star())
    save("hit1", 32, 64, streak(32, 64, sharp=1.0))
    save("hit2", 16, 64, streak(sharp=6.0))
    save("circle_30", 64, 64, ring(0.5, 1.0))
    save("circle_18", 64, 64, ring(0.85, 0.98))
    save("cutin", 128, 128, speed_lines())
    save("beam_00", 64, 64, beam((150, 120, 255)))
    save("beam_02", 64, 64, beam((255, 170, 90)))
    save("circle_02", 64, 64, premultiplied(glow((255, 255, 255), size=64, core=0.0)))
    save("circle_19", 64, 64, ring(0.55, 1.0))
    save("effect09", 64, 32, band())
    save("cross_00", 32, 32, star(32))
    save("circle_04", 64, 64, ring(0.55, 1.0))
    save("circle_10", 64, 64, ring(0.4, 1.0))
    save("stone_01", 32, 32, stone())
    w, h, pixel = burst_sheet()
    save("explo_16", w, h, pixel)
    save("effect01", 64, 32, band())
    save("wind_00", 64, 64, swirl())
    save("ice_01", 32, 32, chip((170, 220, 255), points=4))
    save("ice_00", 64, 64, ice())
    save("wind_03", 64, 64, gust())
    save("cross_01", 32, 32, six_rays())
    save("circle_01", 64, 64, ring(0.7, 1.0))
    w, h, pixel = bubble_sheet()
    save("bubble_00", w, h, pixel)
    save("par01", 64, 64, glow_sheet())
    save("s_spiderweb", 64, 64, spider_web())
    save("recite_0", 128, 128, flare_sheet())


if __name__ == "__main__":
    main()
