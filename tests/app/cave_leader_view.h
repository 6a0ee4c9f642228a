// The cave's leader seen through a wall: with the camera low behind the party on the second
// floor (on its way back from the old tablet's warp), the rock wall south of the leader hides
// him, and his red coat shows through it at half its opacity.
#pragma once

#include <gtest/gtest.h>

#include "screenshots.h"

// The picture shows the coat blended half with the dark rock: a red of about 165 where he
// stands in view, here between 100 and 145 with some green of the rock in it, over more than
// 200 pixels. Without the see-through copy no coat would show at all; drawn over the wall at
// full opacity it would be too red.
inline ::testing::AssertionResult LeaderCoatBlendedWithTheRock(const RunPicture& p) {
  int coat = 0;
  long coat_red = 0, coat_green = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int r = p.r(x, y), g = p.g(x, y), b = p.b(x, y);
      if (r <= 90 || r <= 2 * g || r <= 2 * b) continue;
      ++coat;
      coat_red += r;
      coat_green += g;
    }
  const long red = coat ? coat_red / coat : 0, green = coat ? coat_green / coat : 0;
  if (coat > 200 && red > 100 && red < 145 && green > 42) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the coat's pixels: " << coat << " (want more than 200), mean red " << red
                                       << " (want 100 to 145), mean green " << green << " (want more than 42)";
}
