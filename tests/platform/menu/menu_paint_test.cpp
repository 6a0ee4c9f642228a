// The menu pictures are made on the processor, so their pixels can be checked without
// a display.
#include <gtest/gtest.h>

#include <functional>

#include "core/menu_resources.h"
#include "platform/menu/menu_layout.h"
#include "platform/menu/menu_paint.h"

namespace {

using platform::menu::kBarColour;

// Counts the pixels of area whose low byte is under 0x60, and gives through darkest the
// numerically lowest colour with the top byte masked off. The area uses the same coordinates as
// piece.rect, so the piece's left and top are subtracted to find the index in its row-by-row
// pixels. Nothing is clipped: the area must lie inside the piece. An empty area gives 0 and a
// darkest of 0xFFFFFFFF.
int DarkPixels(const platform::menu::OverlayPiece& piece, const RECT& area, std::uint32_t* darkest = nullptr) {
  int width = piece.rect.right - piece.rect.left, count = 0;
  std::uint32_t low = 0xFFFFFFFFu;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) {
      std::uint32_t p = piece.pixels[static_cast<size_t>((y - piece.rect.top) * width + (x - piece.rect.left))];
      if ((p & 0xFF) < 0x60) ++count;
      low = std::min(low, p & 0xFFFFFFu);
    }
  if (darkest) *darkest = low;
  return count;
}

class MenuPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded again for each test, because the tests grey, check and change items of this menu.
    frame.menu = LoadMenuResource(kMainMenuResource);
    frame.rect = RECT{0, 0, 1024, 596};
  }
  void TearDown() override { DestroyMenu(frame.menu); }
  platform::WindowFrame frame;
};

TEST_F(MenuPaintTest, TheBarShowsEveryTitleOnTheBarColour) {
  auto pieces = platform::menu::PaintMenuOverlay(frame, 1024);
  ASSERT_EQ(pieces.size(), 1u);
  const auto& bar = pieces[0];
  EXPECT_EQ(bar.rect.bottom, 20);
  // Row 10, column 1000 of a bar 1024 pixels wide: a spot to the right of the last title, so the
  // plain background must show.
  EXPECT_EQ(bar.pixels[static_cast<size_t>(10 * 1024 + 1000)], kBarColour);
  auto items = platform::menu::LayoutBar(frame.menu);
  ASSERT_EQ(items.size(), 4u);
  for (const RECT& item : items) {
    EXPECT_GT(item.right - item.left, 50);  // four Japanese glyphs and "(&X)"
    EXPECT_GT(DarkPixels(bar, item), 40) << item.left;
  }
  // Nothing is drawn past the last title.
  EXPECT_EQ(DarkPixels(bar, RECT{items.back().right, 0, 1024, 20}), 0);
}

TEST_F(MenuPaintTest, PopupsShowGreyedCheckedAndHighlightedItems) {
  HMENU settings = GetSubMenu(frame.menu, 2);
  EnableMenuItem(settings, kCmdBacklog, MF_BYCOMMAND | MF_GRAYED);
  CheckMenuItem(settings, kCmdSkipMode, MF_BYCOMMAND | MF_CHECKED);
  auto popup = platform::menu::LayoutPopup(settings, POINT{100, 20}, 180, RECT{0, 0, 1024, 596});
  // The highlight is an index into the popup's items, here the first one.
  popup.hot = 0;
  frame.view.popups.push_back(popup);
  auto pieces = platform::menu::PaintMenuOverlay(frame, 1024);
  // The bar is the first piece and the open popup the second.
  ASSERT_EQ(pieces.size(), 2u);
  const auto& p = pieces[1];
  EXPECT_EQ(p.rect.left, 100);
  EXPECT_EQ(p.rect.top, 20);

  const RECT& skip = popup.items[2];  // 早送りモード, checked
  const RECT& backlog = popup.items[4];  // 読み返し, greyed
  // The gutter is the leftmost kPopupGutter pixels of an item, the column where the check mark
  // goes. Counting there keeps the item's text out of the result.
  RECT gutter{skip.left, skip.top, skip.left + platform::menu::kPopupGutter, skip.bottom};
  EXPECT_GT(DarkPixels(p, gutter), 5);
  RECT backlog_gutter{backlog.left, backlog.top, backlog.left + platform::menu::kPopupGutter, backlog.bottom};
  EXPECT_EQ(DarkPixels(p, backlog_gutter), 0);
  std::uint32_t darkest = 0;
  // The lowest value in the whole item must be the grey itself, so a single darker pixel would
  // fail the test.
  DarkPixels(p, backlog, &darkest);
  EXPECT_EQ(darkest, platform::menu::kGreyTextColour);  // grey text, never black
  EXPECT_GT(DarkPixels(p, popup.items[0]), 40);
  // The highlighted item's background.
  size_t w = static_cast<size_t>(p.rect.right - p.rect.left);
  const RECT& hot = popup.items[0];
  // The sample sits one row below the item's top and three columns in from its right edge.
  // Subtracting the popup's corner turns it into an index into this piece.
  EXPECT_EQ(p.pixels[static_cast<size_t>(hot.top + 1 - p.rect.top) * w + static_cast<size_t>(hot.right - 3 - p.rect.left)],
            platform::menu::kHotColour);
}

// An item with the system's close picture shows it in the check-mark column.
TEST_F(MenuPaintTest, TheClosePictureIsDrawnInTheGutter) {
  HMENU file = GetSubMenu(frame.menu, 0);
  const int count = GetMenuItemCount(file);
  // The item is looked up by command because its position is needed to index popup.items; -1 means
  // not found and ends the test at the assertion.
  int quit = -1;
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(file, i) == static_cast<UINT>(kCmdQuit)) quit = i;
  ASSERT_GE(quit, 0);
  auto layout = [&] { return platform::menu::LayoutPopup(file, POINT{0, 20}, 180, RECT{0, 0, 1024, 596}); };
  auto gutterOf = [](const platform::OpenPopup& popup, int i) {
    const RECT& r = popup.items[static_cast<std::size_t>(i)];
    return RECT{r.left, r.top, r.left + platform::menu::kPopupGutter, r.bottom};
  };
  // The popup is laid out once, before the picture is set, and stays as it is. The repaints below
  // therefore come from the menu item's picture and not from a new layout.
  frame.view.popups.push_back(layout());
  // The baseline: without a picture the gutter of this item has no dark pixels, so those counted
  // later belong to the picture.
  EXPECT_EQ(DarkPixels(platform::menu::PaintMenuOverlay(frame, 1024)[1], gutterOf(frame.view.popups[0], quit)), 0);
  MENUITEMINFOA info;
  // The mask names the fields that count, here hbmpItem alone, so the rest of info needs no
  // values. The FALSE in the call selects the item by command instead of by position.
  info.fMask = MIIM_BITMAP;
  info.hbmpItem = HBMMENU_POPUP_CLOSE;
  ASSERT_TRUE(SetMenuItemInfoA(file, kCmdQuit, FALSE, &info));
  bool repainted = false;
  const auto& pieces = platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_GT(DarkPixels(pieces[1], gutterOf(frame.view.popups[0], quit)), 8);
  // The picture is part of what the overlay shows: setting it painted the overlay again.
  platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  EXPECT_FALSE(repainted);
  info.hbmpItem = nullptr;
  SetMenuItemInfoA(file, kCmdQuit, FALSE, &info);
  platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  EXPECT_TRUE(repainted);
}

TEST_F(MenuPaintTest, PopupsStayInsideTheWindow) {
  HMENU file = GetSubMenu(frame.menu, 0);
  // The anchor is 24 pixels from the right edge and 16 from the bottom, too close for the popup to
  // open right and down. The third argument is the x its right edge must not pass once it is
  // flipped.
  auto popup = platform::menu::LayoutPopup(file, POINT{1000, 580}, 1000, RECT{0, 0, 1024, 596});
  EXPECT_LE(popup.rect.right, 1000);  // flipped to the left of the anchor
  EXPECT_LE(popup.rect.bottom, 596);
  EXPECT_GE(popup.rect.top, 0);
}

TEST_F(MenuPaintTest, TheOverlayIsPaintedAgainOnlyWhenWhatItShowsChanged) {
  bool repainted = false;
  HMENU settings = GetSubMenu(frame.menu, 2);
  // A copy, not a reference: it keeps the first painting for the comparison at the end, after the
  // overlay has been painted again several times.
  const auto first = platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  EXPECT_TRUE(repainted);
  platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  EXPECT_FALSE(repainted);  // an unchanged bar is not painted again every frame
  CheckMenuItem(settings, kCmdBacklog, MF_BYCOMMAND | MF_CHECKED);
  platform::menu::MenuOverlayFor(frame, 1024, &repainted);
  EXPECT_FALSE(repainted);  // nor for a change inside a closed popup
  // The order matters, since the changes add up: the check shows only because the popup was opened
  // one step earlier, and the last step takes back() of a list that must not be empty.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a greyed title", [&] { EnableMenuItem(frame.menu, 0, MF_BYPOSITION | MF_GRAYED); }},
      {"the highlight", [&] { frame.view.bar_hot = 1, frame.view.active = true; }},
      {"an open popup", [&] {
         frame.view.popups.push_back(
             platform::menu::LayoutPopup(settings, POINT{100, 20}, 180, RECT{0, 0, 1024, 596}));
       }},
      {"a check in the open popup", [&] { CheckMenuItem(settings, kCmdSkipMode, MF_BYCOMMAND | MF_CHECKED); }},
      {"the popup's highlight", [&] { frame.view.popups.back().hot = 2; }},
  };
  for (const auto& c : changes) {
    c.change();
    const auto& pieces = platform::menu::MenuOverlayFor(frame, 1024, &repainted);
    EXPECT_TRUE(repainted) << c.what;
    // The kept overlay must have as many pieces as one painted from scratch: one while just the
    // bar shows, two once the popup is open.
    EXPECT_EQ(pieces.size(), platform::menu::PaintMenuOverlay(frame, 1024).size()) << c.what;
    platform::menu::MenuOverlayFor(frame, 1024, &repainted);
    EXPECT_FALSE(repainted) << c.what;
  }
  // The greyed title is drawn in grey in the repainted bar.
  const auto& bar = platform::menu::MenuOverlayFor(frame, 1024)[0];
  EXPECT_NE(bar.pixels, first[0].pixels);
  platform::menu::MenuOverlayFor(frame, 800, &repainted);
  EXPECT_TRUE(repainted);  // a new width
}

}  // namespace
