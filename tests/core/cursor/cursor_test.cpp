// The cursor kinds drawn from a cursor-set fixture: the software cursor texture drawn at
// the pointer, the hardware cursor as the pointer's picture, animation frames, hiding and
// rebuilding, the system-cursor fallback and broken sets.
#include "core/cursor_state.h"
#include "cursor_fixture.h"
#include "graphics/d3d_texture.h"
#include "platform/video/pointer_picture.h"

namespace {

// Equal but for the software cursor's five bits per channel.
bool Near555(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -8 || d > 8) return false;
  }
  return true;
}

class Cursor : public CursorFixture {
 protected:
  void SetUp() override {
    CursorFixture::SetUp();
    StartDevice();
    std::vector<CursorRecord> sets = {MakeCursorRecord("Standard", "cursor"), MakeCursorRecord("System", "*"),
                                      MakeCursorRecord("Missing", "missing"), MakeCursorRecord("Broken", "cursor", 0)};
    sets[2].animations[1] = CursorAnimation{1, 100};
    ASSERT_TRUE(LoadSets(sets, 0));
  }

  // A black frame with the software cursor drawn at the pointer; the pixel at `at`.
  std::uint32_t DrawnAt(double step, POINT at) {
    IDirect3DDevice9* d = g_d3dApp->device;
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    DrawFrameCursor(step, false);
    return Frame()[static_cast<std::size_t>(at.y) * kWidth + at.x];
  }
};

TEST_F(Cursor, SoftwareCursorAnimatesAtThePointerMinusItsHotSpot) {
  g_Settings.HWCursor = 0;
  platform_.pointer = POINT{20, 30};
  struct Step {
    int kind;
    double step;
    int frame;
  } steps[] = {
      {1, 0.0, 0},  {1, 0.25, 2}, {1, 0.1, 3},  {1, 0.1, 0},   // 4 frames of 100 ms
      {2, 0.0, 0},  {2, 1.0, 0},                               // one frame never animates
      {3, 0.0, 0},  {3, 5.0, 0},                               // no interval: never animates
  };
  for (const auto& s : steps) {
    if (g_cursorKind != s.kind) {
      SetCursorKind(s.kind);
      ReleaseCursorImages();  // the animation starts again for each kind
      SetCursorKind(s.kind);
    }
    const CursorHotSpot hot = CurrentCursorRecord()->hotSpots[s.kind];
    POINT corner{20 - hot.x, 30 - hot.y};
    std::uint32_t drawn = DrawnAt(s.step, corner);
    EXPECT_TRUE(Near555(drawn, CellColour(s.kind, s.frame))) << "kind " << s.kind << std::hex << " got " << drawn;
    EXPECT_EQ(GetCursorStatus().frame, s.frame) << "kind " << s.kind;
    EXPECT_EQ(DrawnAt(0.0, POINT{corner.x + kCell, corner.y}), 0xFF000000u) << "one cell wide";
    EXPECT_EQ(DrawnAt(0.0, POINT{corner.x - 1, corner.y}), 0xFF000000u);
  }
  ASSERT_NE(g_softwareCursorTexture, nullptr);
  EXPECT_EQ(g_softwareCursorTexture->format, D3DFMT_A1R5G5B5);
  EXPECT_STREQ(g_softwareCursorTexture->name, "SW Cursor");

  // Kind 0 hides it; the pointer outside the client area and dialog mode draw nothing.
  SetCursorKind(0);
  EXPECT_EQ(DrawnAt(0.0, POINT{20, 30}), 0xFF000000u);
  SetCursorKind(2);
  platform_.pointer = POINT{-1, 5};
  EXPECT_EQ(DrawnAt(0.0, POINT{0, 5}), 0xFF000000u);
}

TEST_F(Cursor, HardwareCursorBecomesThePointersPictureWithTheColumnsHotSpot) {
  g_Settings.HWCursor = 1;
  SetCursorKind(5);
  ASSERT_TRUE(DrawCursor(0.0));
  EXPECT_EQ(platform::CurrentPointerPicture().shown, platform::PointerShown::None);
  ShowDeviceCursor(true, true);  // as the window does when the pointer moves over it
  platform::PointerPicture p = platform::CurrentPointerPicture();
  EXPECT_EQ(p.shown, platform::PointerShown::DevicePicture);
  EXPECT_EQ(p.width, kCell);
  EXPECT_EQ(p.height, kCell);
  EXPECT_EQ(p.hot_x, 1);
  EXPECT_EQ(p.hot_y, 1);
  ASSERT_EQ(p.pixels.size(), 16u);
  EXPECT_EQ(p.pixels[15], CellColour(5, 0));
  EXPECT_EQ(g_softwareCursorTexture, nullptr);

  // Animation frames reach the picture.
  SetCursorKind(1);
  DrawCursor(0.0);
  DrawCursor(0.25);
  EXPECT_EQ(platform::CurrentPointerPicture().pixels[0], CellColour(1, 2));

  // Kind 0 hides the device cursor; kind 14 rebuilds and shows the requested kind again.
  SetCursorKind(0);
  DrawCursor(0.0);
  EXPECT_FALSE(GetCursorStatus().deviceVisible);
  EXPECT_EQ(platform::CurrentPointerPicture().shown, platform::PointerShown::None);
  SetCursorKind(2);
  unsigned made = platform::CurrentPointerPicture().pictures_made;
  SetCursorKind(14);
  EXPECT_EQ(g_cursorKind, 2);
  EXPECT_EQ(GetCursorStatus().shownKind, 2);
  p = platform::CurrentPointerPicture();
  EXPECT_EQ(p.pictures_made, made + 1);
  EXPECT_EQ(p.shown, platform::PointerShown::DevicePicture);
  EXPECT_EQ(p.pixels[0], CellColour(2, 0));
  EXPECT_EQ(p.hot_x, 2);

  // An unchanged frame builds nothing new.
  DrawCursor(0.01);
  EXPECT_EQ(platform::CurrentPointerPicture().pictures_made, made + 1);

  // The software cursor takes over when the mode changes.
  g_Settings.HWCursor = 0;
  SetCursorKind(14);
  EXPECT_NE(g_softwareCursorTexture, nullptr);
  EXPECT_FALSE(GetCursorStatus().hasHardwareCursor);
  g_Settings.HWCursor = 1;
  SetCursorKind(14);
  EXPECT_EQ(g_softwareCursorTexture, nullptr);
  EXPECT_TRUE(GetCursorStatus().hasHardwareCursor);

  // A screen disguise shows kind 0.
  platform_.disguise = true;
  DrawCursor(0.0);
  EXPECT_EQ(GetCursorStatus().shownKind, 0);
  EXPECT_EQ(platform::CurrentPointerPicture().shown, platform::PointerShown::None);

  ReleaseCursorImages();
  EXPECT_EQ(g_cursorKind, 14);
  EXPECT_EQ(platform::CurrentPointerPicture().shown, platform::PointerShown::None);
}

TEST_F(Cursor, SetsWithoutAPictureUseTheSystemArrow) {
  struct Case {
    const char* what;
    int set;  // -1: no records at all
    int kind;
    bool disguise;
    int arrow;
  } cases[] = {
      {"'*' set, kind 1", 1, 1, false, 1},  {"'*' set, kind 2", 1, 2, false, 1},
      {"'*' set, kind 0", 1, 0, false, 0},  {"'*' set, kind 14", 1, 14, false, 0},
      {"'*' set, disguise", 1, 1, true, 0}, {"no records, kind 1", -1, 1, false, 1},
      {"no records, kind 0", -1, 0, false, 0},
  };
  for (const auto& c : cases) {
    if (c.set < 0)
      SetCursorRecords({});
    else
      SetCursorSet(c.set);
    platform_.disguise = c.disguise;
    platform_.arrow = -1;
    SetCursorKind(c.kind);
    SetCursorKind(14);
    EXPECT_EQ(platform_.arrow, c.arrow) << c.what;
    EXPECT_FALSE(GetCursorStatus().hasImage) << c.what;
    EXPECT_EQ(g_softwareCursorTexture, nullptr) << c.what;
    EXPECT_FALSE(CursorImageApplies()) << c.what;
  }
}

TEST_F(Cursor, FramedWindowDrawsNothingWhileThePointerIsOutside) {
  g_Settings.HWCursor = 0;
  platform_.framed = true;
  platform_.in_window = false;
  SetCursorKind(1);
  EXPECT_FALSE(DrawCursor(0.5));
  EXPECT_EQ(g_softwareCursorTexture, nullptr);
  EXPECT_EQ(GetCursorStatus().animationTime, 0.0);
  platform_.in_window = true;
  EXPECT_TRUE(DrawCursor(0.5));
  EXPECT_NE(g_softwareCursorTexture, nullptr);
}

TEST_F(Cursor, BrokenSetsAreLoggedOnceAndTheNextSetWorks) {
  struct Case {
    const char* what;
    int set;
    bool hardware;
    int kind;
  } cases[] = {
      {"missing picture", 2, false, 1},
      {"cell of size 0", 3, false, 1},
      {"kind outside the columns", 0, true, 40},  // shown as kind 1: works
  };
  for (const auto& c : cases) {
    g_Settings.HWCursor = c.hardware;
    SetCursorSet(c.set);
    SetCursorKind(c.kind);
    const std::size_t before = LogText().size();
    bool first = DrawCursor(0.0);
    for (int i = 0; i < 5; ++i) DrawCursor(0.02);
    std::string log = LogText().substr(before);
    std::size_t lines = 0;
    for (std::size_t at = log.find("DrawCursor: "); at != std::string::npos; at = log.find("DrawCursor: ", at + 1))
      ++lines;
    if (c.set == 0) {
      EXPECT_TRUE(first) << c.what;
      EXPECT_EQ(lines, 0u) << c.what;
      EXPECT_EQ(GetCursorStatus().shownKind, 1) << c.what;
    } else {
      EXPECT_FALSE(first) << c.what;
      EXPECT_EQ(lines, 1u) << c.what << "\n" << log;
      EXPECT_FALSE(GetCursorStatus().hasImage) << c.what;
    }
  }

  // A hot spot outside the cell is refused by the hardware cursor, then the good set works.
  std::vector<CursorRecord> sets = {MakeCursorRecord("Standard", "cursor")};
  sets[0].hotSpots[1] = CursorHotSpot{9, 9};
  ASSERT_TRUE(LoadSets(sets, 0));
  ReleaseCursorImages();
  g_Settings.HWCursor = 1;
  SetCursorKind(1);
  EXPECT_FALSE(DrawCursor(0.0));
  EXPECT_NE(LogText().find("DrawCursor: D3DERR_INVALIDCALL \"cursor\""), std::string::npos);
  SetCursorKind(2);
  EXPECT_TRUE(DrawCursor(0.0));
  EXPECT_TRUE(GetCursorStatus().hasHardwareCursor);
}

}  // namespace
