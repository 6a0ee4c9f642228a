#!/usr/bin/env python3
"""Draws the demo's battle pictures into content/bmp/ and content/bmp/battle/.

Grid cells: "bt_grid_11" (the light shading and highlight: a soft white tile with a brighter
rim) and "bt_grid_12" (the dark shading: a plain tile that darkens toward its rim); "waku02"
(the frame of a target cell: a white border, clear inside); "arrow" and "arrow2" (a short
and a long white arrow pointing to the top of the picture); "bt_icon" (the battle font's
icon sheet: 10 x 10 icons of 24 pixels, the first ones element marks); "btl_arrow" (the
sheet of battle pictures 900 and 901: a short and a long arrow side by side) and
"btl_element" (the panel of how the elements relate, picture 910); "btl_button" (the dear
interrupt button, pictures 890 and 891: off above, on below). Run it again after changing
a design.
"""
import math
import os
import struct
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


if __name__ == "__main__":
    main()
