// The 1024 x 576 reference screen scaled into the back buffer.
#pragma once

#include "platform/win_types.h"

constexpr int kReferenceWidth = 1024;
constexpr int kReferenceHeight = 576;

// M = min(height / 576, width / 1024).
double ViewScale(int width, int height);
// The part of the back buffer that shows the reference screen, centred.
RECT ViewRect(int width, int height);
// The integer part of 20 x M.
int DefaultFontSize(int width, int height);

struct ViewState {
  double scale = 1.0;
  RECT rect{0, 0, kReferenceWidth, kReferenceHeight};
};
// The view of the current back buffer (computed at start-up and on mode changes).
ViewState& CurrentView();
void UpdateView(int width, int height);
