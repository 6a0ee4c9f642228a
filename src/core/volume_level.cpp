/*
 * Maps a linear volume onto the sound services' level scale through a logarithm.
 */
#include "core/volume_level.h"

#include <cmath>

int LinearVolumeToLevel(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 10000;
  // x = 0.5 gives trunc(-999.4) = -999, hence level 9001.
  double b = std::trunc(3320.0000000000005 * std::log10(x));
  if (b < -10000) b = -10000;
  if (b > 0) b = 0;
  return 10000 + static_cast<int>(b);
}
