#!/usr/bin/env python3
"""Synthesises the demo's effect cues of the arrows, the catastrophe, the combo and the slash hit
into content/sound/ as short mono 16-bit WAV files (11025 Hz).

Whooshes (filtered noise that swells and fades) for the launches and flights, cracks (a noise
burst with a fast decay) for the hits, low rumbles for the falling stones, and bell-like chimes
for the glows of the shots and the combo; icy cracks and chimes, gusts and healing chords for
the ice, wind, thunder and healing spells; a soft sigh and bright chords for the status
changes; hisses, low bubbling and sour chimes for the condition clouds. Each cue has its own
seed, length and pitch.
Run it again after changing a design.
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sound")
RATE = 11025


def save(name, samples, folder=OUT):
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 30000)) for s in samples))


def noise(seconds, seed, smooth):
    rng = random.Random(seed)
    value, out = 0.0, []
    for _ in range(int(seconds * RATE)):
        value += (rng.uniform(-1, 1) - value) * smooth
        out.append(value)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def whoosh(seconds, seed, smooth=0.25, level=0.7):
    n = noise(seconds, seed, smooth)
    count = len(n)
    return [v * level * math.sin(math.pi * i / count) ** 2 for i, v in enumerate(n)]


def crack(seconds, seed, smooth=0.6, decay=14.0, level=0.9):
    n = noise(seconds, seed, smooth)
    return [v * level * math.exp(-decay * i / RATE) for i, v in enumerate(n)]


def rumble(seconds, seed, level=0.8):
    n = noise(seconds, seed, 0.04)
    count = len(n)
    return [v * level * min(1.0, 8 * i / count) * (1 - i / count) for i, v in enumerate(n)]


def chime(seconds, pitch, level=0.5):
    count = int(seconds * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        tone = math.sin(2 * math.pi * pitch * t) + 0.4 * math.sin(2 * math.pi * pitch * 2.01 * t)
        out.append(level * tone / 1.4 * math.exp(-5 * t) * min(1.0, 200 * t))
    return out


def mix(*parts):
    length = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(length)]


def main():
    os.makedirs(OUT, exist_ok=True)
    save("ef037", whoosh(0.35, 37))
    save("ef044", whoosh(0.5, 44, smooth=0.15))
    save("ef048", whoosh(0.45, 48, smooth=0.35))
    save("ef933", mix(whoosh(0.4, 933, smooth=0.5, level=0.5), chime(0.4, 880, 0.3)))
    save("ef931", chime(0.6, 1320))
    save("ef703", mix(whoosh(0.5, 703, smooth=0.1), chime(0.5, 440, 0.3)))
    save("ef082", chime(0.7, 660))
    save("sb023", crack(0.3, 23))
    save("sb024", mix(whoosh(0.15, 24, smooth=0.45, level=0.5), crack(0.25, 124, smooth=0.7, decay=18.0)))
    save("ef060", crack(0.45, 60, smooth=0.3, decay=8.0))
    save("ef803", crack(0.5, 803, smooth=0.2, decay=6.0))
    save("ef061", crack(0.5, 61, smooth=0.12, decay=7.0))
    save("ef147", rumble(1.2, 147))
    save("ef148", whoosh(1.0, 148, smooth=0.08))
    save("ef077b", rumble(0.9, 77))
    save("ef064", whoosh(0.4, 64, smooth=0.2, level=0.5))
    save("ef063", crack(0.3, 63, smooth=0.25, decay=10.0, level=0.6))
    save("ef802", mix(chime(0.6, 523), chime(0.6, 784, 0.3)))
    save("ef109", chime(0.5, 988, 0.4))
    # The ice, wind and healing spells.
    save("ef051", mix(crack(0.35, 51, smooth=0.7, decay=12.0, level=0.6), chime(0.35, 1760, 0.25)))
    save("ef095", crack(0.5, 95, smooth=0.8, decay=9.0))
    save("ef121", crack(0.3, 121, smooth=0.75, decay=16.0, level=0.7))
    save("ef117c", mix(whoosh(0.5, 117, smooth=0.4, level=0.5), chime(0.5, 1568, 0.2)))
    save("ef376", mix(rumble(1.0, 376, level=0.6), chime(1.0, 1175, 0.25)))
    save("ef806", mix(chime(0.8, 1397, 0.4), chime(0.8, 2093, 0.2)))
    save("ef810", whoosh(0.6, 810, smooth=0.2))
    save("ef075b", whoosh(1.2, 75, smooth=0.06))
    save("ef940", rumble(1.0, 940, level=0.7))
    save("ef071", mix(chime(0.8, 784, 0.4), chime(0.8, 1175, 0.25)))
    save("ef108", mix(chime(0.6, 1047, 0.35), chime(0.6, 1568, 0.2)))
    # The status changes: a falling sigh, the revival's rising chord and its bright flash.
    save("ef098", whoosh(0.6, 98, smooth=0.3, level=0.5))
    save("ef107", mix(chime(1.2, 392, 0.35), chime(1.2, 587, 0.25), chime(1.2, 784, 0.2)))
    save("ef112", mix(crack(0.3, 112, smooth=0.8, decay=16.0, level=0.4), chime(0.5, 2093, 0.3)))
    # The thunder spells: a sharp crack over a rolling rumble.
    save("ef153", mix(crack(0.5, 153, smooth=0.85, decay=7.0), rumble(0.9, 1530, level=0.5)))
    save("ef072", whoosh(0.7, 72, smooth=0.1, level=0.5))
    save("ef807z", mix(rumble(0.8, 807, level=0.4), chime(0.8, 233, 0.25)))
    save("ef073", whoosh(0.9, 73, smooth=0.3))
    # The explosion's blast and hits and the sword finishers' hits.
    save("ef929b", mix(crack(0.6, 929, smooth=0.15, decay=4.0), rumble(1.4, 9290, level=0.7)))
    save("ef078b", crack(0.5, 78, smooth=0.3, decay=6.0, level=0.8))
    save("ef079", mix(whoosh(0.5, 79, smooth=0.3, level=0.5), crack(0.4, 790, smooth=0.5, decay=10.0, level=0.6)))
    save("ef078c", crack(0.35, 780, smooth=0.45, decay=11.0, level=0.7))
    # The knife skills: quick swishes and a stab; the drains' pulls and the ring aura's rise.
    save("se907", whoosh(0.25, 907, smooth=0.5, level=0.6))
    save("se908", whoosh(0.2, 908, smooth=0.6, level=0.6))
    save("sb020", crack(0.25, 20, smooth=0.65, decay=16.0, level=0.7))
    save("sb006", mix(crack(0.3, 6, smooth=0.5, decay=12.0), whoosh(0.2, 60, smooth=0.4, level=0.4)))
    save("ef103", chime(0.7, 494, 0.35))
    save("ef104", mix(whoosh(0.6, 104, smooth=0.12, level=0.5), chime(0.6, 392, 0.3)))
    # The ground effects: blocks and bursts out of the ground, the trap, the heavy blows.
    save("ef077", rumble(1.0, 1077, level=0.8))
    save("ef704", whoosh(0.5, 704, smooth=0.15))
    save("ef109b", chime(0.4, 740, 0.35))
    save("ef075", whoosh(0.6, 1075, smooth=0.1, level=0.5))
    save("ef600", mix(whoosh(0.8, 600, smooth=0.3, level=0.5), chime(0.8, 2349, 0.15)))
    save("sb021", mix(whoosh(0.2, 21, smooth=0.5, level=0.6), crack(0.3, 210, smooth=0.5, decay=12.0)))
    save("ef70z2", mix(whoosh(0.6, 702, smooth=0.25, level=0.5), chime(0.6, 587, 0.25)))


if __name__ == "__main__":
    main()
