#!/usr/bin/env python3
"""Synthesises the demo's interface, dungeon and hit cues that no other script writes into
content/sound/ as short mono 16-bit WAV files (11025 Hz), with the sound helpers of
make_effect_sounds.py.

Interface cues are clean tones: a rising blip for a decision (se003), a falling pair for a
cancel or a refusal (se002), a short tick for the cursor (se004), a soft two-note chime for
the menu bar (se005), a metallic clink for a purchase or a finished synthesis (se087) and a
low bell for the stop of auto battle (se904). The hits are cracks and thumps (sb000 to sb005,
sc015), the poison step of the dungeon a sour, bubbling pulse (sb003b); the skill swings and
the rail gun, thunder and spark variants are whooshes, rising charges and buzzing cracks.
The battle's cries are here too: the slime's squelch (se010), the level-up fanfare
(se_levelup), and the party's short voiced calls into content/voice/ ("v01Bnn" and "v02Bnn",
the reactions the battles play: a rising or falling vowel-like tone, higher for the first
speaker). Run it again after changing a design.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_effect_sounds import RATE, chime, crack, mix, rumble, save, whoosh  # noqa: E402


def tone(seconds, start, end, level=0.5, attack=0.005):
    """A sine gliding from `start` to `end` Hz with a quick attack and an even fade."""
    count = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(count):
        pitch = start + (end - start) * i / count
        phase += 2 * math.pi * pitch / RATE
        envelope = min(1.0, i / (attack * RATE)) * (1 - i / count)
        out.append(level * envelope * math.sin(phase))
    return out


def after(seconds, samples):
    return [0.0] * int(seconds * RATE) + samples


def buzz(seconds, pitch, seed, level=0.5):
    """A square-ish tone roughened by noise: electricity."""
    rng = random.Random(seed)
    count = int(seconds * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        square = 1.0 if math.sin(2 * math.pi * pitch * t) > 0 else -1.0
        out.append(level * (0.6 * square + 0.4 * rng.uniform(-1, 1)) * math.exp(-4 * t))
    return out


VOICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "voice")
# The reactions the demo's battles play for each speaker ("v%02dB%02d").
# Every call a battle can play for either speaker: which member speaks and which call depends on the
# battle's random draws, so the whole set is made and no run meets a missing call.
VOICE_CALLS = {1: tuple(range(57)), 2: tuple(range(57))}


def voiced(seconds, start, end, level=0.5):
    """A vowel-like call: a gliding pitch with a few harmonics and a slight vibrato."""
    count = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(count):
        t = i / count
        pitch = (start + (end - start) * t) * (1 + 0.02 * math.sin(2 * math.pi * 6 * i / RATE))
        phase += 2 * math.pi * pitch / RATE
        tone = math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.25 * math.sin(3 * phase) + 0.12 * math.sin(5 * phase)
        envelope = min(1.0, i / (0.02 * RATE)) * (1 - t) ** 0.6
        out.append(level * envelope * tone / 1.9)
    return out


def main():
    # The interface.
    save("se002", mix(tone(0.07, 880, 860, 0.45), after(0.08, tone(0.1, 620, 600, 0.45))))
    save("se003", mix(tone(0.06, 660, 700, 0.45), after(0.05, tone(0.12, 990, 1040, 0.45))))
    save("se004", tone(0.035, 1500, 1400, 0.35, attack=0.002))
    save("se005", mix(chime(0.4, 784, 0.35), after(0.09, chime(0.4, 1047, 0.3))))
    save("se087", mix(chime(0.35, 2217, 0.35), chime(0.35, 3322, 0.2), after(0.07, chime(0.3, 2637, 0.3))))
    save("se904", mix(chime(0.9, 262, 0.45), chime(0.9, 523, 0.2)))
    # Swings of the skills.
    save("se909", whoosh(0.3, 909, smooth=0.45, level=0.6))
    save("se910", whoosh(0.35, 910, smooth=0.3, level=0.6))
    save("se911", whoosh(0.25, 911, smooth=0.55, level=0.55))
    # Hits: the large and small spark hits, the heavy thump, the slash and the white burst.
    save("sb000", crack(0.35, 1000, smooth=0.55, decay=10.0))
    save("sb001", mix(tone(0.25, 140, 60, 0.7), crack(0.2, 1001, smooth=0.2, decay=20.0, level=0.5)))
    save("sb002", crack(0.2, 1002, smooth=0.7, decay=18.0, level=0.7))
    save("sb005", mix(whoosh(0.12, 1005, smooth=0.6, level=0.5), crack(0.25, 1055, smooth=0.8, decay=14.0)))
    save("sc015", mix(chime(0.5, 1760, 0.3), whoosh(0.5, 1015, smooth=0.35, level=0.4)))
    # The dungeon's poison step: a low sour pulse with a bubble on top.
    save("sb003b", mix(tone(0.3, 220, 180, 0.45), tone(0.3, 233, 190, 0.3), after(0.1, tone(0.12, 500, 900, 0.25))))
    # The rail gun's charges and beams, the thunder's crack and the spark's buzz.
    save("ef077c", tone(0.8, 200, 900, 0.45, attack=0.3))
    save("ef077d", tone(0.8, 300, 1400, 0.45, attack=0.3))
    save("ef925b", mix(buzz(0.6, 110, 925), whoosh(0.6, 9250, smooth=0.15, level=0.4)))
    save("ef925c", mix(buzz(0.6, 147, 926), whoosh(0.6, 9260, smooth=0.2, level=0.4)))
    save("ef146b", mix(crack(0.4, 146, smooth=0.9, decay=8.0), rumble(0.8, 1460, level=0.4)))
    save("ef930b", buzz(0.45, 180, 930, level=0.45))
    # The battle's cries.
    save("se010", mix(tone(0.25, 300, 120, 0.5), whoosh(0.25, 1010, smooth=0.1, level=0.3)))
    save("se_levelup", mix(chime(0.6, 523, 0.3), after(0.1, chime(0.6, 659, 0.3)), after(0.2, chime(0.7, 784, 0.3)),
                           after(0.3, chime(0.8, 1047, 0.35))))
    for speaker, calls in VOICE_CALLS.items():
        base = 330 if speaker == 1 else 220
        for n in calls:
            rise = (n % 3) - 1  # -1 falling, 0 level, 1 rising
            save("v%02dB%02d" % (speaker, n),
                 voiced(0.22 + 0.04 * (n % 4), base * (1 + 0.05 * (n % 5)), base * (1 + 0.05 * (n % 5) + 0.25 * rise)),
                 VOICE)


if __name__ == "__main__":
    main()
