// Geometry of the menu bar and of popups: item rectangles from the texts' widths, and
// which item lies under a point.
#pragma once

#include <string>

#include "platform/video/window_frame.h"

namespace platform::menu {

// An item text split at its tab into the label and the key text, with the mnemonic
// ('&' before it; "&&" is a plain '&') taken out of the label.
struct MenuText {
  std::u32string label;
  std::u32string keys;
  int mnemonic_index = -1;  // into label
  char32_t mnemonic = 0;    // upper-case
};
MenuText ParseMenuText(const std::string& cp932);

constexpr int kPopupItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kPopupGutter = 22;  // check marks
constexpr int kPopupArrow = 20;   // submenu arrows

// Bar items left to right from x = 0, the bar's height tall.
std::vector<RECT> LayoutBar(HMENU bar);
// A popup whose top-left corner wants to be at `at`; it is moved inside `bounds`
// (window coordinates), to the left of `flip_x` when it does not fit on the right.
OpenPopup LayoutPopup(HMENU popup, POINT at, LONG flip_x, const RECT& bounds);

// Index of the item whose rectangle holds the point, or -1.
int HitItem(const std::vector<RECT>& items, POINT p);
bool Contains(const RECT& r, POINT p);

}  // namespace platform::menu
