#!/usr/bin/env python3
"""Writes the demo's title screen and staff roll into content/.

bmp/title/title_bg.png is the title's backdrop (a night sky over the tower, the reference
screen's size); bmp/title/title_menu.png holds the six menu buttons, one row each, with the
normal, hovered and pressed looks side by side; each carries its word (はじめから, つづきから,
設定, ギャラリー, スタッフ, 終了), set in IPA Gothic by pango-view as the battle's name plates;
they glow while hovered or pressed. bmp/title/title_logo.png is the game's name over the
buttons, which data/title_main_tw.dat (48-byte tween records) slides down and fades in as the
title opens. bmp/title/title_gallery.png holds the gallery's thumbnails (the opening's dusk
sky and the tower's night with its moon) over a row of the placeholders that stand for
pictures not yet seen. data/title_main.dat is the title's item file
(252-byte records): the backdrop, and one record that makes the column of buttons with the
results 1 to 6 and the label "select" of the script "title". data/staff.dat is the staff roll
(265-byte records). The gallery: data/title_code.dat (the flag file's scramble code),
data/title_name.dat (64-byte records: "bg01+bg02", the opening's two backgrounds, and "moon",
the moon drawn into the night; each picture shown by the script of its name),
data/title_balloon.dat (each entry's help text, the balloon over its thumbnail) and
data/title_page.dat (the page count of each title section: the main title has one page, on
which the gallery's row of thumbnails stands: seen entries half bright, glowing and
clickable, unseen ones as placeholders). music/bgm02a.wav is the staff roll's own track (a
calm looping arpeggio): the roll's times are the music's, counted from the start of this track,
which the script "title" starts with the roll. Run it again after changing a design.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_battle_pictures as battle_pictures  # noqa: E402
import make_effect_sounds as sounds  # noqa: E402
import make_scenario_pictures as pictures  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BUTTON_W, BUTTON_H, BUTTONS = 240, 40, 6
# The buttons' words, in the order of their results (1 to 6).
BUTTON_WORDS = ["はじめから", "つづきから", "設定", "ギャラリー", "スタッフ", "終了"]


def word_mask(text, w, h):
    """The text in white on black, set in IPA Gothic and centred in a w x h box (a pixel
    higher than the middle): {(u, v): level}."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "word.png")
        subprocess.run(["pango-view", "--font=IPAGothic 13", "--dpi=90", "--margin=0", "--foreground=white",
                        "--background=black", "-q", "--text=" + text, "-o", path], check=True)
        tw, th, rows = battle_pictures.read_png_grey(path)
    ox, oy = (w - tw) // 2, (h - th) // 2 - 1
    return {(x + ox, y + oy): rows[y][x] for y in range(th) for x in range(tw)
            if 0 <= x + ox < w and 0 <= y + oy < h and rows[y][x]}


WORD_MASKS = [word_mask(word, BUTTON_W, BUTTON_H) for word in BUTTON_WORDS]
# The gallery: one thumbnail per name entry, in a row at the lower left.
THUMB_W, THUMB_H, THUMBS, THUMB_X, THUMB_Y, THUMB_STEP = 128, 72, 2, 48, 470, 144
LOGO_W, LOGO_H = 512, 96


def big_mask(text, size, w, h):
    """The text in white on black, set in IPA Gothic at `size` points and centred in w x h."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "logo.png")
        subprocess.run(["pango-view", "--font=IPAGothic %d" % size, "--dpi=90", "--margin=0", "--foreground=white",
                        "--background=black", "-q", "--text=" + text, "-o", path], check=True)
        tw, th, rows = battle_pictures.read_png_grey(path)
    ox, oy = (w - tw) // 2, (h - th) // 2
    return {(x + ox, y + oy): rows[y][x] for y in range(th) for x in range(tw)
            if 0 <= x + ox < w and 0 <= y + oy < h and rows[y][x]}


LOGO_MASK = big_mask("星詠の塔", 44, LOGO_W, LOGO_H)
UNSEEN_MASK = big_mask("？", 24, THUMB_W, THUMB_H)


def logo(x, y):
    """The game's name: pale gold letters in a dark rim, clear around them."""
    level = LOGO_MASK.get((x, y), 0) / 255
    rim = max(LOGO_MASK.get((x + dx, y + dy), 0) for dx in (-2, 0, 2) for dy in (-2, 0, 2)) / 255
    colour = pictures.mix([20, 16, 40], [255, 236, 170], level)
    return [int(v) for v in colour] + [int(255 * max(level, rim * 0.8))]


def gallery(x, y):
    """Row 0: the thumbnails, each a quarter of its picture; row 1: the unseen placeholders."""
    cell, row = x // THUMB_W, y // THUMB_H
    u, v = x % THUMB_W, y % THUMB_H
    if u < 2 or v < 2 or u >= THUMB_W - 2 or v >= THUMB_H - 2:
        return [230, 230, 240, 255]
    if row == 1:
        level = UNSEEN_MASK.get((u, v), 0) / 255
        return [int(c) for c in pictures.mix([50, 50, 64], [200, 200, 215], level)] + [255]
    if cell == 0:
        return pictures.dusk(u * 4, v * 4) + [255]
    # The night with the moon drawn in at (406, 10) of the half-size picture.
    mx, my = u * 4 - 406, v * 4 - 10
    if 0 <= mx < 28 and 0 <= my < 28:
        return pictures.moon(mx, my) + [255]
    return pictures.night(u * 4, v * 4) + [255]


def tween(ident, flags, delay, duration, kind, curve, reverse, values):
    return struct.pack("<iifffiii4f", ident, flags, delay, duration, 0.0, kind, curve, reverse, *values)


def night_sky(x, y):
    sky = pictures.mix([10, 14, 40], [60, 40, 90], y / 576)
    if 700 < x < 780 and y > 200:
        return [40, 36, 60]  # the tower
    if ((x * 73856093) ^ (y * 19349663)) % 997 == 0 and y < 380:
        return [250, 250, 230]
    hill = 470 + 25 * math.sin(x / 90.0)
    return [20, 40, 30] if y > hill else [int(v) for v in sky]


def button(x, y):
    state, row = x // BUTTON_W, y // BUTTON_H
    bx, by = x % BUTTON_W, y % BUTTON_H
    hue = [[90, 140, 220], [90, 200, 140], [200, 170, 80], [180, 110, 210], [220, 120, 120], [140, 140, 150]][row]
    base = pictures.mix(hue, [255, 255, 255], 0.35 * state)
    if bx < 2 or by < 2 or bx >= BUTTON_W - 2 or by >= BUTTON_H - 2:
        return [255, 255, 255, 255] if state else [30, 30, 40, 255]
    shade = 1.0 - 0.3 * by / BUTTON_H
    ground = [v * shade for v in base]
    # The word: white inside a dark rim, legible on every look.
    mask = WORD_MASKS[row]
    level = mask.get((bx, by), 0) / 255
    rim = max(mask.get((bx + dx, by + dy), 0) for dx in (-1, 0, 1) for dy in (-1, 0, 1)) / 255
    ground = pictures.mix(ground, [20, 20, 40], rim * 0.85)
    return [int(v) for v in pictures.mix(ground, [255, 255, 255], level)] + [235]


def text(value, size):
    raw = value.encode("cp932")
    return raw + b"\0" * (size - len(raw))


def item_record(ident, pictures3, layer, flags, count_a, count_b, max_cells, layout, w, h, step_x, step_y, x, y,
                sources, script, label, left, right, name_filter=-1, page=0):
    body = struct.pack("<i", ident) + b"".join(text(p, 32) for p in pictures3)
    body += struct.pack("<12i", layer, flags, count_a, count_b, max_cells, layout, w, h, step_x, step_y, x, y)
    body += b"".join(struct.pack("<2i", *s) for s in sources)
    body += text(script, 32) + text(label, 32) + struct.pack("<4i", left, right, name_filter, page)
    assert len(body) == 252
    return body


def staff_record(kind, value, align=b"C", words=""):
    body = struct.pack("<ii", kind, value) + align + text(words, 256)
    assert len(body) == 265
    return body


# The staff roll: the lines' fonts (10 to 14) are 60, 48, 28, 20 and 16 reference pixels high;
# the roll rises at ROLL_SPEED reference pixels a second, and its last space leaves the closing
# line in the middle of the screen (576 high) when the roll stops and fades out.
STAFF_LINE_HEIGHTS = {10: 60, 11: 48, 12: 28, 13: 20, 14: 16}
ROLL_SPEED = 80
STAFF_CREDITS = [
    ("登場人物", ["ミラ", "アルト", "ゾッド", "クレア", "老師"]),
    ("企画・脚本", ["ヴォストレル制作室"]),
    ("プログラム", ["ヴォストレル エンジン班"]),
    ("グラフィック", ["ヴォストレル 美術班"]),
    ("音楽・効果音", ["星詠楽団"]),
    ("テストプレイ", ["ヴォストレル 検証班"]),
]


def staff_roll():
    """The roll's records: one block from music time 0, as long as its lines take to rise."""
    lines = [(10, "星詠の塔"), (100, 96)]
    for heading, names in STAFF_CREDITS:
        lines.append((12, heading))
        lines += [(13, n) for n in names]
        lines.append((100, 48))
    lines += [(100, 48), (14, "遊んでいただき、ありがとうございました。"), (100, 24), (11, "おわり")]
    last = 576 // 2 - STAFF_LINE_HEIGHTS[11] // 2
    length = sum(what if kind == 100 else STAFF_LINE_HEIGHTS[kind] for kind, what in lines) + last
    roll = [staff_record(0, 0), staff_record(1, int(length * 1000 / ROLL_SPEED))]
    for kind, what in lines:
        roll.append(staff_record(kind, what) if kind == 100 else staff_record(kind, 0, b"C", what))
    roll.append(staff_record(101, last))
    return b"".join(roll)


def staff_music():
    """Four bars of a slow arpeggio in C major, A minor, F major and G major, 6 seconds, looping."""
    rate, beat = sounds.RATE, 0.1875
    chords = [(261.63, 329.63, 392.0, 523.25), (220.0, 261.63, 329.63, 440.0), (174.61, 220.0, 261.63, 349.23),
              (196.0, 246.94, 293.66, 392.0)]
    out = [0.0] * int(32 * beat * rate)
    for bar, chord in enumerate(chords):
        for step in range(8):
            pitch = chord[(0, 1, 2, 3, 2, 1, 2, 1)[step]]
            note = sounds.chime(1.0, pitch, 0.22)
            start = int((bar * 8 + step) * beat * rate)
            for i, v in enumerate(note):
                out[(start + i) % len(out)] += v
        bass = chord[0] / 2
        for i in range(int(8 * beat * rate)):
            t = i / rate
            out[int(bar * 8 * beat * rate) + i] += 0.18 * math.sin(2 * math.pi * bass * t) * math.exp(-1.2 * t) * min(1.0, 50 * t)
    return out


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    pictures.OUT = os.path.join(ROOT, "bmp")
    pictures.save("title/title_bg", 1024, 576, night_sky, alpha=False)
    pictures.save("title/title_menu", BUTTON_W * 3, BUTTON_H * BUTTONS, button)
    pictures.save("title/title_logo", LOGO_W, LOGO_H, logo)
    pictures.save("title/title_gallery", THUMB_W * THUMBS, THUMB_H * 2, gallery)
    menu, thumbs = "title_menu.png", "title_gallery.png"
    items = item_record(1, ["title_bg.png", "", ""], 0, 0, 1, 1, 1, 0, 1024, 576, 0, 0, 0, 0,
                        [(0, 0)] * 3, "", "", -1, -1)
    # The buttons glow while hovered or pressed (flag bit 1).
    items += item_record(2, [menu] * 3, 10, 2, 1, BUTTONS, BUTTONS, 1, BUTTON_W, BUTTON_H, 0, 52, 392, 190,
                         [(0, 0), (BUTTON_W, 0), (BUTTON_W * 2, 0)], "*", "select", 1, -1)
    items += item_record(3, ["title_logo.png", "", ""], 5, 0, 1, 1, 1, 0, LOGO_W, LOGO_H, 0, 0, 256, 64,
                         [(0, 0)] * 3, "", "", -1, -1)
    # The gallery's row on the title's page 1, bound to the name entries from 0: a seen entry is
    # its thumbnail, half bright until hovered (bit 2), glowing (bit 1), and its click calls
    # "gallery" with the entry's number; an unseen one is a placeholder that takes no click.
    items += item_record(4, [thumbs] * 3, 10, 6, THUMBS, 1, THUMBS, 1, THUMB_W, THUMB_H, THUMB_STEP, 0,
                         THUMB_X, THUMB_Y, [(0, 0)] * 3, "*", "gallery", 0, -1, 2, 1)
    items += item_record(5, [thumbs, "", ""], 10, 0, THUMBS, 1, THUMBS, 1, THUMB_W, THUMB_H, THUMB_STEP, 0,
                         THUMB_X, THUMB_Y, [(0, THUMB_H), (0, 0), (0, 0)], "", "", 0, -1, 1, 1)
    write("data/title_main.dat", items)
    # The name slides down 30 pixels into place and fades in, a fifth of a second after the
    # title opens (linear, run backwards: from the full move and no alpha to none and full).
    tweens = tween(3, 3, 0.2, 0.8, 1, 1, 1, (0.0, -30.0, 0.0, 0.0))
    tweens += tween(3, 3, 0.2, 0.8, 4, 1, 1, (1.0, 1.0, 1.0, 0.0))
    write("data/title_main_tw.dat", tweens)

    write("data/title_code.dat", struct.pack("<I", 0x5A17C3E1))
    write("data/title_name.dat", text("bg01+bg02", 64) + text("moon", 64))
    write("data/title_balloon.dat", text("夕暮れと夜の塔", 64) + text("塔の上の月", 64))
    write("data/title_page.dat", struct.pack("<i", 1))

    write("data/staff.dat", staff_roll())
    sounds.save("bgm02a", staff_music(), folder=os.path.join(ROOT, "music"))


if __name__ == "__main__":
    main()
