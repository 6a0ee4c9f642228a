#!/usr/bin/env python3
"""Draws the demo's sprite pictures and writes their readable sprite sources.

Writes content/sprite/*.png and content/sprite/*.sprite.json: "message" (the message window's
frame and its eight buttons), "dibo" (the enter cursor with its auto and skip marks), "voice"
(the backlog's voice mark), "walker" (the apprentice of the first field scene: a small
figure in a red coat, four frames breathing as it stands and four running, outlined in dark so
that it reads against the grass) and "leader" (the same figure as the party's leader in the
cave, under the dungeon's motion names STAND1 and RUN1: a sprite leader shows through the
walls). Run it again after changing a design; the build turns each NAME.sprite.json into
NAME.spr with vostrel-sprite.
"""
import json
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprite")


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)

    def save(self, name):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


GLYPHS = {
    "S": "111100111001111", "K": "101101110101101", "I": "111010010010111", "P": "110101110100100",
    "A": "010101111101101", "U": "101101101101111", "T": "111010010010010", "O": "111101101101111",
    "L": "100100100100111", "G": "111100101101111", "M": "101111111101101", "E": "111100110100111",
    "N": "110101101101101", "V": "101101101101010", "Q": "111101101111001", "D": "110101101101110",
    ">": "100010001010100",
}


def text(pic, x, y, s, c, scale=1):
    for k, ch in enumerate(s):
        g = GLYPHS[ch]
        for j in range(5):
            for i in range(3):
                if g[j * 3 + i] == "1":
                    pic.rect(x + (k * 4 + i) * scale, y + j * scale, scale, scale, c)


def write_source(name, source):
    with open(os.path.join(OUT, name + ".sprite.json"), "w", encoding="utf-8") as f:
        json.dump(source, f, ensure_ascii=False, indent=1)
        f.write("\n")


def part(texture, pattern, source, offset):
    return {"texture": texture, "pattern": pattern, "source": list(source), "offset": list(offset)}


BORDER = (200, 216, 255, 255)
FILL = (16, 32, 64, 192)
BUTTONS = ["SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"]
STATES = ["ENABLE", "OVER", "DOWN", "DISABLE"]


def message():
    frame = Picture(256, 128)
    frame.rect(0, 0, 256, 128, FILL)
    for x in range(256):
        for y in (0, 1, 126, 127):
            frame.put(x, y, BORDER)
    for cap in (0, 240):  # rounded caps at both ends
        for y in range(128):
            for x in range(16):
                edge = x if cap == 0 else 15 - x
                r = 6
                dy = max(0, r - y, y - (127 - r))
                dx = max(0, r - edge)
                if dx * dx + dy * dy > r * r:
                    frame.put(cap + x, y, (0, 0, 0, 0))
                elif edge < 2 or dx * dx + dy * dy > (r - 2) * (r - 2):
                    frame.put(cap + x, y, BORDER)
    frame.save("msgframe.png")

    buttons = Picture(256, 128)
    looks = {"ENABLE": ((32, 48, 96, 224), (255, 255, 255, 255)), "OVER": ((64, 96, 192, 240), (255, 255, 160, 255)),
             "DOWN": ((16, 24, 48, 240), (200, 200, 200, 255)), "DISABLE": ((48, 48, 48, 160), (128, 128, 128, 255))}
    for row, name in enumerate(BUTTONS):
        for col, state in enumerate(STATES):
            back, ink = looks[state]
            x, y = col * 48, row * 16
            buttons.rect(x + 1, y + 1, 46, 14, back)
            shift = 1 if state == "DOWN" else 0
            text(buttons, x + (48 - len(name) * 8 + 2) // 2 + shift, y + 3 + shift, name, ink, 2)
    buttons.save("msgbutton.png")

    # The frame stands on the view's bottom left: offsets are reference pixels above it.
    parts = [part(0, 0, (0, 0, 16, 128), (180, -136))]
    x = 196
    for width in (224, 224, 184):
        parts.append(part(0, 0, (16, 0, width, 128), (x, -136)))
        x += width
    parts.append(part(0, 0, (240, 0, 16, 128), (x, -136)))
    animations = {"FRAME": "p0"}
    for i, name in enumerate(BUTTONS):
        for s, state in enumerate(STATES):
            pattern = 1 + i * 4 + s
            parts.append(part(1, pattern, (s * 48, i * 16, 48, 16), (428 + 52 * i, -156)))
            animations[name + "_" + state] = "p%d" % pattern
    # Pattern 0's points: the enter cursor, the name line and the first text line.
    points = [[[826, -16], [204, -113], [204, -105]]]
    write_source("message", {"format": "SPA5",
                             "textures": [{"file": "msgframe.png", "blend": 0}, {"file": "msgbutton.png", "blend": 0}],
                             "parts": parts, "points": points, "animations": animations})


def dibo():
    pic = Picture(64, 32)
    white, dark = (255, 255, 255, 255), (32, 32, 48, 255)
    for j in range(8):  # the triangle, outlined
        for i in range(12):
            if j * 6 // 8 <= i < 12 - j * 6 // 8:
                inside = j < 7 and j * 6 // 8 < i < 11 - j * 6 // 8
                pic.put(i, j, white if inside else dark)
    pic.rect(16, 0, 13, 9, (64, 160, 96, 255))
    text(pic, 17, 2, "A", white)
    text(pic, 21, 2, "U", white)
    text(pic, 25, 2, "T", white)
    pic.rect(32, 0, 13, 9, (160, 96, 64, 255))
    text(pic, 33, 2, ">>", white)
    pic.rect(16, 12, 13, 9, (96, 224, 128, 255))
    text(pic, 17, 14, "AUT", white)
    pic.rect(32, 12, 13, 9, (224, 128, 96, 255))
    text(pic, 33, 14, ">>", white)
    pic.save("dibo.png")

    tri = (0, 0, 12, 8)
    parts = [part(0, p, tri, (-6, -10 + dy)) for p, dy in enumerate((0, 1, 2, 1))]
    for base, (mark, lit) in ((4, ((16, 0, 13, 9), (16, 12, 13, 9))), (8, ((32, 0, 13, 9), (32, 12, 13, 9)))):
        parts.append(part(0, base, mark, (-6, -24)))      # the mark rises in
        parts.append(part(0, base + 1, mark, (-6, -20)))
        parts.append(part(0, base + 2, lit, (-6, -20)))   # lit, over the triangle
        parts.append(part(0, base + 2, tri, (-6, -10)))
        parts.append(part(0, base + 3, mark, (-6, -20)))
        parts.append(part(0, base + 3, tri, (-6, -9)))
    animations = {"STANDARD": "s120 p0-3",
                  "AUTO_BEGIN": "s80 p4,5", "AUTO": "s300 p6,7", "AUTO_END": "s80 p5,4",
                  "SKIP_BEGIN": "s60 p8,9", "SKIP": "s150 p10,11", "SKIP_END": "s60 p9,8"}
    write_source("dibo", {"format": "SPA4", "textures": [{"file": "dibo.png", "blend": 0}], "parts": parts,
                          "animations": animations})


def voice():
    pic = Picture(16, 16)
    c = (255, 255, 160, 255)
    pic.rect(0, 3, 3, 4, c)
    for j in range(10):
        for i in range(3, 7):
            if abs(j - 4.5) <= (i - 2) * 1.6:
                pic.put(i, j, c)
    for j in (2, 3, 4, 5, 6, 7):
        pic.put(8, j, c)
    for j in (0, 1, 2, 7, 8, 9):
        pic.put(11 - (1 if j in (0, 9) else 0), j, c)
    for j in (3, 4, 5, 6):
        pic.put(11, j, c)
    pic.save("voice.png")
    speaker, wave1, wave2 = (0, 0, 7, 10), (8, 0, 1, 10), (10, 0, 2, 10)
    parts = [part(0, 0, speaker, (-6, -5)),
             part(0, 1, speaker, (-6, -5)), part(0, 1, wave1, (2, -5)),
             part(0, 2, speaker, (-6, -5)), part(0, 2, wave1, (2, -5)), part(0, 2, wave2, (4, -5))]
    write_source("voice", {"format": "SPA2", "textures": [{"file": "voice.png", "blend": 0}], "parts": parts,
                           "animations": {"VOICE": "s200 p0-2"}})


def walker_frame(pic, x0, bob, stride):
    """One 16 x 32 frame at column x0: `bob` lowers the body, `stride` (-2..2) swings the legs."""
    hair, skin, eye = (236, 214, 160, 255), (248, 208, 176, 255), (40, 32, 48, 255)
    coat, coat_dark, belt = (196, 44, 44, 255), (136, 24, 28, 255), (96, 60, 32, 255)
    collar, legs, shoes = (240, 236, 220, 255), (88, 88, 108, 255), (60, 40, 28, 255)
    body = Picture(16, 32)
    top = 3 + bob
    body.rect(5, top, 6, 3, hair)                   # hair
    body.rect(5, top + 3, 6, 4, skin)               # face
    body.rect(4, top + 1, 1, 4, hair)
    body.put(6, top + 4, eye)
    body.put(9, top + 4, eye)
    body.rect(6, top + 7, 4, 1, collar)
    body.rect(4, top + 8, 8, 10, coat)              # coat
    body.rect(4, top + 8, 1, 10, coat_dark)
    body.rect(4, top + 14, 8, 1, belt)
    body.rect(2, top + 9, 2, 7, coat_dark)          # arms, swinging against the legs
    body.rect(12, top + 9, 2, 7, coat_dark)
    body.rect(2, top + 16 - max(0, stride), 2, 2, skin)
    body.rect(12, top + 16 - max(0, -stride), 2, 2, skin)
    feet = 29
    for leg_x, swing in ((5, stride), (9, -stride)):  # legs from the coat's hem to the feet
        body.rect(leg_x + swing, top + 18, 2, feet - (top + 18), legs)
        body.rect(leg_x + swing - (1 if swing < 0 else 0), feet, 3, 2, shoes)
    outline = (24, 20, 28, 255)
    for y in range(32):
        for x in range(16):
            if body.px[y][x][3]:
                pic.put(x0 + x, y, body.px[y][x])
            elif any(0 <= x + dx < 16 and 0 <= y + dy < 32 and body.px[y + dy][x + dx][3]
                     for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                pic.put(x0 + x, y, outline)


def walker():
    pic = Picture(128, 32)
    frames = [(0, 0), (1, 0), (1, 0), (0, 0), (0, 2), (1, 0), (0, -2), (1, 0)]
    for n, (bob, stride) in enumerate(frames):
        walker_frame(pic, n * 16, bob, stride)
    pic.save("walker.png")
    parts = [part(0, n, (n * 16, 0, 16, 32), (-8, -32)) for n in range(8)]
    animations = {}
    for d in range(8):
        animations["STAND_%d" % d] = "s200 p0-3"
        animations["RUN_%d" % d] = "s100 p4-7"
    write_source("walker", {"format": "SPA4", "textures": [{"file": "walker.png", "blend": 0}], "parts": parts,
                            "animations": animations})
    # The cave's leader: one view (direction mode 1), standing and running.
    write_source("leader", {"format": "SPA4", "textures": [{"file": "walker.png", "blend": 0}], "parts": parts,
                            "animations": {"STAND1": "s200 p0-3", "RUN1": "s100 p4-7"}})


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    message()
    dibo()
    voice()
    walker()
