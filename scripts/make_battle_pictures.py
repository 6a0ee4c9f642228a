#!/usr/bin/env python3
"""Draws the demo's battle pictures into content/bmp/ and content/bmp/battle/.

Grid cells: "bt_grid_11" (the light shading and highlight: a soft white tile with a brighter
rim) and "bt_grid_12" (the dark shading: a plain tile that darkens toward its rim); "waku02"
(the frame of a target cell: a white border, clear inside); "arrow" and "arrow2" (a short
and a long white arrow pointing to the top of the picture); "bt_icon" (the battle font's
icon sheet: 10 x 10 icons of 24 pixels, the first ones element marks); "btl_arrow" (the
sheet of battle pictures 900 and 901: a short and a long arrow side by side) and
"btl_element" (the panel of how the elements relate, picture 910); "btl_button" (the dear
interrupt button, pictures 890 and 891: off above, on below); "btl_status" (the status
panels and plates, the popped HP gauge, condition icons and the preview box: see
`status_sheet` for its layout, which content/data/btImage.table.json cuts out). The names on
the name plates are set in IPA Gothic by pango-view (fonts-ipafont-gothic, libpango1.0-tools).
Run it again after changing a design.
"""
import math
import os
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "bmp")


def save(path, w, h, pixel):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            row += bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    full = os.path.join(ROOT, path + ".png")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def rim(x, y, size):
    """Distance in pixels from the nearest edge."""
    return min(x, y, size - 1 - x, size - 1 - y)


def light_tile(x, y, size=32):
    e = rim(x, y, size)
    a = 255 if e < 2 else 150
    return (255, 255, 255, a)


def dark_tile(x, y, size=32):
    e = rim(x, y, size)
    v = 255 - min(e, 8) * 8
    return (v, v, v, 255)


def frame(x, y, size=32):
    e = rim(x, y, size)
    if e < 3:
        return (255, 255, 255, 255)
    if e < 4:
        return (255, 255, 255, 128)
    return (255, 255, 255, 0)


def arrow_shape(px, py, w, h, head):
    """An arrow pointing up in a w x h box: a head of `head` pixels, then a shaft."""
    cx = w / 2
    if py < head:
        half = (py + 1) / head * (w / 2 - 1)
        return abs(px + 0.5 - cx) <= half
    return abs(px + 0.5 - cx) <= w / 6 and py < h - 1


def arrow(w, h, head):
    def pixel(x, y):
        return (255, 255, 255, 255) if arrow_shape(x, y, w, h, head) else (255, 255, 255, 0)
    return pixel


ELEMENTS = [(255, 96, 64), (64, 144, 255), (96, 200, 80), (255, 240, 160), (150, 90, 200)]


def icon_sheet(x, y):
    n = (y // 24) * 10 + x // 24
    cx, cy = x % 24 + 0.5 - 12, y % 24 + 0.5 - 12
    if n < len(ELEMENTS):
        d = math.hypot(cx, cy)
        if d < 9:
            return ELEMENTS[n] + ((255,) if d < 8 else (128,))
    elif n < 20:
        if abs(cx) < 7 and abs(cy) < 7:
            v = 120 + n * 6
            return (v, v, v, 255)
    elif n == POISON_ICON:
        return poison_drop(cx, cy)
    return (0, 0, 0, 0)


# The poison mark (the menus' "{14}"): a purple drop, pointed at the top, with a pale green
# gleam, in a dark rim.
POISON_ICON = 0x14


def poison_drop(cx, cy):
    # A circle of radius 6.5 round (0, 3) under a point at (0, -10) joined by its tangents.
    r, oy, tip = 6.5, 3.0, -10.0
    d = math.hypot(cx, cy - oy)
    inside = d < r
    if not inside and tip < cy < oy:
        half = r * (cy - tip) / (oy - tip) * 1.15
        inside = abs(cx) < half
    edge = d < r + 1.2 or (tip - 1.2 < cy < oy and abs(cx) < r * (cy - tip + 1.2) / (oy - tip) * 1.15 + 1.2)
    if inside:
        if math.hypot(cx + 2.2, cy - 1.0) < 1.8:
            return (200, 255, 170, 255)
        return (150, 50, 190, 255)
    if edge:
        return (40, 10, 50, 255)
    return (0, 0, 0, 0)


def arrow_sheet(x, y):
    if x < 16:
        return arrow(16, 16, 7)(x, y)
    return arrow(16, 16, 5)(x - 16, y)


def element_panel(x, y):
    size = 128
    e = rim(x, y, size)
    if e < 2:
        return (230, 220, 180, 255)
    base = (20, 24, 40, 210)
    centre = size / 2
    for i, colour in enumerate(ELEMENTS):
        a = -math.pi / 2 + i * 2 * math.pi / len(ELEMENTS)
        ex, ey = centre + math.cos(a) * 40, centre + math.sin(a) * 40
        d = math.hypot(x + 0.5 - ex, y + 0.5 - ey)
        if d < 12:
            return colour + (255,)
    # Rings joining the marks: who is strong against whom.
    d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
    if abs(d - 40) < 1.2:
        return (200, 200, 200, 255)
    return base


def interrupt_button(x, y):
    """Two 64 x 32 buttons: a dim plate with a hollow ring (off), a golden one (on)."""
    on = y >= 32
    y %= 32
    dx = max(0.0, abs(x + 0.5 - 32) - 16)
    d = math.hypot(dx, y + 0.5 - 16)
    if d > 15:
        return (0, 0, 0, 0)
    if d > 13:
        return (240, 230, 200, 255)
    ring = math.hypot(x + 0.5 - 32, y + 0.5 - 16)
    if abs(ring - 7) < 2 or (on and ring < 5):
        return (255, 240, 160, 255) if on else (200, 200, 220, 255)
    return (170, 110, 30, 230) if on else (40, 48, 80, 220)


# The status sheet (512 x 1024, the lower part free). Faces 176 x 80 (pivot right middle): race 1 and 2 side by
# side, rows for pictures 500 (normal), 600 (commanded) and 700 (fallen); races 10 and 20 likewise from y 320. Right of them the
# name plates (1000 + character, 48 x 14) with the unit's name (btText group 1). Digit rows from y 240; gauges, plate pieces and
# the preview box at y 268; condition icons 10 to 26 (24 x 24) and the icon backing at y 296.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001010010010", "111101111101111", "111101111001111"]
RACES = {1: (230, 120, 80), 2: (90, 150, 240), 10: (95, 105, 140), 20: (200, 120, 170)}
PLATES = {1: (200, 90, 60), 2: (60, 110, 200), 101: (150, 120, 60), 102: (90, 150, 80), 103: (160, 70, 160),
          3: (70, 80, 110), 4: (170, 120, 190), 104: (170, 50, 45)}
# The names on the plates: the unit kinds drawn by each character (content/data/btUnit.table.json).
PLATE_NAMES = {1: "アルト", 2: "ミラ", 101: "スライム", 102: "ゴーレム", 103: "ゴーレム", 3: "ゾッド", 4: "クレア",
               104: "ドラゴン"}
PLATE_W, PLATE_H = 48, 14


def read_png_grey(path):
    """The first channel of an 8-bit RGB or RGBA PNG, as rows of bytes."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h, channels = 8, b"", 0, 0, 3
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "an 8-bit RGB(A) picture"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * channels, [], bytearray(w * channels)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[0::channels]))
        prev = line
    return w, h, rows


def name_mask(text, w, h):
    """The text in white on black, set in IPA Gothic and centred in a w x h box: {(u, v): level}."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "name.png")
        subprocess.run(["pango-view", "--font=IPAGothic 8", "--dpi=90", "--margin=0", "--foreground=white",
                        "--background=black", "-q", "--text=" + text, "-o", path], check=True)
        tw, th, rows = read_png_grey(path)
    ox, oy = (w - tw) // 2, (h - th) // 2
    return {(x + ox, y + oy): rows[y][x] for y in range(th) for x in range(tw)
            if 0 <= x + ox < w and 0 <= y + oy < h and rows[y][x]}


NAME_MASKS = {}


def plate_pixel(key, u, v):
    if key not in NAME_MASKS:
        NAME_MASKS[key] = name_mask(PLATE_NAMES[key], PLATE_W - 2, PLATE_H - 2)
    if min(u, v, PLATE_W - 1 - u, PLATE_H - 1 - v) < 1:
        return (255, 255, 255, 255)
    c = PLATES[key]
    level = NAME_MASKS[key].get((u - 1, v - 1), 0) / 255
    return tuple(x + (255 - x) * level for x in c) + (230,)
ICONS = [(230, 60, 60), (60, 200, 90), (240, 200, 40), (120, 80, 220), (60, 200, 220), (240, 130, 40),
         (200, 200, 200), (150, 90, 60), (250, 110, 200), (80, 120, 200), (180, 230, 90), (255, 80, 140),
         (110, 110, 110), (40, 160, 140), (220, 170, 120), (160, 40, 40), (90, 200, 250)]
DIGIT_ROWS = {170: (0, 240, 10, 14), 260: (0, 256, 8, 12), 270: (100, 256, 7, 10), 160: (100, 240, 7, 10)}


def digit_pixel(d, u, v, w, h):
    """Digit d drawn from its 3 x 5 pattern into a w x h cell with a one-pixel margin."""
    gx = int((u - 1) * 3 / max(1, w - 2)) if 1 <= u < w - 1 else -1
    gy = int((v - 1) * 5 / max(1, h - 2)) if 1 <= v < h - 1 else -1
    return 0 <= gx < 3 and 0 <= gy < 5 and DIGITS[d][gy * 3 + gx] == "1"


def face_pixel(race, base, u, v):
    e = rim(u, v, 80) if False else min(u, v, 175 - u, 79 - v)
    if base == 600:
        border = (255, 220, 120)
    elif base == 700:
        border = (110, 110, 110)
    else:
        border = (200, 200, 220)
    if e < 2:
        return border + (255,)
    d = math.hypot(u + 0.5 - 26, v + 0.5 - 28)
    if d < 22:
        c = RACES[race]
        if base == 700:
            g = sum(c) // 3 // 2
            c = (g, g, g)
        shade = 1.0 - d / 44
        return tuple(x * (0.6 + shade) for x in c) + (255,)
    if abs(d - 23) < 1.5:
        return border + (255,)
    return (16, 20, 40, 200) if base != 700 else (30, 30, 30, 200)


def status_sheet(x, y):
    if y >= 320:
        # The faces of the second pair of the party (races 10 and 20) below the rest.
        if x < 352 and y < 560:
            race = (10, 20)[x // 176]
            base = (500, 600, 700)[(y - 320) // 80]
            return face_pixel(race, base, x % 176, (y - 320) % 80)
        return (0, 0, 0, 0)
    if y < 240:
        if x < 352:
            race = 1 + x // 176
            base = (500, 600, 700)[y // 80]
            return face_pixel(race, base, x % 176, y % 80)
        k = (y // 16)
        keys = list(PLATES)
        if x < 352 + PLATE_W and k < len(keys) and y % 16 < PLATE_H:
            return plate_pixel(keys[k], x - 352, y % 16)
        return (0, 0, 0, 0)
    for row_id, (rx, ry, w, h) in DIGIT_ROWS.items():
        if ry <= y < ry + h and rx <= x < rx + 10 * w:
            d = (x - rx) // w
            on = digit_pixel(d, (x - rx) % w, y - ry, w, h)
            return (255, 255, 255, 255) if on else (0, 0, 0, 0)
    if 256 <= y < 268 and 200 <= x < 206:  # separator 390
        u, v = x - 200, y - 256
        return (255, 255, 255, 255) if abs((5 - u) * 2 - v) <= 1 else (0, 0, 0, 0)
    if 268 <= y < 296:
        return bar_pixel(x, y - 268)
    if 296 <= y < 320:
        n = x // 24
        u, v = x % 24 + 0.5 - 12, y - 296 + 0.5 - 12
        d = math.hypot(u, v)
        if n < len(ICONS):
            if d < 10:
                edge = d > 8.5
                c = (255, 255, 255) if edge else ICONS[n]
                # A mark in the middle: a bar for even kinds, a dot for odd ones.
                if not edge and ((n % 2 == 0 and abs(v) < 2 and abs(u) < 5) or (n % 2 == 1 and d < 3)):
                    c = (255, 255, 255)
                return c + (255,)
            return (0, 0, 0, 0)
        if n == 17 or n == 18:  # icon backing 810: 28 x 24 dark disc (spans two cells)
            u, v = x - 17 * 24 + 0.5 - 14, y - 296 + 0.5 - 12
            return (0, 0, 0, 160) if math.hypot(u, v) < 12 else (0, 0, 0, 0)
    return (0, 0, 0, 0)


# Bars at y 268: (x, width, height, colour) in sheet order; see the btImage rows.
BARS = [(0, 80, 6, "hp"), (84, 64, 6, "mp"), (152, 66, 10, "frame"), (222, 98, 10, "frame"),
        (324, 62, 6, "hp"), (390, 94, 6, "hp")]
BARS2 = [(0, 62, 6, "red"), (66, 94, 6, "red"), (164, 16, 16, "cap"), (184, 84, 12, "frame"),
         (272, 80, 6, "hp_light"), (356, 80, 6, "mp_light"), (440, 60, 6, "white")]


def bar_pixel(x, v):
    table, oy = (BARS, 0) if v < 12 else (BARS2, 12)
    v -= oy
    for bx, w, h, kind in table:
        if bx <= x < bx + w and v < h:
            u = x - bx
            e = min(u, v, w - 1 - u, h - 1 - v)
            if kind == "frame":
                return (230, 230, 240, 255) if e < 1 else (10, 10, 20, 200)
            if kind == "cap":
                return (230, 230, 240, 255) if e < 2 else (60, 60, 90, 230)
            t = 1.0 - v / max(1, h - 1) * 0.4
            colours = {"hp": (90, 230, 110), "mp": (90, 140, 255), "red": (240, 60, 50),
                       "hp_light": (200, 255, 200), "mp_light": (200, 220, 255), "white": (255, 255, 255)}
            a = 150 if kind.endswith("light") else 255
            return tuple(c * t for c in colours[kind]) + (a,)
    return (0, 0, 0, 0)


def main():
    save("battle/bt_grid_11", 32, 32, light_tile)
    save("battle/bt_grid_12", 32, 32, dark_tile)
    save("battle/waku02", 32, 32, frame)
    save("battle/arrow", 32, 32, arrow(32, 32, 14))
    save("battle/arrow2", 32, 64, arrow(32, 64, 14))
    save("battle/bt_icon", 240, 240, icon_sheet)
    save("btl_arrow", 32, 16, arrow_sheet)
    save("btl_element", 128, 128, element_panel)
    save("btl_button", 64, 64, interrupt_button)
    save("btl_status", 512, 1024, status_sheet)


if __name__ == "__main__":
    main()
