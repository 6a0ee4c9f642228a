// The resolution list of the start-up settings: which adapter modes it takes, the order it
// shows them in, the resolution chosen for a stored size, and the page's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/display_settings.h"
#include "graphics/d3d_application.h"

namespace {

// The fields follow D3DDISPLAYMODE: width, height, refresh rate, format. Callers name the last two
// only where a test depends on them.
D3DDISPLAYMODE Mode(UINT w, UINT h, UINT hz = 60, D3DFORMAT f = D3DFMT_X8R8G8B8) { return {w, h, hz, f}; }

std::vector<std::pair<UINT, UINT>> Sizes(const std::vector<D3DDISPLAYMODE>& list) {
  std::vector<std::pair<UINT, UINT>> sizes;
  for (const auto& m : list) sizes.push_back({m.Width, m.Height});
  return sizes;
}

// What a 1920 x 1080 monitor's adapter offers, in its own order.
std::vector<D3DDISPLAYMODE> AdapterModes() {
  // Four of these fourteen are there to be refused in either mode: 640 x 480, the 16-bit 1024 x
  // 768, 799 x 600 (one pixel too narrow) and 1024 x 599 (one pixel too low).
  return {Mode(640, 480),   Mode(800, 600),  Mode(800, 600, 75), Mode(1280, 1024), Mode(1024, 768),
          Mode(1280, 720),  Mode(1280, 720, 75), Mode(1920, 1080), Mode(1920, 1200), Mode(1366, 768),
          Mode(1600, 900),  Mode(1024, 768, 60, D3DFMT_R5G6B5), Mode(799, 600), Mode(1024, 599)};
}

TEST(DisplayModes, AWindowTakesEachSizeSmallerThanTheDesktopOnce) {
  // For a window, 1920 x 1080 and 1920 x 1200 drop out as not smaller than the desktop, and the 75
  // Hz entries as repeats of a size. The rest keep the adapter's order (1280 x 1024 before 1024 x
  // 768), so the filter does not sort.
  const auto list = FilterDisplayModes(AdapterModes(), Mode(1920, 1080), D3DFMT_X8R8G8B8, true);
  const std::vector<std::pair<UINT, UINT>> expected = {{800, 600},  {1280, 1024}, {1024, 768},
                                                       {1280, 720}, {1366, 768},  {1600, 900}};
  EXPECT_EQ(Sizes(list), expected);
  const auto full = FilterDisplayModes(AdapterModes(), Mode(1920, 1080), D3DFMT_X8R8G8B8, false);
  EXPECT_EQ(full.size(), 10u);  // every refresh rate, the desktop's size and larger ones too
}

// std::sort has undefined behaviour if its comparison is inconsistent. The loops check that no
// mode is less than itself, that no two are each less than the other, and that the relation
// carries over from a to b to c.
TEST(DisplayModes, TheOrderIsAStrictWeakOrder) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(7);
  const UINT widths[] = {800, 1024, 1280, 1366, 1600, 1920};
  const UINT heights[] = {600, 576, 720, 768, 900, 1024, 1080};
  const UINT rates[] = {50, 60, 75};
  std::vector<D3DDISPLAYMODE> modes;
  for (int i = 0; i < 200; ++i)
    modes.push_back(Mode(widths[random() % 6], heights[random() % 7], rates[random() % 3],
                         random() % 4 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5));
  for (const auto& a : modes) {
    EXPECT_FALSE(DisplayModeLess(a, a));
    for (const auto& b : modes) {
      if (DisplayModeLess(a, b)) { EXPECT_FALSE(DisplayModeLess(b, a)); }
      // Taking c from the first four modes only keeps this at 200 x 200 x 4 = 160,000 steps
      // instead of eight million.
      for (const auto& c : {modes[0], modes[1], modes[2], modes[3]})
        if (DisplayModeLess(a, b) && DisplayModeLess(b, c)) { EXPECT_TRUE(DisplayModeLess(a, c)); }
    }
  }
  // 1280 x 720 and 1024 x 768 fill a 1024 x 576 screen equally (scale 1.0): the narrower first.
  EXPECT_TRUE(DisplayModeLess(Mode(1024, 768), Mode(1280, 720)));
  EXPECT_FALSE(DisplayModeLess(Mode(1280, 720), Mode(1024, 768)));
  EXPECT_TRUE(DisplayModeLess(Mode(1920, 1080, 75, D3DFMT_R5G6B5), Mode(800, 600)));  // fewer bits first
  // With size and format equal, the lower refresh rate comes first.
  EXPECT_TRUE(DisplayModeLess(Mode(1280, 720, 60), Mode(1280, 720, 75)));
}

TEST(DisplayModes, AStoredSizeTheAdapterLacksMovesToAnAvailableMode) {
  const std::vector<D3DDISPLAYMODE> list = {Mode(800, 600, 60), Mode(1024, 768, 60), Mode(1280, 720, 60),
                                            Mode(1280, 1024, 75)};
  // 1000 x 700 is not in the list. The expected 1024 x 768 is off by 24 and 68, against 200 and
  // 100 for 800 x 600 and 280 and 20 for 1280 x 720.
  int w = 1000, h = 700;
  UINT hz = 60;
  ChooseFullScreenResolution(list, Mode(1920, 1080), &w, &h, &hz);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_EQ(hz, 60u);
  // The call above wrote its choice through the pointers, so the stored size has to be set again.
  w = 1000, h = 700;
  // With no modes to choose from, the desktop's size is used, but the rate comes back as 0 rather
  // than its 50; Direct3D 9 takes 0 as the default rate.
  ChooseFullScreenResolution({}, Mode(1920, 1080, 50), &w, &h, &hz);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  EXPECT_EQ(hz, 0u);
}

TEST(DisplayModes, LinesNameTheShapeAndWhatFullScreenCannotShow) {
  // Only 1280 x 720 is available in full screen, so the window line for 1280 x 1024 carries the
  // "not in full screen" note. Lines made for full screen show the rate instead and leave that
  // note out. The shape is judged against 16:9, about 1.78: 1920 x 1200 is 1.6 and counts as tall,
  // 2560 x 1080 is about 2.37 and counts as wide.
  const std::vector<D3DDISPLAYMODE> full = {Mode(1280, 720)};
  EXPECT_EQ(DisplayModeLine(Mode(1280, 720), true, full), "1280 x 720   ");
  EXPECT_EQ(DisplayModeLine(Mode(1280, 1024), true, full),
            std::string("1280 x 1024 ") + Sjis("（フルスクリーン不可）") + Sjis("（普通より縦長）") + " ");
  EXPECT_EQ(DisplayModeLine(Mode(1920, 1200, 60), false, full), std::string("1920 x 1200  60Hz ") + Sjis("（普通より縦長）") + " ");
  EXPECT_EQ(DisplayModeLine(Mode(2560, 1080, 144), false, full), std::string("2560 x 1080  144Hz ") + Sjis("（ワイド）") + " ");
}

// The whole load on the offscreen video system's adapter, with a page holding the controls.
class DisplaySettingsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The load changes these globals, so they are saved before a new application is created.
    // TearDown deletes that one and puts the old pointer back.
    saved_app_ = g_d3dApp;
    saved_params_ = g_presentParams;
    saved_settings_ = g_Settings;
    ASSERT_TRUE(D3D_CreateApplication());
    D3DDISPLAYMODE desktop{};
    // A skip in SetUp leaves out the test body but still runs TearDown, so the saved globals are
    // restored on this path too.
    if (FAILED(g_d3dApp->direct3d->GetAdapterDisplayMode(0, &desktop))) GTEST_SKIP() << "no video system";
    desktop_ = desktop;
  }
  void TearDown() override {
    delete g_d3dApp;
    g_d3dApp = saved_app_;
    g_presentParams = saved_params_;
    g_Settings = saved_settings_;
  }
  // Builds every control with empty text and zero position, because the tests look only at ids,
  // rows and states.
  static platform::DialogPage Page() {
    std::vector<platform::ControlSpec> layout;
    for (int id : {kFullScreenCheck, kFullColourCheck, kVsyncCheck, kShaderCheck, kHardwareCursorCheck, kMipMapCheck,
                   kDwmCheck, kPadCheck, kWheelCheck, kMovieSkipCheck, kEvrCheck})
      layout.push_back({id, platform::ControlKind::kCheck, "", 0, 0});
    for (int id : {kResolutionCombo, kDrawModeCombo, kDepthFormatCombo, kFieldReduceCombo, kCharReduceCombo})
      layout.push_back({id, platform::ControlKind::kCombo, "", 0, 0});
    return platform::DialogPage(layout);
  }
  D3DApplication* saved_app_ = nullptr;
  D3DPRESENT_PARAMETERS saved_params_;
  Settings saved_settings_;
  D3DDISPLAYMODE desktop_{};
};

TEST_F(DisplaySettingsLoad, AWindowOfTheStoredSizeIsListedSelectedAndUsed) {
  platform::DialogPage page = Page();
  g_presentParams.Windowed = TRUE;
  LoadDisplaySettings(&page);
  // The sizes expected below hold for a window only, so the test stops here if the load switched
  // to full screen.
  ASSERT_TRUE(g_presentParams.Windowed);
  // A 1920 x 1080 desktop gives the expected size 1024 x 576; one narrower than 1024 or lower than
  // 576 gives 800 x 600.
  const bool small = desktop_.Width < 1024 || desktop_.Height < 576;
  const UINT w = small ? 800 : 1024, h = small ? 600 : 576;
  EXPECT_EQ(g_presentParams.BackBufferWidth, w);
  EXPECT_EQ(g_presentParams.BackBufferHeight, h);
  const int selected = page.Selection(kResolutionCombo);
  ASSERT_GE(selected, 0);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test; the
  // rest of the line may hold notes.
  EXPECT_EQ(page.ItemText(kResolutionCombo, selected).rfind(std::to_string(w) + " x " + std::to_string(h), 0), 0u)
      << page.ItemText(kResolutionCombo, selected);
  EXPECT_TRUE(std::is_sorted(ShownModes().begin(), ShownModes().end(), DisplayModeLess));
  EXPECT_EQ(page.ItemCount(kResolutionCombo), static_cast<int>(ShownModes().size()));
  EXPECT_FALSE(page.Checked(kFullScreenCheck));
  EXPECT_FALSE(page.Enabled(kFullColourCheck));  // only in full screen
  EXPECT_EQ(page.ItemCount(kDrawModeCombo), 3);
  EXPECT_EQ(page.ItemText(kDepthFormatCombo, 0), "AUTO");
  EXPECT_EQ(page.Selection(kDepthFormatCombo), 0);
  EXPECT_EQ(g_presentParams.MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DisplaySettingsLoad, WithoutAPageTheSettingsStillChooseTheBackBuffer) {
  g_Settings.ScreenWidth = -5;  // not a screen size: the default is used
  // Without a page there are no controls to read or fill, so the back buffer size is the result to
  // check.
  LoadDisplaySettings(nullptr);
  EXPECT_GT(g_presentParams.BackBufferWidth, 0u);
  EXPECT_GT(g_presentParams.BackBufferHeight, 0u);
}

}  // namespace
