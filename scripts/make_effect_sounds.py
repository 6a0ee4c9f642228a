#!/usr/bin/env python3
"""Synthesises the demo's effect cues of the arrows, the catastrophe, the combo and the slash hit
into content/sound/ as short mono 16-bit WAV files (11025 Hz).

Whooshes (filtered noise that swells and fades) for the launches and flights, cracks (a noise
burst with a fast decay) for the hits, low rumbles for the falling stones, and bell-like chimes
for the glows of the shots and the combo; icy cracks and chimes, gusts and healing chords for
the ice, wind, thunder and healing spells. Each cue has its own seed, length and pitch.
Run it again after changing a design.
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sound")
RATE = 11025


def save(name, samples):
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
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
    # The thunder spells: a sharp crack over a rolling rumble.
    save("ef153", mix(crack(0.5, 153, smooth=0.85, decay=7.0), rumble(0.9, 1530, level=0.5)))
    # The ground effects: blocks and bursts out of the ground, the trap, the heavy blows.
    save("ef073", mix(crack(0.4, 73, smooth=0.5, decay=9.0), rumble(0.6, 730, level=0.5)))
    save("ef077", rumble(1.0, 1077, level=0.8))
    save("ef704", whoosh(0.5, 704, smooth=0.15))
    save("ef078c", mix(rumble(0.8, 78, level=0.6), crack(0.4, 780, smooth=0.4, decay=10.0)))
    save("ef109b", chime(0.4, 740, 0.35))
    save("ef075", whoosh(0.6, 1075, smooth=0.1, level=0.5))
    save("ef107", mix(chime(0.5, 1109, 0.35), chime(0.5, 1661, 0.2)))
    save("ef098", crack(0.3, 98, smooth=0.6, decay=14.0, level=0.6))
    save("ef103", chime(0.4, 1319, 0.3))
    save("ef600", mix(whoosh(0.8, 600, smooth=0.3, level=0.5), chime(0.8, 2349, 0.15)))
    save("sb021", mix(whoosh(0.2, 21, smooth=0.5, level=0.6), crack(0.3, 210, smooth=0.5, decay=12.0)))
    save("ef70z2", mix(whoosh(0.6, 702, smooth=0.25, level=0.5), chime(0.6, 587, 0.25)))


if __name__ == "__main__":
    main()
