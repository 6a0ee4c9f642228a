#!/usr/bin/env python3
"""Writes the demo's title screen and staff roll into content/.

bmp/title/title_bg.png is the title's backdrop (a night sky over the tower, the reference
screen's size); bmp/title/title_menu.png holds the six menu buttons, one row each, with the
normal, hovered and pressed looks side by side. data/title_main.dat is the title's item file
(252-byte records): the backdrop, and one record that makes the column of buttons with the
results 1 to 6 and the label "select" of the script "title". data/staff.dat is the staff roll
(265-byte records). The gallery: data/title_code.dat (the flag file's scramble code),
data/title_name.dat (64-byte records, one entry "dusk+night": two pictures, each shown by the
script of its name) and data/title_balloon.dat (the entry's help text). Run it again after
changing a design.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_scenario_pictures as pictures  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BUTTON_W, BUTTON_H, BUTTONS = 240, 40, 6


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
    # A mark at the left tells the buttons apart: as many dots as the button's number.
    if by in range(17, 23) and any(abs(bx - (20 + 14 * k)) < 4 for k in range(row + 1)):
        return [255, 255, 255, 255]
    shade = 1.0 - 0.3 * by / BUTTON_H
    return [v * shade for v in base] + [235]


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


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    pictures.OUT = os.path.join(ROOT, "bmp")
    pictures.save("title/title_bg", 1024, 576, night_sky, alpha=False)
    pictures.save("title/title_menu", BUTTON_W * 3, BUTTON_H * BUTTONS, button)
    menu = "title_menu.png"
    items = item_record(1, ["title_bg.png", "", ""], 0, 0, 1, 1, 1, 0, 1024, 576, 0, 0, 0, 0,
                        [(0, 0)] * 3, "", "", -1, -1)
    items += item_record(2, [menu] * 3, 10, 1, 1, BUTTONS, BUTTONS, 1, BUTTON_W, BUTTON_H, 0, 52, 392, 190,
                         [(0, 0), (BUTTON_W, 0), (BUTTON_W * 2, 0)], "*", "select", 1, -1)
    write("data/title_main.dat", items)

    write("data/title_code.dat", struct.pack("<I", 0x5A17C3E1))
    write("data/title_name.dat", text("dusk+night", 64))
    write("data/title_balloon.dat", text("夕暮れと夜の塔", 64))

    roll = [staff_record(0, 0), staff_record(1, 5000)]
    roll += [staff_record(10, 0, b"C", "星詠の塔"), staff_record(100, 40)]
    for heading, names in (("企画・脚本", ["ヴォストレル制作室"]), ("プログラム", ["ヴォストレル エンジン班"]),
                           ("音楽", ["星詠楽団"])):
        roll.append(staff_record(12, 0, b"C", heading))
        roll += [staff_record(13, 0, b"C", n) for n in names]
        roll.append(staff_record(100, 24))
    roll += [staff_record(11, 0, b"C", "おわり"), staff_record(101, 120)]
    write("data/staff.dat", b"".join(roll))


if __name__ == "__main__":
    main()
