#!/usr/bin/env python3
"""Writes the demo's battle figures: articulated projects content/articulated/chNNN.* (a
project, one animation pack, one cell map and its 64 x 64 picture each).

ch001 to ch004 are the party (Alto in a red tunic, Mira in a green robe, zod in dark armour with
a long sword, Clare in a white robe with a staff), facing left towards the enemies; ch101 is the
slime, ch102 the goblin, ch103 the stone golem and ch104 the dragon (a teal body on four legs, a
raised neck and horned head, wings and a tail), facing right. The colours keep clear of those the
program-run tests look for in effects (flame, white, smoke, blue crosses, red streaks, a red tunic,
brown ghosts), also where texture filtering blends two of them. Every figure has "stand", "run",
"attack" and "death"; the party, the slime and the dragon a "damage"; the goblin its
damage pose "hurt" and its recovery "recover" (the battle's "damage_01" and "damage_03",
mapped in content/data/btSch102.value.json); the enemies an alert stand "stand_2". The figure
stands on the model's origin, one model unit being a picture pixel times the root's scale.
Run it again after changing a design.
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "articulated")
FPS = 30


def save_png(path, w, h, pixels):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            row += bytes(pixels.get((x, y), (0, 0, 0, 0)))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c[:3]) + (255,)


class Sheet:
    """The 64 x 64 picture with its named cells."""

    def __init__(self):
        self.pixels = {}
        self.cells = []

    def cell(self, name, x, y, w, h, paint):
        self.cells.append((name, x, y, w, h))
        for j in range(h):
            for i in range(w):
                c = paint(i, j, w, h)
                if c:
                    self.pixels[(x + i, y + j)] = c


def box(colour, edge=0.6):
    def paint(i, j, w, h):
        rim = i == 0 or j == 0 or i == w - 1 or j == h - 1
        return shade(colour, edge) if rim else shade(colour, 1.0)
    return paint


def head(skin, hair, face):
    def paint(i, j, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        if (i - cx) ** 2 + (j - cy) ** 2 > (w / 2) ** 2:
            return None
        if j < h * 0.35 or (face > 0 and i < w * 0.3) or (face < 0 and i > w * 0.7):
            return shade(hair, 1.0)
        eye_x = int(w * 0.7) if face > 0 else int(w * 0.3) - 1
        if j == int(h * 0.5) and i == eye_x:
            return (30, 20, 20, 255)
        return shade(skin, 1.0)
    return paint


def blob(colour):
    def paint(i, j, w, h):
        cx = (w - 1) / 2
        dx, dy = (i - cx) / (w / 2), (j - h + 0.5) / h
        if dx * dx + dy * dy > 1:
            return None
        if 0.25 * h < j < 0.45 * h and (abs(i - w * 0.45) < 1.5 or abs(i - w * 0.7) < 1.5):
            return (40, 30, 20, 255)
        return shade(colour, 1.15 if j < h * 0.3 and i < w * 0.5 else 1.0)
    return paint


def key(t, value, ip="linear"):
    return '<key time="%d" ipType="%s"><value>%s</value></key>' % (t, ip, value)


def attr(tag, keys):
    return '<attribute tag="%s">%s</attribute>' % (tag, "".join(keys))


def part_anime(name, attrs):
    return "<partAnime><partName>%s</partName><attributes>%s</attributes></partAnime>" % (name, "".join(attrs))


def track(tag, points, ip="linear"):
    return attr(tag, [key(t, v, ip) for t, v in points])


class Figure:
    """A model: parts (name, parent, cell, x, y, priority) and animations."""

    def __init__(self, name, scale, parts):
        self.name = name
        self.scale = scale
        self.parts = parts
        self.animes = []

    def anime(self, name, frames, moves):
        """moves: part name -> list of attributes (besides the cell, place and priority)."""
        body = [part_anime("root", [track("SCLX", [(0, self.scale)]), track("SCLY", [(0, self.scale)])] +
                           moves.get("root", []))]
        for (part, _parent, cell, x, y, prio) in self.parts:
            attrs = [attr("CELL", [key(0, "<mapId>0</mapId><name>%s</name>" % cell, "none")]),
                     track("HIDE", [(0, 0)], "none"), track("PRIO", [(0, prio)], "none")]
            extra = moves.get(part, [])
            tags = {a.split('"')[1] for a in extra}
            if "POSX" not in tags:
                attrs.append(track("POSX", [(0, x)], "none"))
            if "POSY" not in tags:
                attrs.append(track("POSY", [(0, y)], "none"))
            body.append(part_anime(part, attrs + extra))
        self.animes.append("<anime><name>%s</name><settings><fps>%d</fps><frameCount>%d</frameCount>"
                           "<sortMode>prio</sortMode></settings><partAnimes>%s</partAnimes></anime>" %
                           (name, FPS, frames, "".join(body)))

    def write(self, sheet):
        n = self.name
        parts = ['<value><name>root</name><arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>null</type>'
                 '<inheritType>parent</inheritType><alphaBlendType>mix</alphaBlendType><show>1</show></value>']
        index = {"root": 0}
        for i, (part, parent, _cell, _x, _y, _prio) in enumerate(self.parts, 1):
            index[part] = i
            parts.append("<value><name>%s</name><arrayIndex>%d</arrayIndex><parentIndex>%d</parentIndex>"
                         "<type>normal</type><inheritType>parent</inheritType><alphaBlendType>mix</alphaBlendType>"
                         "<show>1</show></value>" % (part, i, index[parent]))
        head_comment = "<!-- Written by scripts/make_battle_figures.py. -->"
        with open(os.path.join(ROOT, n + ".ssae"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n%s\n<SpriteStudioAnimePack '
                    'version="1.00.00"><name>%s</name><Model><partList>%s</partList></Model><cellmapNames>'
                    "<value>%s.ssce</value></cellmapNames><animeList>%s</animeList></SpriteStudioAnimePack>\n" %
                    (head_comment, n, "".join(parts), n, "".join(self.animes)))
        cells = "".join("<cell><name>%s</name><pos>%d %d</pos><size>%d %d</size><pivot>0 0</pivot>"
                        "<rotated>0</rotated></cell>" % c for c in sheet.cells)
        with open(os.path.join(ROOT, n + ".ssce"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n%s\n<SpriteStudioCellMap '
                    'version="1.00.00"><name>%s</name><imagePath>%s.png</imagePath><pixelSize>64 64</pixelSize>'
                    "<overrideTexSettings>1</overrideTexSettings><wrapMode>clamp</wrapMode>"
                    "<filterMode>nearest</filterMode><cells>%s</cells></SpriteStudioCellMap>\n" %
                    (head_comment, n, n, cells))
        with open(os.path.join(ROOT, n + ".sspj"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="utf-8" standalone="yes"?>\n%s\n<SpriteStudioProject '
                    'version="1.00.00"><name>%s</name><settings><animeBaseDirectory></animeBaseDirectory>'
                    "<cellMapBaseDirectory></cellMapBaseDirectory><imageBaseDirectory></imageBaseDirectory>"
                    "</settings><cellmapNames><value>%s.ssce</value></cellmapNames><animepackNames>"
                    "<value>%s.ssae</value></animepackNames></SpriteStudioProject>\n" % (head_comment, n, n, n))
        save_png(os.path.join(ROOT, n + ".png"), 64, 64, sheet.pixels)


def blade(colour, hilt):
    """A weapon held upright: the shaft in `colour`, its lower end (the hilt or the staff's
    foot) in `hilt`."""
    def paint(i, j, w, h):
        if j >= h - 4:
            return shade(hilt, 1.0)
        return shade(colour, 1.25 if i == 0 else 1.0)
    return paint


def orb(colour):
    def paint(i, j, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        if (i - cx) ** 2 + (j - cy) ** 2 > (w / 2) ** 2:
            return None
        return shade(colour, 1.15 if i < cx and j < cy else 1.0)
    return paint


def humanoid(name, scale, face, tunic, skin, hair, legs, big=False, damage="damage", alert=False, weapon=None):
    """A figure standing on its feet, facing right (face 1) or left (-1); an alert enemy also
    has "stand_2". `weapon` is ("sword", blade colour, hilt colour) or ("staff", shaft colour,
    orb colour): held upright in the front hand."""
    sheet = Sheet()
    bw, bh = (20, 22) if big else (12, 16)
    sheet.cell("body", 0, 0, bw, bh, box(tunic))
    sheet.cell("head", 24, 0, 12, 12, head(skin, hair, face))
    sheet.cell("leg", 40, 0, 5, 14, box(legs))
    sheet.cell("arm", 48, 0, 4, 13, box(shade(tunic, 0.85)))
    hip = 14
    body_y = hip + bh / 2 - 1
    head_y = bh / 2 + 5
    f = face
    parts = [("body", "root", "body", 0, body_y, 2), ("head", "body", "head", f, head_y, 3),
             ("leg_b", "root", "leg", -2 * f, 7, 0), ("leg_f", "root", "leg", 2 * f, 7, 1),
             ("arm_b", "body", "arm", -bw / 2 * f, 0, 1), ("arm_f", "body", "arm", bw / 2 * f, 0, 4)]
    if weapon:
        kind, shaft, end = weapon
        if kind == "sword":
            sheet.cell("weapon", 0, 24, 3, 22, blade(shaft, end))
            parts.append(("weapon", "arm_f", "weapon", 0, 1, 5))
        else:
            sheet.cell("weapon", 0, 24, 2, 30, blade(shaft, shaft))
            sheet.cell("orb", 4, 24, 6, 6, orb(end))
            parts.append(("weapon", "arm_f", "weapon", 0, 3, 5))
            parts.append(("orb", "weapon", "orb", 0, 17, 6))
    fig = Figure(name, scale, parts)
    fig.anime("stand", 40, {"body": [track("POSY", [(0, body_y), (20, body_y - 1), (39, body_y)])],
                             "arm_f": [track("ROTZ", [(0, 0), (20, -6 * f), (39, 0)])]})
    fig.anime("run", 30, {
        "body": [track("POSY", [(0, body_y), (7, body_y + 2), (15, body_y), (22, body_y + 2), (29, body_y)]),
                 track("ROTZ", [(0, 10 * f)], "none")],
        "leg_b": [track("POSX", [(0, -5 * f), (15, 5 * f), (29, -5 * f)])],
        "leg_f": [track("POSX", [(0, 5 * f), (15, -5 * f), (29, 5 * f)])],
        "arm_f": [track("ROTZ", [(0, -35 * f), (15, 35 * f), (29, -35 * f)])],
        "arm_b": [track("ROTZ", [(0, 35 * f), (15, -35 * f), (29, 35 * f)])]})
    fig.anime("attack", 18, {
        "root": [track("POSX", [(0, 0), (6, 10 * f), (17, 0)])],
        "arm_f": [track("ROTZ", [(0, 0), (6, -110 * f), (10, -40 * f), (17, 0)])]})
    lean = [track("ROTZ", [(0, 0), (3, -35 * f), (10, -35 * f), (14, 0)]),
            track("POSX", [(0, 0), (3, -6 * f), (10, -6 * f), (14, 0)])]
    if damage == "damage":
        fig.anime("damage", 15, {"body": lean})
    else:
        fig.anime("hurt", 9, {"body": [track("ROTZ", [(0, 0), (4, -24 * f), (8, -24 * f)]),
                                       track("POSX", [(0, 0), (4, -4 * f), (8, -4 * f)])]})
        fig.anime("recover", 9, {"body": [track("ROTZ", [(0, -24 * f), (8, 0)]),
                                          track("POSX", [(0, -4 * f), (8, 0)])]})
    # Lying on its back from the first frame: the idle "death" plays all but frozen.
    fig.anime("death", 30, {"root": [track("ROTZ", [(0, -90 * f)], "none"), track("POSY", [(0, 6 * scale)], "none"),
                                     track("POSX", [(0, 0)], "none")]})
    if alert:
        fig.anime("stand_2", 20, {"body": [track("POSY", [(0, body_y - 2), (10, body_y - 3), (19, body_y - 2)]),
                                           track("ROTZ", [(0, 8 * f)], "none")],
                                  "arm_f": [track("ROTZ", [(0, -60 * f)], "none")]})
    fig.write(sheet)


def slime(name, scale, colour):
    sheet = Sheet()
    sheet.cell("blob", 0, 0, 28, 20, blob(colour))
    fig = Figure(name, scale, [("blob", "root", "blob", 0, 10, 0)])
    squash = [track("SCLY", [(0, 1), (20, 0.88), (39, 1)]), track("POSY", [(0, 10), (20, 9), (39, 10)])]
    fig.anime("stand", 40, {"blob": squash})
    fig.anime("stand_2", 20, {"blob": [track("SCLY", [(0, 0.95), (10, 0.8), (19, 0.95)]),
                                       track("SCLX", [(0, 1), (10, 1.1), (19, 1)])]})
    fig.anime("run", 30, {"blob": [track("POSY", [(0, 10), (7, 18), (15, 10), (22, 18), (29, 10)])]})
    fig.anime("attack", 18, {"root": [track("POSX", [(0, 0), (6, 12), (17, 0)])],
                             "blob": [track("POSY", [(0, 10), (6, 16), (17, 10)])]})
    fig.anime("damage", 15, {"blob": [track("SCLX", [(0, 1), (4, 1.3), (14, 1)]),
                                      track("SCLY", [(0, 1), (4, 0.6), (14, 1)]),
                                      track("POSY", [(0, 10), (4, 6), (14, 10)])]})
    fig.anime("death", 30, {"blob": [track("SCLY", [(0, 0.3)], "none"), track("SCLX", [(0, 1.4)], "none"),
                                     track("POSY", [(0, 3)], "none")]})
    fig.write(sheet)


def dragon(name, scale, hide, belly, wing):
    """A dragon on four legs facing right: a long body, a neck raised to a horned head, wings
    over its back and a tail behind; its stand breathes and flaps, its attack lunges the head
    and whips the tail."""
    sheet = Sheet()
    sheet.cell("body", 0, 0, 30, 16, dragon_body(hide, belly))
    sheet.cell("head", 32, 0, 16, 11, dragon_head(hide))
    sheet.cell("neck", 50, 0, 7, 16, box(hide, 0.8))
    sheet.cell("leg", 58, 0, 6, 11, box(shade(hide, 0.8)))
    sheet.cell("wing", 0, 18, 22, 16, dragon_wing(wing))
    sheet.cell("tail", 24, 18, 22, 6, dragon_tail(hide))
    body_y = 16
    parts = [("body", "root", "body", 0, body_y, 3), ("wing_b", "body", "wing", -4, 12, 0),
             ("leg_b1", "root", "leg", -9, 5, 1), ("leg_b2", "root", "leg", 7, 5, 1), ("tail", "body", "tail", -24, -2, 2),
             ("leg_f1", "root", "leg", -6, 5, 4), ("leg_f2", "root", "leg", 10, 5, 4),
             ("neck", "body", "neck", 14, 10, 4), ("head", "neck", "head", 6, 9, 5), ("wing_f", "body", "wing", -2, 13, 6)]
    fig = Figure(name, scale, parts)
    breathe = track("POSY", [(0, body_y), (20, body_y + 1), (39, body_y)])
    fig.anime("stand", 40, {"body": [breathe], "wing_f": [track("ROTZ", [(0, 0), (20, 12), (39, 0)])],
                             "wing_b": [track("ROTZ", [(0, 0), (20, 8), (39, 0)])],
                             "tail": [track("ROTZ", [(0, 0), (20, -8), (39, 0)])]})
    fig.anime("stand_2", 20, {"body": [track("POSY", [(0, body_y - 1)], "none")],
                               "neck": [track("ROTZ", [(0, -25)], "none")],
                               "wing_f": [track("ROTZ", [(0, 25), (10, 35), (19, 25)])],
                               "wing_b": [track("ROTZ", [(0, 20), (10, 30), (19, 20)])],
                               "tail": [track("ROTZ", [(0, 15), (10, 5), (19, 15)])]})
    fig.anime("run", 30, {"body": [track("POSY", [(0, body_y), (7, body_y + 2), (15, body_y), (22, body_y + 2),
                                                   (29, body_y)])],
                           "leg_f1": [track("POSX", [(0, -9), (15, -3), (29, -9)])],
                           "leg_f2": [track("POSX", [(0, 13), (15, 7), (29, 13)])],
                           "leg_b1": [track("POSX", [(0, -6), (15, -12), (29, -6)])],
                           "leg_b2": [track("POSX", [(0, 4), (15, 10), (29, 4)])],
                           "wing_f": [track("ROTZ", [(0, 0), (15, 30), (29, 0)])]})
    fig.anime("attack", 18, {"root": [track("POSX", [(0, 0), (6, 10), (17, 0)])],
                             "neck": [track("ROTZ", [(0, 0), (6, -50), (10, -30), (17, 0)])],
                             "tail": [track("ROTZ", [(0, 0), (6, 30), (12, -20), (17, 0)])]})
    fig.anime("damage", 15, {"body": [track("ROTZ", [(0, 0), (3, 12), (10, 12), (14, 0)]),
                                      track("POSX", [(0, 0), (3, -5), (10, -5), (14, 0)])],
                             "neck": [track("ROTZ", [(0, 0), (3, 30), (10, 30), (14, 0)])]})
    # Fallen on its side: the body low, the neck and the wings down.
    fig.anime("death", 30, {"body": [track("POSY", [(0, 7)], "none"), track("ROTZ", [(0, -8)], "none")],
                            "neck": [track("ROTZ", [(0, -75)], "none")],
                            "wing_f": [track("ROTZ", [(0, -40)], "none")], "wing_b": [track("ROTZ", [(0, -40)], "none")],
                            "leg_f1": [track("HIDE", [(0, 1)], "none")], "leg_f2": [track("HIDE", [(0, 1)], "none")],
                            "leg_b1": [track("HIDE", [(0, 1)], "none")], "leg_b2": [track("HIDE", [(0, 1)], "none")]})
    fig.write(sheet)


def dragon_body(hide, belly):
    def paint(i, j, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        dx, dy = (i - cx) / (w / 2), (j - cy) / (h / 2)
        if dx * dx + dy * dy > 1:
            return None
        if dy > 0.35:
            return shade(belly, 1.0 - (dy - 0.35) * 0.4)
        # A row of scales along the back.
        if dy < -0.55 and i % 4 < 2:
            return shade(hide, 0.7)
        return shade(hide, 1.1 if dy < -0.2 else 1.0)
    return paint


def dragon_head(hide):
    def paint(i, j, w, h):
        # A snout to the right, two horns swept back from the top left.
        if j < 3:
            return (200, 215, 190, 255) if (i in (1, 2) and j >= 1) or (i in (4, 5) and j >= 0) else None
        if j >= 3 and i < w - 1 - max(0, (3 - j) if j < 3 else (j - 8)):
            if i == w - 5 and j == 5:
                return (10, 40, 30, 255)
            if j == h - 2 and i > w // 2:
                return (10, 40, 30, 255)
            return shade(hide, 1.1 if j < 6 else 0.95)
        return None
    return paint


def dragon_wing(colour):
    def paint(i, j, w, h):
        # A membrane under three ribs fanning from the root at the bottom left.
        if j > h - 1 - i * h / w * 1.2 + (i % 7) * 0.9 and i < w:
            rib = i % 7 == 0 or j == h - 1
            return shade(colour, 0.6) if rib else shade(colour, 1.0 - j / h * 0.3)
        return None
    return paint


def dragon_tail(hide):
    def paint(i, j, w, h):
        # Thick at its root (the right) and thinning to a point with a barb.
        half = 0.5 + (h / 2 - 0.5) * i / (w - 1)
        if abs(j - (h - 1) / 2) > half:
            return (60, 150, 140, 255) if i < 3 and abs(j - (h - 1) / 2) < 2 else None
        return shade(hide, 0.9)
    return paint


def main():
    os.makedirs(ROOT, exist_ok=True)
    humanoid("ch001", 3.0, -1, (200, 60, 50), (240, 200, 160), (90, 50, 30), (80, 60, 50))
    humanoid("ch002", 3.0, -1, (70, 150, 70), (245, 210, 175), (200, 170, 80), (110, 90, 60))
    humanoid("ch003", 3.0, -1, (60, 66, 96), (225, 185, 150), (200, 205, 225), (45, 45, 60),
             weapon=("sword", (150, 160, 170), (110, 90, 60)))
    humanoid("ch004", 3.0, -1, (225, 215, 235), (245, 215, 190), (70, 60, 90), (190, 170, 210),
             weapon=("staff", (110, 80, 55), (90, 40, 140)))
    slime("ch101", 3.0, (150, 210, 90))
    humanoid("ch102", 3.0, 1, (190, 120, 50), (150, 170, 90), (60, 50, 30), (90, 70, 40), damage="pair", alert=True)
    humanoid("ch103", 2.2, 1, (150, 140, 120), (170, 160, 140), (110, 100, 90), (120, 110, 95), big=True, alert=True)
    dragon("ch104", 2.2, (40, 110, 120), (150, 200, 190), (30, 80, 100))


if __name__ == "__main__":
    main()
