// The message settings page driven without a display: the typing sample's timing, the
// auto-advance positions, the window colour acting on the message window at once, and what
// the page stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config_page_fixture.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/dialogs/message_page.h"
#include "graphics/d3d_plane.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "scenario/message_window.h"
#include "scenario/scenario_state.h"
#include "scenario/text_queue.h"

namespace {

using platform::TabbedDialogSession;

// The sample keeps its progress between calls: Step takes the clock in milliseconds and the delay
// per character in seconds, and returns how many characters are shown.
TEST(MessageSettingsPage, TextSampleTypesAtTheSpeedAndStartsAgainHalfASecondAfter) {
  TextSample sample;
  // Speed 12: the whole text at once.
  EXPECT_EQ(sample.Step(1000, TextSpeedDelay(12)), TextSample::kCharacters);
  // Ten milliseconds after completing, the text is still inside its half-second pause, so it stays
  // whole.
  EXPECT_EQ(sample.Step(1010, TextSpeedDelay(13)), TextSample::kCharacters);

  // Speed 0: nothing on the first step, then one character per 0.115 s.
  sample.Restart();
  const double delay = TextSpeedDelay(0);
  std::uint32_t now = 5000;
  EXPECT_EQ(sample.Step(now, delay), 0);
  int completeAt = -1, restartAt = -1;
  // Steps of 10 ms up to 3000 leave room for the typing and the pause, about 2225 ms together.
  // Both times are seen only to the next step (1725 shows up at 1730), hence the tolerance of 10.
  for (int ms = 10; ms <= 3000; ms += 10) {
    const int shown = sample.Step(now + static_cast<std::uint32_t>(ms), delay);
    if (shown == TextSample::kCharacters && completeAt < 0) completeAt = ms;
    // Zero characters are also shown before the first one appears, so a restart counts only once
    // the text was complete.
    if (completeAt >= 0 && shown == 0 && restartAt < 0) restartAt = ms;
  }
  EXPECT_NEAR(completeAt, 1725, 10);  // 15 × 0.115 s
  EXPECT_NEAR(restartAt - completeAt, 500, 10);

  // The clock wrapping around 2^32 keeps the step small.
  sample.Restart();
  sample.Step(0xFFFFFFF0u, delay);
  // From 0xFFFFFFF0 to the wrap is 16 ms, and 0x70 adds 112. One delay of 115 ms fits into 128, a
  // second would need 230.
  EXPECT_EQ(sample.Step(0x00000070u, delay), 1);  // 128 ms
}

TEST(MessageSettingsPage, AutoAdvancePositionIsTheFirstWithAUnitAtMostTheStoredOne) {
  struct Case {
    int unit, position;
  };
  // Units fall as positions rise: 50 is too small for position 2, which 60 reaches, and lands on
  // 3. 5 and -1 are below every unit and fall back to position 2.
  for (const Case& c : {Case{100, 0}, Case{200, 0}, Case{80, 1}, Case{60, 2}, Case{50, 3}, Case{35, 3}, Case{10, 4},
                        Case{5, 2}, Case{-1, 2}})
    EXPECT_EQ(AutoAdvancePosition(c.unit), c.position) << c.unit;
}

class MessagePageTest : public ConfigPageTest {
 protected:
  // The message window outlives a test, so a plane a test gave it is deleted and the pointer
  // cleared, or the next test would find it dangling. Deleting null is harmless for tests that set
  // none.
  void TearDown() override {
    MessageWindow& w = GetMessageWindow(0);
    delete w.background;
    w.background = nullptr;
    ConfigPageTest::TearDown();
  }
  // The script runs while the page is open; checks placed after this call see the state once the
  // dialog has closed.
  void Open(const std::function<void(platform::OpenPage&)>& script) { ConfigPageTest::Open(kConfigMessage, script); }
  static bool Stored(const char* name) { return HasRegistryValue("main", name); }
};

TEST_F(MessagePageTest, TheWindowColourAndTextSpeedActOnTheMessageWindowAtOnce) {
  MessageWindow& w = GetMessageWindow(0);
  w.background = new D3DPlane();
  w.state = 2;
  Scenario().windowFadeTime = 0.0;
  Open([&](platform::OpenPage& page) {
    EXPECT_EQ(page.Controls().Position(1129), 200);
    EXPECT_EQ(page.Controls().Text(1051), "200");
    // The drag passes through 150 and ends at 100, which is 0x64 in the colour's top byte; the
    // white below it is unchanged.
    page.Drag(1129, {150, 100});
    EXPECT_EQ(w.background->colour, 0x64FFFFFFu);  // shown while the dialog is still open
    EXPECT_EQ(page.Controls().Text(1051), "100");
    page.Step(1052, 12);
    EXPECT_EQ(CurrentCharacterDelay(), 0.0);  // the window types at the new speed
    EXPECT_EQ(page.Controls().Text(1053), Sjis("メッセージ表示のサンプルです。"));
    page.Step(1052, 0);
    EXPECT_DOUBLE_EQ(CurrentCharacterDelay(), 0.115);
  });
  EXPECT_EQ(g_Settings.WndColor, 0x64FFFFFFu);
  EXPECT_EQ(g_Settings.WndColorHSV, (ColorHSV{0, 0, 255, 100}));
  DWORD stored = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "WndColor", &stored, 4));
  EXPECT_EQ(stored, 0x64FFFFFFu);
  // The value is stored as four 32-bit integers, with the alpha last.
  std::int32_t hsv[4] = {};
  ASSERT_TRUE(ReadRegistryValue("main", "WndColorHSV", hsv, sizeof hsv));
  EXPECT_EQ(hsv[3], 100);
  ASSERT_TRUE(ReadRegistryValue("main", "TextSpeed", &stored, 4));
  EXPECT_EQ(stored, 0u);
}

TEST_F(MessagePageTest, TheAlphaEditIsClampedAndAnEmptyOneIsZero) {
  Open([&](platform::OpenPage& page) {
    page.Type(1051, "300");
    EXPECT_EQ(page.Controls().Text(1051), "255");
    EXPECT_EQ(page.Controls().Position(1129), 255);
    EXPECT_EQ(g_Settings.WndColor, 0xFFFFFFFFu);
    page.Type(1051, "");
    EXPECT_EQ(page.Controls().Text(1051), "0");
    EXPECT_EQ(g_Settings.WndColor, 0x00FFFFFFu);
    // Read as decimal, this is 64; the leading zero stays because the edit is not rewritten when
    // its number is in range.
    page.Type(1051, "064");  // the same number: left as typed
    EXPECT_EQ(page.Controls().Text(1051), "064");
    EXPECT_EQ(g_Settings.WndColorHSV.alpha, 64);
  });
}

TEST_F(MessagePageTest, AutoAdvanceSliderStoresThePairAndShowsTheLabel) {
  // 50 selects position 3, the label checked first below.
  g_Settings.MsgAutoUnit = 50;
  Open([&](platform::OpenPage& page) {
    EXPECT_EQ(page.Controls().Text(1056), Sjis("速度（高速）"));
    page.Step(1057, 4);
    EXPECT_EQ(page.Controls().Text(1056), Sjis("速度（超速）"));
  });
  EXPECT_EQ(g_Settings.MsgAutoUnit, 10);
  EXPECT_EQ(g_Settings.MsgAutoInterval, 300);
  g_Settings.MsgAutoUnit = 5;
  Open([&](platform::OpenPage& page) { EXPECT_EQ(page.Controls().Text(1056), Sjis("速度（普通）")); });
}

TEST_F(MessagePageTest, ChecksTakeEffectOnCloseAndAnUntouchedPageStoresNothing) {
  // 8 is the default speed, so this step changes nothing that would need storing.
  Open([&](platform::OpenPage& page) { page.Step(1052, 8); });
  for (const char* name : {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval",
                           "MsgAutoUnit", "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide", "WndColor",
                           "WndColorHSV"})
    EXPECT_FALSE(Stored(name)) << name;

  Open([&](platform::OpenPage& page) {
    page.Click(1054);
    page.Click(1059);
    EXPECT_EQ(g_Settings.MsgSkipUnseen, 0);  // not while the page is open
  });
  EXPECT_EQ(g_Settings.MsgSkipUnseen, 1);
  EXPECT_EQ(g_Settings.MsgUseRuby, 0);
  EXPECT_TRUE(Stored("MsgSkipUnseen"));
  EXPECT_TRUE(Stored("MsgUseRuby"));
}

TEST_F(MessagePageTest, ResetAfterYesRestoresTheDefaultsAndDeletesTheValues) {
  platform::SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDYES; });
  g_Settings.WndColorHSV = {0, 0, 255, 40};
  g_Settings.WndColor = ColorHSV::ToARGB(g_Settings.WndColorHSV);
  g_Settings.TextSpeed = 2;
  g_Settings.MsgAlreadyColor = 1;
  // Both values must exist beforehand, or the checks that the reset deleted them would pass
  // without it doing anything.
  SaveWindowColorHsv();
  WriteDwordSetting("TextSpeed");
  Open([&](platform::OpenPage& page) {
    page.Click(1062);
    EXPECT_EQ(page.Controls().Position(1129), 200);
    EXPECT_EQ(page.Controls().Position(1052), 8);
    EXPECT_EQ(page.Controls().Text(1056), Sjis("速度（普通）"));
    EXPECT_FALSE(page.Controls().Checked(1060));
    EXPECT_TRUE(page.Controls().Checked(1059));
    EXPECT_FALSE(Stored("TextSpeed"));
    EXPECT_FALSE(Stored("WndColorHSV"));
  });
  // The default alpha of 200 is 0xC8.
  EXPECT_EQ(g_Settings.WndColor, 0xC8FFFFFFu);
  EXPECT_EQ(g_Settings.TextSpeed, 8);
  // Closing the dialog must not write back the values that the reset deleted.
  EXPECT_FALSE(Stored("TextSpeed"));
  EXPECT_FALSE(Stored("WndColorHSV"));
}

}  // namespace
