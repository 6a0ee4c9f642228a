// The window buttons at work: the key repeat of their navigation, the bar's auto-hide, a
// click on a button, and the keys walking along the bar.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/archives.h"
#include "graphics/sprite/sprite.h"
#include "scenario_fixture.h"

namespace {

TEST(KeyRepeatTest, AKeyFiresAtOnceThenAfterTheDelayThenAtTheInterval) {
  KeyRepeat r;
  // No input object: a delay of 0.25 s and an interval of 0.05 s.
  struct Step {
    double dt;
    int key, fired;
  };
  const Step steps[] = {{0.1, 1, 1}, {0.1, 1, 0}, {0.1, 1, 0}, {0.06, 1, 1}, {0.03, 1, 0},
                        {0.03, 1, 1}, {0.1, 0, 0},  {0.1, 2, 2}, {0.1, 1, 1}};
  for (const Step& s : steps) EXPECT_EQ(r.Step(s.dt, s.key), s.fired);
}

class WindowButtonsTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    const std::string pak = std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak";
    std::filesystem::copy_file(pak, std::filesystem::path(Game()) / "data.pak");
    ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
    WaitForArchives();
    SetSystemFlagValue(kSystemFlagSaveAllowed, true);
    SetSystemFlagValue(kSystemFlagLoadAllowed, true);
    StartScript("top = function() _text('a') page(1) while true do wait() end end,");
    Frame();
    ASSERT_TRUE(IsMessageWindowActive());
  }
  void PointAt(POINT p) { pointer_.at = p; }
  static POINT Centre(int index) {
    const RECT r = GetButtonRect(index);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(WindowButtonsTest, AClickOnSkipTogglesSkipMode) {
  g_Settings.MsgSkipUnseen = 1;
  PointAt(Centre(kButtonSkip));
  Frame();
  EXPECT_EQ(GetButtonState(kButtonSkip), kButtonOver);
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
  EXPECT_EQ(GetButtonState(kButtonSkip), kButtonDown);
  EXPECT_EQ(Scenario().pageWait, 1);  // the press on a button is not an advance
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0; });
  EXPECT_EQ(SkipModeFlag, 1);
  EXPECT_EQ(Scenario().pageWait, 0);  // skipping ends the page at once
}

TEST_F(WindowButtonsTest, KeysWalkAlongTheBarAndWrapAround) {
  // With the pointer on AUTO, Right moves it to LOG's centre; Left from SKIP wraps to QLOAD.
  g_Settings.CursorAutoMove = 0;
  PointAt(Centre(kButtonAuto));
  Frame();
  Frame([](DIApplication& in) { in.keys[DIK_RIGHT] = 0x80; });
  EXPECT_EQ(Scenario().cursor.x, Centre(kButtonLog).x);
  Frame([](DIApplication& in) { in.keys[DIK_RIGHT] = 0; });
  PointAt(Centre(kButtonSkip));
  Frame();
  Frame([](DIApplication& in) { in.keys[DIK_LEFT] = 0x80; });
  EXPECT_EQ(Scenario().cursor.x, Centre(kButtonQLoad).x);
}

TEST_F(WindowButtonsTest, TheBarHidesAndComesBackInAFifthOfASecond) {
  g_Settings.MsgBtnAutoHide = 1;
  const RECT bar = GetButtonsRect();
  PointAt({500, 100});  // outside the hot rectangle
  Frames(6, 0.04);
  EXPECT_DOUBLE_EQ(ButtonBarVisibility(), 0.0);
  EXPECT_EQ(GetButtonBarSide(), kBarTop);
  // Fully out: moved up by the bar's height.
  EXPECT_FLOAT_EQ(GetButtonSprite(0)->offset[1], static_cast<float>(576 - (bar.bottom - bar.top)));
  PointAt(Centre(kButtonMenu));
  Frames(5, 0.04);
  EXPECT_DOUBLE_EQ(ButtonBarVisibility(), 1.0);
  EXPECT_FLOAT_EQ(GetButtonSprite(0)->offset[1], 576.0f);
}

}  // namespace
