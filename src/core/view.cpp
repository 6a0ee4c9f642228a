/*
 * Fits the reference screen into a back buffer of another size without distorting it, and keeps
 * the result in one shared ViewState that UpdateView refreshes.
 */
#include "core/view.h"

#include <algorithm>

double ViewScale(int width, int height) {
  return std::min(static_cast<double>(height) / kReferenceHeight, static_cast<double>(width) / kReferenceWidth);
}

RECT ViewRect(int width, int height) {
  double m = ViewScale(width, height);
  RECT r{0, 0, static_cast<LONG>(kReferenceWidth * m), static_cast<LONG>(kReferenceHeight * m)};
  // For 1280 x 1024 the scale is 1.25, the picture 1280 x 720, and dy = 152 leaves equal bars
  // above and below.
  LONG dx = (width - r.right) / 2;
  LONG dy = (height - r.bottom) / 2;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

int DefaultFontSize(int width, int height) { return static_cast<int>(20.0 * ViewScale(width, height)); }

ViewState& CurrentView() {
  static ViewState view;
  return view;
}

void UpdateView(int width, int height) {
  CurrentView().scale = ViewScale(width, height);
  CurrentView().rect = ViewRect(width, height);
}
