// The message windows' geometry at two screen scales, the frame sprite's anchor points,
// the missing frame, and the rules that enable the eight window buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/archives.h"
#include "graphics/sprite/sprite.h"
#include "scenario/page_commands.h"
#include "scenario/save_slots.h"
#include "scenario_fixture.h"

namespace {

class MessageWindowTest : public ScenarioTest {
 protected:
  // The demo's own "message" sprite, from the archive the build packs.
  void MountDemo() {
    const std::string pak = std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak";
    std::filesystem::copy_file(pak, std::filesystem::path(Game()) / "data.pak");
    ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
    WaitForArchives();
  }
  static std::string Anchors(int index) {
    const MessageWindow& w = GetMessageWindow(index);
    std::string s;
    for (int i = 0; i < 3; ++i)
      s += (i ? " " : "") + std::to_string(w.anchor[i].x) + "," + std::to_string(w.anchor[i].y);
    return s;
  }
};

TEST_F(MessageWindowTest, DefaultAnchorsFollowTheViewScale) {
  struct Case {
    int width, height;
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {1024, 576, "842,563 204,452 204,471", "842,177 204,66 204,85"},
      // M = 1.5: U 30, C 33, P 46; t = (1536 - 924) / 2 = 306.
      {1536, 864, "1263,844 306,673 306,703", "1263,270 306,99 306,129"},
      // Letterboxed: 1280 x 576 keeps M = 1 and centres the view (left 128).
      {1280, 576, "970,563 332,452 332,471", "970,177 332,66 332,85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    g_presentParams.BackBufferWidth = static_cast<UINT>(c.width);
    g_presentParams.BackBufferHeight = static_cast<UINT>(c.height);
    UpdateView(c.width, c.height);
    ComputeDefaultGeometry(0);
    ComputeDefaultGeometry(1);
    EXPECT_EQ(Anchors(0), c.lower);
    EXPECT_EQ(Anchors(1), c.upper);
  }
  g_presentParams.BackBufferWidth = 1024;
  g_presentParams.BackBufferHeight = 576;
  UpdateView(1024, 576);
}

TEST_F(MessageWindowTest, TheFrameSpritesPointsPlaceTheWindowAndItsButtons) {
  MountDemo();
  ASSERT_TRUE(SetupMessageFrame());
  // The demo frame's points: (826, -16), (204, -113), (204, -105) from (0, 576).
  EXPECT_EQ(Anchors(0), "826,560 204,452 204,471");
  for (int i = 0; i < kButtonCount; ++i) EXPECT_NE(GetButtonSprite(i), nullptr) << i;
  EXPECT_EQ(GetButtonBarSide(), kBarTop);
  const RECT skip = GetButtonRect(kButtonSkip);
  EXPECT_EQ(skip.left, 428);
  EXPECT_EQ(skip.top, 576 - 156);
  // The upper window sets up the lower one first and gets its own frame, no buttons of its own.
  Scenario().currentWindow = 1;
  ASSERT_TRUE(SetupMessageFrame());
  EXPECT_NE(GetMessageWindow(1).frame, nullptr);
  Scenario().currentWindow = 0;
  // Another frame name releases both windows' frames and the buttons.
  SetWindowFrame("*", "", true);
  EXPECT_EQ(GetMessageWindow(0).frame, nullptr);
  EXPECT_EQ(GetButtonSprite(0), nullptr);
  EXPECT_FALSE(SetupMessageFrame());
  EXPECT_EQ(Anchors(0), "842,563 204,452 204,471");
}

TEST_F(MessageWindowTest, WithoutTheMessageSpriteThereIsNoFrameAndTheDefaultAnchors) {
  EXPECT_FALSE(SetupMessageFrame());
  EXPECT_EQ(GetMessageWindow(0).frame, nullptr);
  EXPECT_EQ(GetButtonSprite(0), nullptr);
  EXPECT_EQ(Anchors(0), "842,563 204,452 204,471");
  EXPECT_NE(ScratchFolder::Read(logPath_).find("sprite \"message\" is not found"), std::string::npos);
}

TEST_F(MessageWindowTest, ButtonsAreEnabledByTheirRules) {
  StartScript("top = function() while true do wait() end end,");
  struct Case {
    const char* what;
    bool locked, skipBlocked, saveAllowed, loadAllowed, skipMode, quickSave;
    // SKIP AUTO LOG MENU SAVE QSAVE LOAD QLOAD
    const char* usable;
  };
  const Case cases[] = {
      {"plain", false, false, true, true, false, false, "11011110"},
      {"input locked", true, false, true, true, false, false, "00011110"},
      {"skipping blocked", false, true, true, true, false, false, "01011110"},
      {"skip mode on while locked", true, false, true, true, true, false, "10011110"},
      {"no saving", false, false, false, true, false, false, "11010010"},
      {"no loading", false, false, true, false, false, false, "11011100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetSystemFlagValue(kSystemFlagPlayerInputOff, c.locked);
    SetSystemFlagValue(kSystemFlagSkippingBlocked, c.skipBlocked);
    SetSystemFlagValue(kSystemFlagSaveAllowed, c.saveAllowed);
    SetSystemFlagValue(kSystemFlagLoadAllowed, c.loadAllowed);
    SkipModeFlag = c.skipMode ? 1 : 0;
    std::string usable;
    for (int i = 0; i < kButtonCount; ++i) usable += IsButtonUsable(i) ? '1' : '0';
    EXPECT_EQ(usable, c.usable);
  }
  // Another process on top: nothing but a running mode.
  SkipModeFlag = 0;
  CProcess* other = new CProcess("Battle");
  std::string usable;
  for (int i = 0; i < kButtonCount; ++i) usable += IsButtonUsable(i) ? '1' : '0';
  EXPECT_EQ(usable, "00000000");
  other->Release();
}

}  // namespace
