#include "core/audio/volume_scale.h"

#include <algorithm>
#include <cmath>

// A NaN from a script counts as silence (volume) or the centre (pan).
LONG LinearToAttenuation(double x) {
  if (!(x > 0)) return -10000;
  if (x >= 1) return 0;
  double a = std::trunc(std::log10(x) * kAttenuationPerDecade);
  return static_cast<LONG>(std::clamp(a, -10000.0, 0.0));
}

LONG PanToDirectSoundPan(double p) {
  if (p == 0 || std::isnan(p)) return 0;
  if (p <= -1) return -10000;
  if (p >= 1) return 10000;
  if (p < 0) return static_cast<LONG>(std::clamp(std::trunc(std::log10(1 + p) * kAttenuationPerDecade), -10000.0, 0.0));
  return static_cast<LONG>(std::clamp(-std::trunc(std::log10(1 - p) * kAttenuationPerDecade), 0.0, 10000.0));
}
