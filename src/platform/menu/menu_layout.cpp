/*
 * Measures item texts and places the items of a bar or popup in window coordinates. ParseMenuText
 * splits a text, TextWidth measures its parts, and the layouts return one rectangle for each item
 * in menu order, separators included. An index from HitItem is therefore also an index into the
 * menu's items, as long as the menu has not changed since the layout.
 */
#include "platform/menu/menu_layout.h"

#include <algorithm>

#include "platform/menu/menu_font.h"
#include "platform/menu/menu_model.h"
#include "platform/text_encoding.h"

namespace platform::menu {

// "&Open\tCtrl+O" gives the label "Open", the keys "Ctrl+O", and the mnemonic 'O' at index 0.
MenuText ParseMenuText(const std::string& cp932) {
  std::u32string text = DecodeUtf8(Cp932ToUtf8(cp932));
  MenuText out;
  size_t tab = text.find(U'\t');
  if (tab != std::u32string::npos) {
    out.keys = text.substr(tab + 1);
    text.resize(tab);
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // An '&' at the very end has nothing to mark and stays in the label. Only the first marked
    // character becomes the mnemonic.
    if (text[i] == U'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != U'&' && out.mnemonic_index < 0) {
        out.mnemonic_index = static_cast<int>(out.label.size());
        char32_t c = text[i];
        out.mnemonic = (c >= U'a' && c <= U'z') ? c - 32 : c;
      }
    }
    out.label.push_back(text[i]);
  }
  return out;
}

std::vector<RECT> LayoutBar(HMENU bar) {
  std::vector<RECT> rects;
  if (!IsMenu(bar)) return rects;
  LONG x = 0;
  for (const auto& item : bar->items) {
    LONG w = TextWidth(ParseMenuText(item.text).label) + 16;
    rects.push_back(RECT{x, 0, x + w, MenuBarHeight()});
    x += w;
  }
  return rects;
}

OpenPopup LayoutPopup(HMENU popup, POINT at, LONG flip_x, const RECT& bounds) {
  OpenPopup open;
  open.menu = popup;
  if (!IsMenu(popup)) return open;
  int label_w = 0, keys_w = 0, height = 0;
  for (const auto& item : popup->items) {
    MenuText t = ParseMenuText(item.text);
    label_w = std::max(label_w, TextWidth(t.label));
    if (!t.keys.empty()) keys_w = std::max(keys_w, TextWidth(t.keys));
    height += item.Separator() ? kSeparatorHeight : kPopupItemHeight;
  }
  // A label of 60 and keys of 40 make 22 + 60 + 64 + 20 + 4 = 170; without any keys their column
  // and its gap of 24 are left out.
  LONG width = kPopupGutter + label_w + (keys_w ? 24 + keys_w : 0) + kPopupArrow + 4;
  LONG total_h = height + 4;
  LONG x = at.x, y = at.y;
  // With a right bound of 800, a popup 170 wide at x = 700 would end at 870; a flip_x of 690 puts
  // it at 520. It never starts left of the bounds.
  if (x + width > bounds.right) x = std::max(bounds.left, std::min<LONG>(flip_x, bounds.right) - width);
  if (y + total_h > bounds.bottom) y = std::max(bounds.top, bounds.bottom - total_h);
  open.rect = RECT{x, y, x + width, y + total_h};
  // The 4 extra pixels in width and height are a 2-pixel edge on each side, which belongs to no
  // item.
  LONG top = y + 2;
  for (const auto& item : popup->items) {
    LONG h = item.Separator() ? kSeparatorHeight : kPopupItemHeight;
    open.items.push_back(RECT{x + 2, top, x + width - 2, top + h});
    top += h;
  }
  return open;
}

// Right and bottom edges are outside, so a point on the line between two items hits just one.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int HitItem(const std::vector<RECT>& items, POINT p) {
  for (size_t i = 0; i < items.size(); ++i)
    if (Contains(items[i], p)) return static_cast<int>(i);
  return -1;
}

}  // namespace platform::menu
