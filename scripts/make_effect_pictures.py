#!/usr/bin/env python3
"""Draws the demo's effect pictures into content/bmp/effect/.

"firefly" and "ball_02" are soft round glows (the scene particles and thunder-ball sparks);
"thunder_00", "thunder_04" and "thunder_10" are bolt ribbons: every quarter of the picture's
width is one strip, bright in its middle and fading to its edges, with a little flicker down
its length. Run it again after changing a design.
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


def main():
    os.makedirs(OUT, exist_ok=True)
    save("firefly", 32, 32, glow((200, 255, 120)))
    save("ball_02", 32, 32, glow((255, 200, 140), core=0.35))
    save("thunder_00", 64, 64, bolt((200, 160, 255)))
    save("thunder_04", 64, 64, bolt((120, 170, 255)))
    save("thunder_10", 64, 64, bolt((255, 230, 160)))


if __name__ == "__main__":
    main()
