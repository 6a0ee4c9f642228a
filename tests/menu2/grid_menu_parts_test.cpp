// The grid menu's scroll parts, pointer and drawing: bars and arrows placed from the frame
// definition and shown by scroll state and group, the thumb drag and its 96-pixel abort,
// arrow and track clicks, hover balloons, the wheel's pause at a wrapping edge, the
// owner's filters and hooks, the measured-caption cache, the clip guard's viewport
// fallback, and a golden frame of a two-column menu scrolled to its middle.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/cursor.h"
#include "core/settings.h"
#include "menu2/grid_menu.h"
#include "menu2/menu_fixture.h"
#include "menu2/render_scopes.h"
#include "menu2/widgets.h"

namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;
using menu2::InputEvent;
using menu2::SHit;

class GridMenuParts : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    saved_ = g_Settings;
    g_Settings.CursorAutoMove = 0;
  }
  void TearDown() override {
    menu.reset();
    menu2::GetWidgets().HideBalloon(0);
    SetCursorPlatform(nullptr);
    UpdateView(kReferenceWidth, kReferenceHeight);
    g_Settings = saved_;
    MenuTest::TearDown();
  }
  // Two columns of 20 rows ("A0".."A19", "B0".."B19") in a 200 x 120 area at (100, 100):
  // five rows of 24 pixels show at a time.
  void Make(bool wrap = false) {
    menu = CMenu2::CreateMenu({100, 100}, {200, 120}, [this](CMenu2&, bool decided, const GridT* cell) {
      decisions.push_back(std::string(decided ? "decide" : "cancel") + (cell ? " cell" : " none"));
    });
    menu->SetItemCount(2);
    for (int c = 0; c < 2; ++c) {
      menu->SetCurrentItem(c);
      for (int r = 0; r < 20; ++r) {
        char caption[8];
        std::snprintf(caption, sizeof caption, "%c%d", 'A' + c, r);
        menu->AddCell(CMenu2Item(0, caption, 0, r == 2 ? "Help!" : ""));
      }
    }
    if (wrap) menu->EnableWrap();
    menu->SetTopGroup(true);
    menu->SetFocus(true);
    menu->UpdateParts();
  }
  std::uint32_t Send(int id, std::uint32_t eventFlags, float x, float y, std::uint32_t flags = 0) {
    return menu->Input(InputEvent{static_cast<menu2::Input_ID>(id), eventFlags, static_cast<std::int32_t>(x),
                                  static_cast<std::int32_t>(y)},
                       flags);
  }
  // A point of the vertical bar's thumb.
  menu2::SPointF ThumbPoint() {
    const float bx = menu->PartPosition(0).x - 2;
    for (float y = 90; y < 240; y += 1)
      if (menu->HitTest(bx, y, false) == SHit{-2, 0}) return {bx, y + 2};
    ADD_FAILURE() << "no thumb";
    return {0, 0};
  }
  std::shared_ptr<CMenu2> menu;
  std::vector<std::string> decisions;
  Settings saved_;
};

TEST_F(GridMenuParts, BarsAndArrowsShowByScrollStateAndGroup) {
  Make();
  const menu2::SFrameDefinition& def = menu2::FrameDefinition();
  EXPECT_TRUE(menu->PartVisible(0));   // 480 rows of content in 120
  EXPECT_FALSE(menu->PartVisible(1));  // the columns fit
  EXPECT_FALSE(menu->PartVisible(2));  // nothing above
  EXPECT_TRUE(menu->PartVisible(4));
  const float t = menu->bars[0]->Thickness();
  EXPECT_EQ(menu->bars[0]->Length(), static_cast<float>(static_cast<int>(120 - t)));
  EXPECT_FLOAT_EQ(menu->bars[0]->Page(), 0.25f);
  EXPECT_EQ(menu->PartPosition(0).x, 100 + def.scrollBarX + 200 + t);
  EXPECT_EQ(menu->PartPosition(0).y, 100 + def.scrollBarY + t / 2);
  const menu2::SRectF down = menu->arrows[2]->GetRect(menu2::SDrawContext());
  EXPECT_EQ(menu->PartPosition(4).x, 100 + def.downArrowX + 100);
  EXPECT_EQ(menu->PartPosition(4).y, 100 + def.downArrowY + 120 + (down.bottom - down.top) / 2);

  menu->SetScroll({0, 240});
  menu->UpdateParts();
  EXPECT_TRUE(menu->PartVisible(2));
  EXPECT_EQ(menu->bars[0]->Position(), 666);  // 240 x 1000 / 360
  menu->SetTopGroup(false);  // arrows only in the top group
  menu->UpdateParts();
  EXPECT_FALSE(menu->PartVisible(2));
  EXPECT_FALSE(menu->PartVisible(4));
  EXPECT_TRUE(menu->PartVisible(0));
}

// The frame goes to the menu's position rounded to whole pixels, so that its edges stay
// sharp at a centred place of half a pixel; moving the menu moves the frame.
TEST_F(GridMenuParts, FrameSitsAtTheRoundedPosition) {
  menu = CMenu2::CreateMenu({100.5f, 99.4f}, {200, 120}, nullptr);
  menu->AddCell(CMenu2Item(0, "A", 0, ""));
  menu->UpdateParts();
  EXPECT_EQ(menu->FramePosition().x, 101.0f);
  EXPECT_EQ(menu->FramePosition().y, 99.0f);
  menu->x = 40.6f;
  menu->y = FLT_MIN;  // centred again by the automatic placement
  menu->AutoSize();
  menu->UpdateParts();
  EXPECT_EQ(menu->FramePosition().x, 41.0f);
  EXPECT_EQ(menu->FramePosition().y, std::floor(menu->y + 0.5f));
}

TEST_F(GridMenuParts, ThumbDragScrollsAndAbortsPast96Pixels) {
  Make();
  const menu2::SPointF p = ThumbPoint();
  EXPECT_EQ(Send(menu2::Input_MouseLeft, menu2::kEventPressed, p.x, p.y), 3u);
  EXPECT_TRUE(menu->Pressed());
  // Travel = length - page x length; 30 pixels of it scroll 360 x 30 / travel.
  const float length = menu->bars[0]->Length(), travel = length - 0.25f * length;
  EXPECT_EQ(Send(menu2::Input_MouseMove, 0, p.x, p.y + 30), 0xBu);
  const float distance = 360.0f * 30.0f / travel;
  EXPECT_NEAR(menu->ScrollTarget().y, distance, 1e-3f);
  EXPECT_EQ(menu->GetCursor().row, static_cast<int>(distance / 24 + 0.5f));
  // Strayed 100 pixels off the bar: back to where the press found everything.
  EXPECT_EQ(Send(menu2::Input_MouseMove, 0, p.x + 100, p.y + 30), 2u);
  EXPECT_EQ(menu->ScrollTarget().y, 0.0f);
  EXPECT_EQ(menu->GetCursor().row, 0);
  EXPECT_EQ(Send(menu2::Input_MouseMove, 0, p.x + 50, p.y + 60) & 0xB, 0xBu);  // back within reach
  Send(menu2::Input_MouseLeft, 0, p.x + 50, p.y + 60);
  EXPECT_FALSE(menu->Pressed());
  EXPECT_TRUE(decisions.empty());
}

TEST_F(GridMenuParts, ArrowAndTrackClicksMoveAndRepeatWhileHeld) {
  Make();
  // A point of the down arrow below the item area (the cells are hit first).
  menu2::SPointF down = menu->PartPosition(4);
  while (down.y < 230 && !(menu->HitTest(down.x, down.y, false) == SHit{-5, 2})) down.y += 1;
  ASSERT_EQ(menu->HitTest(down.x, down.y, false), (SHit{-5, 2}));
  Send(menu2::Input_MouseLeft, menu2::kEventPressed, down.x, down.y);
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 1}));
  Send(menu2::Input_MouseLeft, menu2::kEventPressed | menu2::kEventRepeat, down.x, down.y);
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 2}));  // held: repeats
  Send(menu2::Input_MouseLeft, 0, down.x, down.y);
  EXPECT_TRUE(decisions.empty());  // a release on a part decides nothing

  // The track after the thumb pages down, keeping the cursor's place on the screen.
  const float bx = menu->PartPosition(0).x - 2;
  float ty = 0;
  for (float y = 215; y > 100; y -= 1)
    if (menu->HitTest(bx, y, false) == SHit{-4, 0}) {
      ty = y;
      break;
    }
  ASSERT_GT(ty, 0);
  Send(menu2::Input_MouseLeft, menu2::kEventPressed, bx, ty);
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 7}));
  EXPECT_EQ(menu->ScrollOffset().y, 120.0f);
  Send(menu2::Input_MouseLeft, 0, bx, ty);
}

TEST_F(GridMenuParts, HoverShowsTheCellsBalloonAndEmptyHelpShowsNone) {
  g_Settings.BalloonEnable = 1;
  Make();
  Send(menu2::Input_MouseMove, 0, 150, 100 + 2 * 24 + 5);  // A2 has help
  EXPECT_EQ(menu->BalloonCell(), (GridT{0, 2}));
  EXPECT_NE(menu->BalloonHandle(), 0u);
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 2}));
  Send(menu2::Input_MouseMove, 0, 150, 100 + 3 * 24 + 5);
  EXPECT_EQ(menu->BalloonCell(), (GridT{0, 3}));
  EXPECT_EQ(menu->BalloonHandle(), 0u);
  EXPECT_EQ(CMenu2Item::CDefaultBalloon(*menu, {nullptr, 0, 0, 0, 10, 10}), 0u);
}

TEST_F(GridMenuParts, WheelPausesAtTheWrappingEdge) {
  Make(true);
  double now = 10.0;
  menu->clock = [&] { return now; };
  menu->SetCursor({0, 18}, true);
  const auto wheel = [&](double at) {
    now = at;
    Send(menu2::Input_WheelDown, menu2::kEventPressed, 0, 0);
    return menu->GetCursor().row;
  };
  EXPECT_EQ(wheel(10.0), 19);
  EXPECT_EQ(wheel(10.1), 19);  // still turning: stops at the last row
  EXPECT_EQ(wheel(10.3), 19);
  EXPECT_EQ(wheel(10.7), 0);   // a new turn wraps
  EXPECT_GT(menu->WheelEdgeTime(), 0.0);
}

TEST_F(GridMenuParts, FiltersAndHooks) {
  Make();
  std::vector<std::string> log;
  menu->InputFilter = [&](CMenu2&, menu2::Input_ID id, bool, bool mouse) {
    log.push_back("filter " + std::to_string(id) + (mouse ? " mouse" : ""));
    return id == menu2::Input_Down ? menu2::Input_End : menu2::Input_None;
  };
  menu->HitFilter = [](CMenu2&, const GridT& cell, const CMenu2::SRect&, const menu2::SPointF&) {
    return cell.column == 0;
  };
  menu->OnTopGroupChange = [&](CMenu2&, bool v) { log.push_back(v ? "top" : "below"); };
  menu->OnFocusChange = [&](CMenu2&, bool v) { log.push_back(v ? "focus" : "blur"); };
  Send(menu2::Input_Down, menu2::kEventPressed, 0, 0);
  EXPECT_EQ(menu->GetCursor().row, 19);
  EXPECT_EQ(menu->HitTest(150, 110, false).a, 0);
  EXPECT_EQ(menu->HitTest(250, 110, true), (SHit{-6, 0}));  // column 1 refused
  menu->SetTopGroup(false);
  menu->SetFocus(false);
  EXPECT_EQ(log, (std::vector<std::string>{"filter 2", "below", "blur"}));

  // Drawing: PreDraw false suppresses everything, PostDraw runs after, ItemDraw sees the state.
  int posts = 0;
  std::vector<int> states;
  menu->ItemDraw = [&](const CMenu2&, const menu2::SDrawParam& p) { states.push_back(p.state); };
  menu->PostDraw = [&](const CMenu2&) { ++posts; };
  menu->PreDraw = [](const CMenu2&) { return false; };
  menu->Draw();
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(posts, 0);
  menu->PreDraw = nullptr;
  menu->Draw();
  EXPECT_EQ(posts, 1);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), 2);  // a back group
  EXPECT_EQ(states.size(), 10u);  // five rows of two columns
}

TEST_F(GridMenuParts, CaptionPlacesAreMeasuredOncePerChange) {
  menu2::FontPtr font = menu2::GetFont(20, 1, false, 1);
  ASSERT_TRUE(font);
  CMenu2Item cell(0, "Caption", 0, "");
  menu2::SDrawParam param{font.get(), &cell, 0, 10, 20, 200, 40, nullptr};
  cell.DrawText(param, 0xFFFFFFFF, nullptr);
  ASSERT_TRUE(cell.cache);
  SIZE size{};
  font->MeasureText(&size, "Caption");
  EXPECT_EQ(cell.cache->x, 0.0f);  // flags 0: left, centred vertically
  EXPECT_EQ(cell.cache->y, (40.0f - size.cy) * 0.5f);
  cell.flags = menu2::kCellRight | menu2::kCellBottom;
  cell.DrawText(param, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(cell.cache->x, 0.0f);  // the flags changed without the counter: the cache holds
  cell.SetColor(0xFF00FF00u);
  cell.DrawText(param, 0xFFFFFFFF, nullptr);
  EXPECT_EQ(cell.cache->x, 200.0f - size.cx);
  EXPECT_EQ(cell.cache->y, 40.0f - size.cy);
  CMenu2Item moved(std::move(cell));
  EXPECT_EQ(moved.changes, 1u);
  ASSERT_TRUE(moved.cache);  // the cache moves with the cell
  CMenu2Item topLeft(menu2::kCellTop, "x", 0, "");
  topLeft.DrawText(param, 0xFFFFFFFF, nullptr);
  EXPECT_FALSE(topLeft.cache);  // left and top need no measuring
}

TEST_F(GridMenuParts, ClipGuardFallsBackToAViewportWithDepthRangeOne) {
  D3DVIEWPORT9 before{};
  device->GetViewport(&before);
  {
    menu2::CClipGuard guard;
    guard.Save();
    EXPECT_TRUE(guard.scissorSaved);
    guard.scissorSaved = false;  // a device without the scissor test
    ASSERT_TRUE(guard.Apply(RECT{4, 8, 20, 30}));
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 4u);
    EXPECT_EQ(vp.Y, 8u);
    EXPECT_EQ(vp.Width, 16u);
    EXPECT_EQ(vp.Height, 22u);
    EXPECT_EQ(vp.MinZ, 0.0f);
    EXPECT_EQ(vp.MaxZ, 1.0f);
  }
  D3DVIEWPORT9 after{};
  device->GetViewport(&after);
  EXPECT_EQ(after.Width, before.Width);
  EXPECT_EQ(after.MaxZ, before.MaxZ);
  DWORD scissor = 7;
  {
    menu2::CClipGuard guard;
    guard.Save();
    ASSERT_TRUE(guard.Apply(RECT{1, 2, 3, 4}));
    device->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissor);
    EXPECT_EQ(scissor, static_cast<DWORD>(TRUE));
  }
  device->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissor);
  EXPECT_EQ(scissor, static_cast<DWORD>(FALSE));
}

TEST_F(GridMenuParts, GoldenTwoColumnMenuScrolledToItsMiddle) {
  ResizeBackBuffer(360, 240);
  Make();
  menu->SetCursor({1, 10}, false);
  menu->SetScroll({0, 8 * 24});
  menu->cursor->SetColour(0, 0xFF3050A0u);  // added to the cells below it
  menu->UpdateParts();
  ASSERT_TRUE(menu->PartVisible(2));
  ASSERT_TRUE(menu->PartVisible(4));
  {
    menu2::C2DDrawScope scope(false);
    menu->Draw();
  }
  ExpectGolden("grid_menu_two_columns_scrolled");
  // The cursor sits on B10: the third visible row of the second column.
  const auto cursor = Region(100 + 100 + 50, 100 + 2 * 24 + 2, 1, 1)[0];
  const auto plain = Region(100 + 100 + 50, 100 + 3 * 24 + 2, 1, 1)[0];
  EXPECT_NE(cursor, plain);
}

// Records where the menu puts the system pointer.
class PointerSpy : public CursorPlatform {
 public:
  void MovePointer(POINT client) override { moves.push_back(client); }
  std::vector<POINT> moves;
};

// On a 1280 x 720 back buffer the view scale is 1.25: the menu's own font, rows, frame,
// scroll parts and place in the view grow with it, and the pointer goes to the middle of the
// cursor cell as drawn.
TEST_F(GridMenuParts, AtViewScaleOneAndAQuarterTheMenuFollowsTheView) {
  ResizeBackBuffer(1280, 720);
  UpdateView(1280, 720);
  menu = CMenu2::CreateMenu({FLT_MIN, FLT_MIN}, {300, 150}, nullptr);
  menu->SetItemCount(2);
  for (int c = 0; c < 2; ++c) {
    menu->SetCurrentItem(c);
    for (int r = 0; r < 20; ++r) {
      char caption[8];
      std::snprintf(caption, sizeof caption, "%c%d", 'A' + c, r);
      menu->AddCell(CMenu2Item(0, caption, 0, ""));
    }
  }
  menu->SetTopGroup(true);
  menu->SetFocus(true);
  menu->SetCursor({1, 10}, false);
  menu->SetScroll({0, 8 * 30});
  menu->AutoSize();
  menu->UpdateParts();
  EXPECT_EQ(menu->FontHeight(), 25);  // 20 x 1.25
  EXPECT_EQ(menu->RowHeight(), 30);   // 25 x 1.2 + 0.5, truncated
  EXPECT_FLOAT_EQ(menu->FrameScale(), 1.25f);
  // Centred in the view.
  EXPECT_EQ(menu->ItemArea().left, (1280 - 300) / 2);
  EXPECT_EQ(menu->ItemArea().top, (720 - 150) / 2);

  // The vertical bar, drawn at the frame's scale, runs the item area's height.
  ASSERT_TRUE(menu->PartVisible(0));
  const auto bar = menu->bars[0]->GetBarRect(menu2::SDrawContext(menu->PartPosition(0).x, menu->PartPosition(0).y, 1.25f));
  EXPECT_NEAR(bar.bottom - bar.top, 150, 10);

  PointerSpy pointer;
  SetCursorPlatform(&pointer);
  struct Case {
    GridT cell;
    LONG x, y;
  } cases[] = {
      {{0, 8}, 490 + 75, 285 + 15},        // the first row shown
      {{1, 10}, 490 + 150 + 75, 285 + 75},  // the middle row
      {{1, 12}, 490 + 150 + 75, 285 + 135},  // the last row shown
  };
  for (const Case& c : cases) {
    menu->SetCursor(c.cell, false);
    menu->MoveMouseToCursor(true, true);
    ASSERT_FALSE(pointer.moves.empty());
    EXPECT_EQ(pointer.moves.back().x, c.x) << c.cell.column << "," << c.cell.row;
    EXPECT_EQ(pointer.moves.back().y, c.y) << c.cell.column << "," << c.cell.row;
  }

  menu->SetCursor({1, 10}, false);
  menu->cursor->SetColour(0, 0xFF3050A0u);
  menu->UpdateParts();
  {
    menu2::C2DDrawScope scope(false);
    menu->Draw();
  }
  ExpectGolden("grid_menu_view_scale_125");
}

}  // namespace
