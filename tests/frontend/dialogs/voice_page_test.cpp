// The voice settings page driven without a display: unseen characters, the group switches'
// bit 17, the row switches' bit 16 and what the page stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config_page_fixture.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "scenario/voice_settings.h"

namespace {

using platform::TabbedDialogSession;

// These are indexes into VoiceCharacterTable. The tests count on 13 and 24 following the "女性"
// switch and on 2 not following it.
constexpr int kMaleRow = 2;      // a male row known only once stored
constexpr int kFemaleRow = 13;   // a female row known only once stored
constexpr int kFemaleOther = 24;  // always known

// Opens the voice page and looks past it at the registry, so a test can compare what the controls
// show with what was stored. The voice settings are global, so they are reset before each test and
// again after it.
class VoicePageTest : public ConfigPageTest {
 protected:
  void SetUp() override {
    ConfigPageTest::SetUp();
    ResetVoiceSettings();
  }
  void TearDown() override {
    ResetVoiceSettings();
    ConfigPageTest::TearDown();
  }
  void Open(const std::function<void(platform::OpenPage&)>& script) { ConfigPageTest::Open(kConfigVoice, script); }
  // A failed ASSERT leaves only this helper, so the calling test runs on with the row not stored.
  static void StoreRow(int row, DWORD value) {
    ASSERT_TRUE(WriteRegistryValue("voice", VoiceCharacterTable[row].settingName, REG_DWORD, &value, 4));
  }
  // False means that no value is stored, which the tests keep apart from a stored default: a
  // stored row makes its character known.
  static bool Row(int row, DWORD* value) {
    return ReadRegistryValue("voice", VoiceCharacterTable[row].settingName, value, 4);
  }
  // Each row has two controls: first the button that shows name and volume, then the check box
  // that switches the voice on or off.
  static int Button(int row) { return VoiceCharacterTable[row].controls[0]; }
  static int Check(int row) { return VoiceCharacterTable[row].controls[1]; }
};

TEST_F(VoicePageTest, RowsShowTheirFlagWord) {
  struct Case {
    int row;
    bool stored;
    DWORD value;
    const char* suffix;  // after the name; null: "？？？"
    bool buttonEnabled, checkEnabled, checked;
  };
  // The volume sits in the low bits with the flags above it. 100 | kVoiceSpeakerOff still reads
  // 100% but clears the check box and disables the button, while 70 | kVoiceGroupOff reads 70% and
  // leaves the row usable, because the group switch itself is on.
  const Case cases[] = {
      {kMaleRow, false, 0, nullptr, false, false, true},              // not met yet
      {0, false, 0, " : 100%", true, true, true},                     // always known
      {kFemaleOther, false, 0, " : 100%", true, true, true},          // always known
      {kFemaleRow, true, 40, " : 40%", true, true, true},              // volume 40
      {15, true, 100 | kVoiceSpeakerOff, " : 100%", false, true, false},  // switched off
      {3, true, 70 | kVoiceGroupOff, " : 70%", true, true, true},      // bit 17 alone: the switch governs
  };
  // Only the marked rows are written. The others must really be absent, since kMaleRow shows "？？？"
  // only for lack of a stored value.
  for (const Case& c : cases)
    if (c.stored) StoreRow(c.row, c.value);
  Open([&](platform::OpenPage& page) {
    auto& p = page.Controls();
    for (const Case& c : cases) {
      const std::string& text = p.Text(Button(c.row));
      if (c.suffix) {
        EXPECT_NE(text.find(c.suffix), std::string::npos) << c.row << " " << text;
        EXPECT_NE(text.rfind(" : "), 0u) << c.row;  // a name before it
      } else {
        EXPECT_EQ(text, Sjis("？？？")) << c.row;
      }
      EXPECT_EQ(p.Enabled(Button(c.row)), c.buttonEnabled) << c.row;
      EXPECT_EQ(p.Enabled(Check(c.row)), c.checkEnabled) << c.row;
      EXPECT_EQ(p.Checked(Check(c.row)), c.checked) << c.row;
    }
  });
}

TEST_F(VoicePageTest, AGroupSwitchSetsBit17InItsStoredRowsOnly) {
  StoreRow(kFemaleRow, 60);
  StoreRow(kMaleRow, 80);
  LoadVoiceSettings();  // as the game read them at start-up
  Open([&](platform::OpenPage& page) {
    // The switch disables the controls of both female rows, stored or not, and leaves the male row
    // alone.
    page.Click(1110);  // "女性" off
    auto& p = page.Controls();
    EXPECT_FALSE(p.Enabled(Button(kFemaleRow)));
    EXPECT_FALSE(p.Enabled(Check(kFemaleRow)));
    EXPECT_FALSE(p.Enabled(Button(kFemaleOther)));
    EXPECT_TRUE(p.Enabled(Button(kMaleRow)));
  });
  // The 9 makes sure that the 0 expected below was really read and is not just the initial value.
  DWORD value = 0, on = 9;
  ASSERT_TRUE(Row(kFemaleRow, &value));
  // Only the flag is added; the volume of 60 stays in the word for when the group is switched on
  // again.
  EXPECT_EQ(value, 60 | kVoiceGroupOff);
  ASSERT_TRUE(Row(kMaleRow, &value));
  EXPECT_EQ(value, 80u);
  EXPECT_FALSE(Row(kFemaleOther, &value));  // never stored: stays so
  // In memory the row carries the flag although the registry has no value for it, so the two may
  // differ for a row that was never stored.
  EXPECT_EQ(VoiceSettings()[kFemaleOther].setting & kVoiceGroupOff, kVoiceGroupOff);
  ASSERT_TRUE(ReadRegistryValue("voice", "female", &on, 4));
  EXPECT_EQ(on, 0u);

  // A second opening has to find the switch off from what the first one stored. Switching it on
  // clears bit 17, which takes the row from 60 | kVoiceGroupOff back to 60.
  Open([&](platform::OpenPage& page) {
    EXPECT_FALSE(page.Controls().Checked(1110));
    page.Click(1110);  // on again
    EXPECT_TRUE(page.Controls().Enabled(Button(kFemaleRow)));
  });
  ASSERT_TRUE(Row(kFemaleRow, &value));
  EXPECT_EQ(value, 60u);
}

TEST_F(VoicePageTest, ARowCheckBoxSetsBit16AndTheResetRestoresEveryRow) {
  Open([&](platform::OpenPage& page) {
    page.Click(Check(0));  // off
    EXPECT_FALSE(page.Controls().Enabled(Button(0)));
    // This is the voice skip switch, as the check of g_Settings.VoiceSkip below shows.
    page.Click(1113);
  });
  DWORD value = 0;
  ASSERT_TRUE(Row(0, &value));
  // Row 0 had nothing stored, so the word is built from the default volume of 100 plus the flag of
  // the cleared check box.
  EXPECT_EQ(value, 100 | kVoiceSpeakerOff);
  EXPECT_EQ(g_Settings.VoiceSkip, 1);
  EXPECT_TRUE(HasRegistryValue("main", "VoiceSkip"));

  // Message boxes are answered with Yes from here on, so a confirmation cannot hold up the reset.
  platform::SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDYES; });
  // Both the volume and the group flag differ from the defaults, so the plain 100 expected after
  // the reset proves that both were restored.
  StoreRow(kFemaleRow, 30 | kVoiceGroupOff);
  LoadVoiceSettings();
  Open([&](platform::OpenPage& page) {
    page.Click(1114);
    EXPECT_TRUE(page.Controls().Checked(Check(0)));
    EXPECT_FALSE(page.Controls().Checked(1113));
    EXPECT_EQ(page.Controls().Text(Button(kMaleRow)), Sjis("？？？"));
  });
  ASSERT_TRUE(Row(0, &value));
  EXPECT_EQ(value, 100u);
  ASSERT_TRUE(Row(kFemaleRow, &value));
  EXPECT_EQ(value, 100u);
  EXPECT_FALSE(Row(kMaleRow, &value));  // an unseen character stays unseen
  // The reset removes the value from the registry instead of storing a 0.
  EXPECT_FALSE(HasRegistryValue("main", "VoiceSkip"));
}

TEST_F(VoicePageTest, ThePopupStoresTheVolumeOnOkAndNothingOnEscape) {
  int popups = 0;
  bool ok = false;
  std::string title;
  // One driver serves both dialogs. Clicking a row's button opens the popup inside that Click, so
  // the driver is entered again while the outer call is still waiting, and hide_tabs tells the two
  // apart.
  platform::SetTabbedDialogDriver([&](TabbedDialogSession& session) {
    if (session.Dialog().hide_tabs) {  // the row's popup
      ++popups;
      title = session.Dialog().caption;
      ASSERT_NE(session.Page(), nullptr);
      // This holds on both visits: the first popup was left at 40 but closed with Escape, so the
      // second starts from 100 again.
      EXPECT_EQ(session.Page()->Controls().Position(1045), 100);
      session.Page()->Type(1046, "250");  // clamped to 100
      EXPECT_EQ(session.Page()->Controls().Text(1046), "100");
      session.Page()->Drag(1045, {70, 40});
      EXPECT_EQ(session.Page()->Controls().Text(1046), "40");
      // A result of 1 stands for OK and 0 for Escape; ok is still false during the first popup.
      session.Close(ok ? 1 : 0);
      return;
    }
    platform::OpenPage& page = *session.Page();
    page.Click(Button(0));  // Escape
    EXPECT_NE(page.Controls().Text(Button(0)).find(" : 100%"), std::string::npos);
    ok = true;
    page.Click(Button(0));  // OK at 40 %
    EXPECT_NE(page.Controls().Text(Button(0)).find(" : 40%"), std::string::npos) << page.Controls().Text(Button(0));
  });
  ShowConfigDialog(kConfigVoice);
  EXPECT_EQ(popups, 2);
  EXPECT_FALSE(title.empty());
  // The caption is the name alone, without the " : 100%" that the button adds.
  EXPECT_EQ(title.find(" : "), std::string::npos);
  DWORD value = 0;
  ASSERT_TRUE(Row(0, &value));
  EXPECT_EQ(value, 40u);
}

TEST_F(VoicePageTest, AnUntouchedPageOnAFreshInstallationStoresNothing) {
  // The page displays defaults such as 100%, but closing it must not write them: a stored value is
  // what makes a character known, so that would reveal the unseen ones.
  Open([](platform::OpenPage&) {});
  EXPECT_FALSE(HasRegistryValue("main", "VoiceSkip"));
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    DWORD value = 0;
    EXPECT_FALSE(Row(row, &value)) << row;
  }
  EXPECT_FALSE(HasRegistryValue("voice", "male"));
}

}  // namespace
