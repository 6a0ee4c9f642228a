/*
 * Draws the menu bar and each open popup into its own pixel buffer, paired with the window
 * rectangle it covers. PaintMenuOverlay puts the bar first and then the popups in their listed
 * order, and both painters share the label drawing and the text and highlight colours. Nothing is
 * kept between calls: MenuOverlayFor stores the result and paints again only when its signature
 * differs, so any further state read here must go into that signature too.
 */
#include "platform/menu/menu_paint.h"

#include "platform/menu/menu_font.h"
#include "platform/menu/menu_layout.h"
#include "platform/menu/menu_model.h"

namespace platform::menu {
namespace {

constexpr std::uint32_t kPopupColour = 0xFFF2F2F2u;
constexpr std::uint32_t kBorderColour = 0xFF979797u;
constexpr std::uint32_t kSeparatorColour = 0xFFD7D7D7u;

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Characters are drawn one at a time because the underline needs the advance of the mnemonic
// alone: drawn at 20 with an advance of 7, it is underlined from 20 to 26. An index that matches
// no character gives no underline.
void DrawLabel(Image& image, int x, int top, const MenuText& text, std::uint32_t rgb) {
  int cursor = x;
  for (size_t i = 0; i < text.label.size(); ++i) {
    int advance = DrawText(image, cursor, top, std::u32string_view(&text.label[i], 1), rgb);
    if (static_cast<int>(i) == text.mnemonic_index)
      for (int k = 0; k < advance; ++k) image.Blend(cursor + k, top + kFontPixels + 1, rgb, 255);
    cursor += advance;
  }
}

// Two strokes, each two pixels thick: with cy at 10 the short one steps down through rows 10, 11
// and 12, then the long one climbs from 11 to 7.
void DrawCheck(Image& image, int x, int cy, std::uint32_t rgb) {
  for (int i = 0; i < 3; ++i)
    for (int t = 0; t < 2; ++t) image.Blend(x + i, cy + i + t, rgb, 255);
  for (int i = 0; i < 5; ++i)
    for (int t = 0; t < 2; ++t) image.Blend(x + 3 + i, cy + 1 - i + t, rgb, 255);
}

// The system's close picture: a small cross in the check-mark column.
void DrawClose(Image& image, int x, int cy, std::uint32_t rgb) {
  for (int i = 0; i < 7; ++i)
    for (int t = 0; t < 2; ++t) {
      image.Blend(x + i + t, cy - 3 + i, rgb, 255);
      image.Blend(x + 6 - i + t, cy - 3 + i, rgb, 255);
    }
}

void DrawArrow(Image& image, int x, int cy, std::uint32_t rgb) {
  // Columns of 7, 5, 3 and 1 pixels make a triangle pointing right.
  for (int i = 0; i < 4; ++i)
    for (int y = cy - (3 - i); y <= cy + (3 - i); ++y) image.Blend(x + i, y, rgb, 255);
}

OverlayPiece PaintBar(const WindowFrame& frame, int width) {
  int h = MenuBarHeight();
  Image image(width, h, kBarColour);
  auto items = LayoutBar(frame.menu);
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = frame.menu->items[i];
    if (static_cast<int>(i) == frame.view.bar_hot && frame.view.active) image.Fill(items[i], kHotColour);
    std::uint32_t rgb = (item.flags & (MF_GRAYED | MF_DISABLED)) ? kGreyTextColour : kTextColour;
    DrawLabel(image, items[i].left + 8, (h - kFontPixels) / 2 - 1, ParseMenuText(item.text), rgb);
  }
  return OverlayPiece{RECT{0, 0, width, h}, std::move(image.pixels)};
}

OverlayPiece PaintPopup(const OpenPopup& popup) {
  const RECT& r = popup.rect;
  Image image(r.right - r.left, r.bottom - r.top, kBorderColour);
  image.Fill(RECT{1, 1, image.width - 1, image.height - 1}, kPopupColour);
  // The rectangles are stored with the popup but the items are read from the live menu, so the
  // shorter list ends the loop.
  for (size_t i = 0; i < popup.items.size() && i < popup.menu->items.size(); ++i) {
    const MenuItem& item = popup.menu->items[i];
    // From window to picture coordinates: in a popup at left 40, an item at 42 is drawn from 2.
    RECT ir = Offset(popup.items[i], -r.left, -r.top);
    LONG cy = (ir.top + ir.bottom) / 2;
    if (item.Separator()) {
      image.Fill(RECT{ir.left + kPopupGutter, cy, ir.right - 2, cy + 1}, kSeparatorColour);
      continue;
    }
    // Filled before the text and marks, which would otherwise be covered.
    if (static_cast<int>(i) == popup.hot) image.Fill(ir, kHotColour);
    std::uint32_t rgb = (item.flags & (MF_GRAYED | MF_DISABLED)) ? kGreyTextColour : kTextColour;
    MenuText text = ParseMenuText(item.text);
    int top = cy - kFontPixels / 2 - 1;
    if (item.flags & MF_CHECKED) DrawCheck(image, ir.left + 6, cy - 1, rgb);
    else if (item.picture == HBMMENU_POPUP_CLOSE) DrawClose(image, ir.left + 6, cy, rgb);
    DrawLabel(image, ir.left + kPopupGutter, top, text, rgb);
    // The default item is drawn bold: its label once more, a pixel to the right.
    if (item.flags & MFS_DEFAULT) DrawLabel(image, ir.left + kPopupGutter + 1, top, text, rgb);
    if (!text.keys.empty())
      DrawText(image, ir.right - kPopupArrow - TextWidth(text.keys), top, text.keys, rgb);
    if (item.submenu) DrawArrow(image, ir.right - 12, cy, rgb);
  }
  return OverlayPiece{r, std::move(image.pixels)};
}

}  // namespace

std::vector<OverlayPiece> PaintMenuOverlay(const WindowFrame& frame, int width) {
  std::vector<OverlayPiece> pieces;
  // A popup can be painted without a bar; a listed popup whose menu is gone is skipped.
  if (IsMenu(frame.menu) && !frame.menu->popup) pieces.push_back(PaintBar(frame, width));
  for (const auto& popup : frame.view.popups)
    if (IsMenu(popup.menu)) pieces.push_back(PaintPopup(popup));
  return pieces;
}

}  // namespace platform::menu
