// The clock of every timed change of the scenario (fades, moves, scales): a duration, a
// curve and the elapsed time, giving a progress from 0 to 1.
#pragma once

#include <string>

struct InterpolatedValue {
  InterpolatedValue() { Reset(); }
  void Reset();
  // flags 1 (3 with a positive duration); a negative duration is stored as its magnitude.
  void Set(int a, int curve, double duration, int b, int c);
  void Set(int a, int b, double duration) { Set(a, 0, duration, b, 0); }

  int flags = 0;     // 0 unset, 1 set, 3 set with a positive duration
  int a = 0, b = 0, c = 0;
  double duration = 0.0;
  int curve = 0;     // 0 linear; above 0 slow start; below 0 slow end
  std::string name;
  int started = 0;
  double elapsed = 0.0;
};

// The progress after a time step: 1 at once for a zero duration or while the scenario
// skips; a negative step clears the clock; the first step only starts it (0).
float Interpolate(InterpolatedValue& value, double step);
// The curve alone at t in [0, 1].
float InterpolationCurve(int curve, float t);
// Seconds the replay of a loaded game must wait for: the durations given since the last
// reset of this sum.
double& ReplayTime();
