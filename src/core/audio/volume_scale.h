// Conversions into the sound device's scales: attenuations in hundredths of a decibel
// (-10000 silent, 0 full) and pans (-10000 left only, 10000 right only), both at 3320
// hundredths of a decibel per decade of amplitude.
#pragma once

#include "platform/win_types.h"

// 100 x 33.2 as the double it is stored as (one unit in the last place above 3320).
constexpr double kAttenuationPerDecade = 100 * 33.2;

// x <= 0 -> -10000; x >= 1 -> 0; else trunc(log10(x) x 3320) within [-10000, 0].
LONG LinearToAttenuation(double x);
// p = 0 -> 0; p <= -1 -> -10000; p >= 1 -> 10000; between, the side away from the pan
// is attenuated by log10(1 - |p|) x 3320.
LONG PanToDirectSoundPan(double p);
