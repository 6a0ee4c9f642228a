// Frames, images, buttons, scroll bars and the cursor: their geometry, the weak caches of
// frame part pictures and fonts, and a golden picture of a frame with a scroll bar and the
// cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "graphics/d3d_texture.h"
#include "graphics/picture_loader.h"
#include "menu2/button_appearance.h"
#include "menu2/cursor_appearance.h"
#include "menu2/font_cache.h"
#include "menu2/frame_appearance.h"
#include "menu2/menu_textures.h"
#include "menu2/render_scopes.h"
#include "menu2/scrollbar_appearance.h"
#include "menu_fixture.h"

namespace {

using Appearances = MenuTest;

TEST_F(Appearances, FrameExtensionFollowsEdgesInsetsAndScale) {
  struct Case {
    std::vector<std::int32_t> definition;
    float scale;
    float left, top, right, bottom;
  };
  const Case cases[] = {
      // Edge size from the 32 x 32 corner picture (16), no inset: corners wholly outside.
      {std::vector<std::int32_t>(16, 0), 1, 15, 15, 16, 16},
      // An inset equal to the edge size ends the background at the content, but for one pixel.
      {{8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, -1, -1, 0, 0},
      // The demo's definition: edges 8, inset 4.
      {{8, 8, 4, 4, 4, 4, 4, 0, 0, -4, 0, 4, 0, 0, 0, 0}, 1, 3, 3, 4, 4},
      {{8, 6, 2, 4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 11, 3, 4, 12},
  };
  for (const Case& c : cases) {
    WriteFrameDefinition(c.definition);
    menu2::CStandardFrameAppearance frame(100, 50);
    frame.SetScale(c.scale);
    const auto e = frame.OuterExtension();
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.top, c.top);
    EXPECT_EQ(e.right, c.right);
    EXPECT_EQ(e.bottom, c.bottom);
    const menu2::SRectF outer = frame.GetOuterRect(menu2::SDrawContext(10, 20));
    EXPECT_EQ(outer.left, 10 - c.left);
    EXPECT_EQ(outer.bottom, 20 + 50 + c.bottom);
  }
}

TEST_F(Appearances, AFrameDefinitionOfTheWrongSizeIsLoggedAndReadAsZeros) {
  WriteFrameDefinition({8, 8});
  ClearLog();
  EXPECT_EQ(menu2::FrameDefinition().edgeWidth, 0);
  EXPECT_NE(LogText().find("error: mainFrame size error. 64 != 8 \""), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("mainFrame.dat\"\r\n"), std::string::npos) << LogText();
  menu2::CStandardFrameAppearance frame(10, 10);
  EXPECT_EQ(frame.OuterExtension().left, 15);  // edge sizes come from the pictures
}

TEST_F(Appearances, EmptySidesDrawNoEdgesButKeepTheirCorners) {
  menu2::CStandardFrameAppearance frame(0, 40);
  frame.Render(menu2::SDrawContext());
  EXPECT_EQ(frame.QuadCount(1), 2u);
  EXPECT_EQ(frame.QuadCount(2), 0u);
  EXPECT_EQ(frame.QuadCount(3), 4u);
  frame.SetSize(60, 0);
  frame.Render(menu2::SDrawContext());
  EXPECT_EQ(frame.QuadCount(1), 0u);
  EXPECT_EQ(frame.QuadCount(2), 2u);
  EXPECT_EQ(frame.QuadCount(3), 4u);
  // The same size again does not ask for a rebuild.
  frame.SetSize(60, 0);
  EXPECT_FALSE(frame.Dirty());
  frame.SetSize(61, 0);
  EXPECT_TRUE(frame.Dirty());
}

TEST_F(Appearances, FramePartsAreSharedWhileHeldAndLoadedAgainAfterwards) {
  const std::string path = GetResourcePath(22, "frame0");
  D3DTexture* first = nullptr;
  {
    auto a = std::make_unique<menu2::CStandardFrameAppearance>(10, 10);
    auto b = std::make_unique<menu2::CStandardFrameAppearance>(20, 20);
    menu2::TexturePtr part = menu2::GetFramePart(0);
    ASSERT_TRUE(part);
    first = part.get();
    EXPECT_EQ(first->refCount, 1);  // one reference for all holders
    EXPECT_EQ(part.use_count(), 3);
  }
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 0, 0, 1), nullptr);  // released with the last holder
  menu2::TexturePtr again = menu2::GetFramePart(0);
  ASSERT_TRUE(again);
  EXPECT_NE(D3D_FindTexture(path.c_str(), 0, 0, 1), nullptr);
  EXPECT_FALSE(menu2::GetFramePart(6));
  EXPECT_FALSE(menu2::LoadTexture("no such picture"));
  EXPECT_FALSE(menu2::LoadTexture(nullptr));
}

// A screen that loads several pictures asks the loader's workers for them first: each once,
// none already loaded, and each one asked for is taken by its load.
TEST_F(Appearances, PicturesAskedAheadAreTakenByTheirLoads) {
  PictureLoader& loader = GamePictureLoader();
  while (!loader.Idle()) std::this_thread::yield();
  const std::size_t before = loader.Outstanding();
  menu2::TexturePtr held = menu2::LoadTexture("frame2");
  ASSERT_TRUE(held);
  menu2::PrefetchTextures({"frame0", "frame1", "frame0", "frame2", "no such picture", nullptr, ""});
  // frame0 and frame1; frame2 is loaded already; a missing picture is left to its load.
  EXPECT_LE(loader.Outstanding(), before + 3);
  EXPECT_GE(loader.Outstanding(), before + 2);
  menu2::TexturePtr first = menu2::LoadTexture("frame0"), second = menu2::LoadTexture("frame1");
  EXPECT_TRUE(first && second);
  EXPECT_FALSE(menu2::LoadTexture("no such picture"));
  while (!loader.Idle()) std::this_thread::yield();
  EXPECT_EQ(loader.Outstanding(), before);
}

TEST_F(Appearances, FontsAreSharedByKeyWhileHeld) {
  menu2::FontPtr a = menu2::GetFont(20, 1, false, 0);
  ASSERT_TRUE(a);
  menu2::FontPtr b = menu2::GetFont(20, 1, false, 0);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->record.lfHeight, 20);
  EXPECT_EQ(a->record.lfQuality, ANTIALIASED_QUALITY);
  menu2::FontPtr bold = menu2::GetFont(20, 1, true, 0);
  EXPECT_NE(bold.get(), a.get());
  EXPECT_EQ(bold->record.lfWeight, FW_BOLD);
  const int before = static_cast<int>(D3D_FontList().size());
  a.reset();
  b.reset();
  EXPECT_EQ(static_cast<int>(D3D_FontList().size()), before - 1);

  struct Face {
    int face;
    const char* name;
    BYTE charset;
  };
  const Face faces[] = {{0, "Arial", ANSI_CHARSET},
                        {1, Sjis("ＭＳ ゴシック"), SHIFTJIS_CHARSET},
                        {2, Sjis("ＭＳ Ｐゴシック"), SHIFTJIS_CHARSET},
                        {3, Sjis("ＭＳ Ｐ明朝"), SHIFTJIS_CHARSET}};
  for (const Face& f : faces) {
    const LOGFONTA plain = menu2::FaceTemplate(f.face, false, false);
    EXPECT_STREQ(plain.lfFaceName, f.name);
    EXPECT_EQ(plain.lfCharSet, f.charset);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(plain.lfQuality, NONANTIALIASED_QUALITY);
    EXPECT_EQ(plain.lfHeight, 0);
  }
}

TEST_F(Appearances, ThumbSpansTheBarFromMinimumToMaximum) {
  menu2::CStandardScrollBarAppearance bar(100, 0, 0, 0, 1, 1, 1, 1);
  bar.SetPage(0.25f);
  bar.SetPosition(0);
  EXPECT_EQ(bar.ThumbOffset(), 0);
  const menu2::SDrawContext at;
  auto thumb = bar.GetThumbRect(at);
  // frame4 is 32 x 32: margins of a half image (16) across and along.
  EXPECT_EQ(thumb.left, -16);
  EXPECT_EQ(thumb.right, 16);
  EXPECT_EQ(thumb.top, -16);
  EXPECT_EQ(thumb.bottom, 25 + 16);
  bar.SetPosition(100);
  EXPECT_EQ(bar.ThumbOffset() + 0.25f * 100, 100);
  bar.SetPosition(250);  // clamped to the range
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPage(3);
  EXPECT_EQ(bar.Page(), 1);
  bar.SetPage(-1);
  EXPECT_EQ(bar.Page(), 0);
  EXPECT_TRUE(bar.HitBar(POINT{0, 50}, at));
  EXPECT_FALSE(bar.HitBar(POINT{17, 50}, at));

  // A page of 0 gives only the two caps, one above the other at the thumb offset.
  bar.SetPosition(50);
  bar.Render(at);
  ASSERT_EQ(bar.QuadCount(), 2u);
  const menu2::SPosition* p = bar.Positions();
  EXPECT_EQ(p[2].y, PixelCentreOf(50));
  EXPECT_EQ(p[4].y, PixelCentreOf(50));
  EXPECT_EQ(p[0].y, PixelCentreOf(50 - 8));
  EXPECT_EQ(p[6].y, PixelCentreOf(50 + 8));
  EXPECT_TRUE(bar.HitBefore(POINT{0, 0}, at));
  EXPECT_TRUE(bar.HitAfter(POINT{0, 90}, at));
  EXPECT_FALSE(bar.HitAfter(POINT{0, 10}, at));
}

// The grid menu's bars stand at (-2, 0): their hit rectangles lie about the thumb as it is
// drawn, not 2 pixels beside it.
TEST_F(Appearances, TheThumbIsHitWhereItIsDrawn) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    menu2::CStandardScrollBarAppearance bar(200, orientation, -2, 0, 0.25f, 0.25f, 0.25f, 0.25f);
    bar.SetRange1000();
    bar.SetPage(0.5f);
    bar.SetPosition(500);
    const menu2::SDrawContext at(300, 100);
    bar.Render(at);
    ASSERT_EQ(bar.QuadCount(), 3u);
    // The drawn thumb: body and caps, in the bar's frame before it is turned.
    float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
    for (UINT i = 0; i < 12; ++i) {
      const menu2::SPosition& p = bar.Positions()[i];
      // A horizontal bar is turned a quarter: along the bar is x, across it is -y.
      const float along = orientation == 1 ? p.x : p.y, across = orientation == 1 ? -p.y : p.x;
      lo = std::min(lo, along), hi = std::max(hi, along), left = std::min(left, across), right = std::max(right, across);
    }
    const menu2::SRectF thumb = bar.GetThumbRect(at);
    const float thumbAcross =
        orientation == 1 ? 100 - (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2 - 300;
    EXPECT_NEAR(thumbAcross, (left + right) / 2, 1.0f);
    const float thumbAlong =
        orientation == 1 ? (thumb.left + thumb.right) / 2 - 300 : (thumb.top + thumb.bottom) / 2 - 100;
    EXPECT_NEAR(thumbAlong, (lo + hi) / 2, 1.0f);
    // The track before and after the thumb meet it, and the whole bar holds all three.
    const menu2::SRectF before = bar.GetRectBefore(at), after = bar.GetRectAfter(at), whole = bar.GetBarRect(at);
    if (orientation == 0) {
      EXPECT_FLOAT_EQ(before.bottom, thumb.top);
      EXPECT_FLOAT_EQ(after.top, thumb.bottom);
      EXPECT_FLOAT_EQ(whole.left, thumb.left);
      EXPECT_FLOAT_EQ(whole.top, before.top);
      EXPECT_FLOAT_EQ(whole.bottom, after.bottom);
    }
  }
}

TEST_F(Appearances, AHorizontalBarTurnsItsRectanglesAQuarter) {
  menu2::CStandardScrollBarAppearance bar(100, 1, 0, 0, 0.5f, 0, 0.5f, 0);
  bar.SetPage(0.5f);
  const menu2::SRectF r = bar.GetBarRect(menu2::SDrawContext(200, 100));
  EXPECT_FLOAT_EQ(r.left, 200);
  EXPECT_FLOAT_EQ(r.right, 300);
  EXPECT_FLOAT_EQ(r.top, 92);
  EXPECT_FLOAT_EQ(r.bottom, 108);
}

TEST_F(Appearances, ArrowButtonsTakeInsetQuartersAndShiftPerState) {
  menu2::CStandardButtonAppearance up;
  up.SetArrow(0);
  const menu2::SRectF s = up.Image(0).SourceRect();
  EXPECT_EQ(s.left, 17);
  EXPECT_EQ(s.top, 17);
  EXPECT_EQ(s.right, 31);
  EXPECT_EQ(s.bottom, 31);
  EXPECT_EQ(up.Image(0).X(), -7);
  EXPECT_EQ(up.Image(1).X(), -6);
  EXPECT_EQ(up.Image(1).Y(), -5);
  EXPECT_EQ(up.Image(2).Y(), -9);
  menu2::CStandardButtonAppearance right;
  right.SetArrow(3);
  EXPECT_EQ(right.Image(0).SourceRect().left, 17);
  EXPECT_EQ(right.Image(0).SourceRect().bottom, 15);  // frame5 is 16 tall
  right.SetArrow(4);  // unchanged
  EXPECT_EQ(right.Image(0).SourceRect().left, 17);
  const menu2::SDrawContext at(100, 100);
  EXPECT_TRUE(up.HitTest(POINT{93, 93}, at));
  EXPECT_FALSE(up.HitTest(POINT{107, 100}, at));
}

TEST_F(Appearances, ThePulsingCursorFadesOutAtAQuarterTurnAndASteadyOneKeepsItsColour) {
  menu2::CStandardCursorAppearance cursor(20, 10);
  cursor.SetColour(0, 0xFF0000A0u);
  cursor.Restart();
  menu2::C2DDrawScope scope(false);
  menu2::AdvanceAll(0.5);
  EXPECT_EQ(cursor.Time(), 0.5);
  cursor.Render(menu2::SDrawContext());
  EXPECT_EQ(cursor.VertexColours()[0], 0x000000A0u | (static_cast<D3DCOLOR>(std::lround(255 * std::fabs(std::cos(1.0)))) << 24));
  cursor.Restart();
  menu2::AdvanceAll(std::acos(0.0) / 2);  // cos(2 t) = 0
  cursor.Render(menu2::SDrawContext());
  EXPECT_EQ(cursor.VertexColours()[0] >> 24, 0u);
  cursor.SetSteady(true);
  cursor.Restart();
  menu2::AdvanceAll(std::acos(0.0) / 2);
  cursor.Render(menu2::SDrawContext());
  EXPECT_EQ(cursor.VertexColours()[0], 0xFF0000A0u);
}

TEST_F(Appearances, SerialIdsStartAgainOnceNothingLives) {
  int first;
  {
    menu2::CImageAppearance a, b;
    first = a.SerialId();
    EXPECT_EQ(b.SerialId(), first + 1);
  }
  menu2::CImageAppearance c;
  EXPECT_EQ(c.SerialId(), 1);
}

TEST_F(Appearances, GoldenFrameWithScrollBarAndCursor) {
  ResizeBackBuffer(160, 112);
  {
    menu2::CStandardFrameAppearance frame(104, 64);
    menu2::CStandardScrollBarAppearance bar(56, 0, 0, 0, 1, 1, 1, 1);
    bar.SetPage(0.4f);
    bar.SetPosition(30);
    menu2::CStandardButtonAppearance up, down;
    up.SetArrow(0);
    down.SetArrow(2);
    down.SetState(1);
    menu2::CStandardCursorAppearance cursor(96, 16);
    cursor.SetColour(0, 0xFF0000A0u);
    cursor.SetSteady(true);
    cursor.Restart();
    menu2::C2DDrawScope scope(false);
    frame.Render(menu2::SDrawContext(20, 24));
    cursor.Render(menu2::SDrawContext(24, 40));
    bar.Render(menu2::SDrawContext(140, 28));
    up.Render(menu2::SDrawContext(72, 12));
    down.Render(menu2::SDrawContext(72, 100));
  }
  // The thumb's offset is 30 x (56 - 22.4) / 100 = 10.08 below the bar's top (28): its body
  // fills rows 38 to 59 and the caps' middles close it above and below.
  EXPECT_EQ(Pixel(140, 38) & 0xFFFFFFu, 0xA0B8E0u);
  EXPECT_EQ(Pixel(140, 59) & 0xFFFFFFu, 0xA0B8E0u);
  EXPECT_EQ(Pixel(140, 33) & 0xFFFFFFu, 0u);
  EXPECT_EQ(Pixel(140, 64) & 0xFFFFFFu, 0u);
  ExpectGolden("menu_frame_scroll_bar_cursor");
}

}  // namespace
