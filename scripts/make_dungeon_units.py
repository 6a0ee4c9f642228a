#!/usr/bin/env python3
"""Writes the models of the demo cave's units that stand on the floor into content/mesh/:
dun_door.x, dun_switch.x, dun_hole.x, dun_box.x, dun_block.x, dun_swamp.x, dun_tablet.x and
dun_warp.x, with the box helpers of
make_dungeon_pieces.py (vertex colours, so that the field's light shows each part's own
colour).

Each is made to be told apart at a glance from the cave's camera, which looks down at about
60 degrees: the door is a thick slab of brown planks (lighter on top, where the camera sees it, with
dark seams) bound by two dark iron bands with a brass ring, between two grey stone posts as
high as the walls (4); the switch a
yellow-rimmed plate with a short post and a bright red knob; the pit a black hole that darkens
towards its middle inside a rim of pale stones; the box a chest of dark wood with a lighter
lid, brass bands and a brass lock on its front (-z); the block a pale grey stone cube, lighter
on top; the swamp a flat pool of sickly purple, bright green at its middle; the tablet an
upright slab of pale stone on a dark plinth, its face lighter; the warp a glowing cyan disc
with a white middle inside a ring of dark stones. Models stand on y = 0 around the cell's middle (a cell is 5 x 5).

The box and the door have a moving part in a frame of its own and the animation "OPEN" (the
motion the cave's script asks of an opened box or door): the box's lid swings up on its hinge
at the back and shows the dark inside with a gleam of gold; the door's planks slide sideways
into the rock beside the left post, leaving the way between the posts free. Until then they stand closed (the animation "CLOSE"). Run this again
after changing a design.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_dungeon_pieces import ROOT, mesh, model  # noqa: E402

STONE = (0.55, 0.53, 0.5)
STONE_TOP = (0.66, 0.64, 0.6)
IRON = (0.16, 0.16, 0.18)
BRASS = (0.85, 0.66, 0.2)
BRASS_TOP = (1.0, 0.85, 0.35)


def part(corners, colour, top=None, middle=None):
    item = (corners,) + tuple(colour)
    if top or middle:
        item += (tuple(top or colour),)
    if middle:
        item += (tuple(middle),)
    return item


def door():
    return [
        part((-2.5, 0.0, -0.8, -2.0, 4.0, 0.8), STONE, STONE_TOP),
        part((2.0, 0.0, -0.8, 2.5, 4.0, 0.8), STONE, STONE_TOP),
    ]


def planks():
    wood, wood_top = (0.42, 0.24, 0.1), (0.62, 0.38, 0.16)
    return [
        part((-2.0, 0.0, -0.6, 2.0, 3.5, 0.6), wood, wood_top),
        part((-2.02, 0.7, -0.65, 2.02, 1.0, 0.65), IRON),
        part((-2.02, 2.5, -0.65, 2.02, 2.8, 0.65), IRON),
        part((-0.6, 3.5, -0.65, -0.3, 3.52, 0.65), (0.3, 0.17, 0.07)),
        part((0.3, 3.5, -0.65, 0.6, 3.52, 0.65), (0.3, 0.17, 0.07)),
        part((1.2, 1.5, -0.8, 1.6, 1.9, 0.8), BRASS, BRASS_TOP),
    ]


def matrix(m):
    return ",".join("%g" % round(v, 6) for row in m for v in row)


def translation(x, y, z):
    return [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [x, y, z, 1]]


def rotation_x_then(angle, x, y, z):
    """Rotation about the x axis by angle (degrees; row vectors, the front -z rises for a
    positive angle), then translation by (x, y, z)."""
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return [[1, 0, 0, 0], [0, c, s, 0], [0, -s, c, 0], [x, y, z, 1]]


def moving_model(parts, child, child_parts, rest, opened):
    """A model of a fixed frame and one moving child frame standing at the matrix rest; the
    animation "CLOSE" holds the child there, "OPEN" at the matrix opened."""
    out = ["xof 0303txt 0032", "// A unit of the demo dungeon: written by scripts/make_dungeon_units.py.", "",
           "Frame Piece {", " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }"]
    out += mesh("Piece", parts)
    out += [" Frame %s {" % child, "  FrameTransformMatrix { %s;; }" % matrix(rest)]
    out += mesh(child, child_parts, "  ")
    out += [" }", "}", ""]
    # "CLOSE" first: a model starts on its first animation.
    for motion, m in (("CLOSE", rest), ("OPEN", opened)):
        out += ["AnimationSet %s {" % motion, " Animation {", "  { %s }" % child,
                "  AnimationKey { 4; 1; 0;16;%s;;; }" % matrix(m), " }", "}", ""]
    return "\n".join(out)


def switch():
    return [
        part((-1.1, 0.0, -1.1, 1.1, 0.12, 1.1), (0.75, 0.6, 0.1), (0.95, 0.8, 0.15)),
        part((-0.8, 0.0, -0.8, 0.8, 0.18, 0.8), (0.35, 0.35, 0.38), (0.45, 0.45, 0.5)),
        part((-0.12, 0.18, -0.12, 0.12, 1.3, 0.12), IRON),
        part((-0.4, 1.3, -0.4, 0.4, 1.8, 0.4), (0.8, 0.06, 0.04), (1.0, 0.2, 0.12)),
    ]


def hole():
    rim, rim_top = (0.5, 0.46, 0.4), (0.72, 0.68, 0.6)
    return [
        part((-2.0, 0.02, -2.0, 2.0, 0.05, 2.0), (0.0, 0.0, 0.0), (0.1, 0.08, 0.07), (0.0, 0.0, 0.0)),
        part((-2.4, 0.0, -2.4, 2.4, 0.3, -2.0), rim, rim_top),
        part((-2.4, 0.0, 2.0, 2.4, 0.3, 2.4), rim, rim_top),
        part((-2.4, 0.0, -2.0, -2.0, 0.3, 2.0), rim, rim_top),
        part((2.0, 0.0, -2.0, 2.4, 0.3, 2.0), rim, rim_top),
    ]


def box():
    wood = (0.36, 0.18, 0.07)
    return [
        part((-1.2, 0.0, -0.9, 1.2, 0.9, 0.9), wood),
        # the inside, under the lid: dark, with gold in the middle
        part((-1.05, 0.9, -0.75, 1.05, 0.92, 0.75), (0.08, 0.05, 0.03), (0.1, 0.06, 0.03), (0.95, 0.8, 0.25)),
        part((-0.85, 0.0, -0.98, -0.6, 0.9, 0.98), BRASS, BRASS_TOP),
        part((0.6, 0.0, -0.98, 0.85, 0.9, 0.98), BRASS, BRASS_TOP),
        part((-0.2, 0.6, -1.05, 0.2, 0.9, -0.9), BRASS, BRASS_TOP),
    ]


# The lid's hinge: the body's back top edge. The lid is drawn round it.
LID_HINGE = (0.0, 0.9, 0.95)


def lid():
    lid_side, lid_top = (0.52, 0.28, 0.1), (0.62, 0.36, 0.14)
    y, z = LID_HINGE[1], LID_HINGE[2]
    return [
        part((-1.25, 0.9 - y, -0.95 - z, 1.25, 1.4 - y, 0.95 - z), lid_side, lid_top),
        part((-0.85, 0.9 - y, -0.98 - z, -0.6, 1.42 - y, 0.98 - z), BRASS, BRASS_TOP),
        part((0.6, 0.9 - y, -0.98 - z, 0.85, 1.42 - y, 0.98 - z), BRASS, BRASS_TOP),
        part((-0.2, 0.9 - y, -1.05 - z, 0.2, 1.1 - y, -0.9 - z), BRASS, BRASS_TOP),
    ]


def block():
    return [part((-2.2, 0.0, -2.2, 2.2, 3.0, 2.2), (0.6, 0.6, 0.64), (0.8, 0.8, 0.84))]


def swamp():
    return [part((-2.2, 0.0, -2.2, 2.2, 0.06, 2.2), (0.3, 0.1, 0.35), (0.42, 0.12, 0.48), (0.35, 0.85, 0.2))]


def tablet():
    return [
        part((-1.4, 0.0, -0.7, 1.4, 0.4, 0.7), (0.22, 0.2, 0.22), (0.3, 0.28, 0.3)),
        part((-1.0, 0.4, -0.3, 1.0, 3.2, 0.3), (0.72, 0.7, 0.62), (0.85, 0.82, 0.74)),
        part((-0.7, 1.2, -0.34, 0.7, 2.8, -0.3), (0.9, 0.86, 0.6)),
    ]


def warp():
    ring = (0.2, 0.22, 0.28)
    return [
        part((-1.8, 0.0, -1.8, 1.8, 0.08, 1.8), (0.1, 0.7, 0.9), (0.2, 0.8, 1.0), (1.0, 1.0, 1.0)),
        part((-2.2, 0.0, -2.2, 2.2, 0.2, -1.8), ring),
        part((-2.2, 0.0, 1.8, 2.2, 0.2, 2.2), ring),
        part((-2.2, 0.0, -1.8, -1.8, 0.2, 1.8), ring),
        part((1.8, 0.0, -1.8, 2.2, 0.2, 1.8), ring),
    ]


def main():
    for name, parts in (("switch", switch()), ("hole", hole()), ("block", block()), ("swamp", swamp()),
                        ("tablet", tablet()), ("warp", warp())):
        text = model("Piece", parts).replace("make_dungeon_pieces.py", "make_dungeon_units.py")
        with open(os.path.join(ROOT, "dun_%s.x" % name), "w", newline="\n") as f:
            f.write(text)
    hinge = LID_HINGE
    moving = {
        "box": moving_model(box(), "Lid", lid(), translation(*hinge), rotation_x_then(105, *hinge)),
        "door": moving_model(door(), "Planks", planks(), translation(0, 0, 0), translation(-4.5, 0, 0)),
    }
    for name, text in moving.items():
        with open(os.path.join(ROOT, "dun_%s.x" % name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
