// The curve from a linear volume to a level 0-10000: the sound services play at
// level - 10000 hundredths of a decibel, so halving the volume lowers it by about 10 dB.
#pragma once

// 0 for x <= 0, 10000 for x >= 1, else 10000 + trunc(3320 * log10(x)) limited to 0.
int LinearVolumeToLevel(double x);
