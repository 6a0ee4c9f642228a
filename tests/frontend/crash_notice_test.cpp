#include <gtest/gtest.h>

#include <vector>

#include "../core/settings_fixture.h"
#include "core/registry.h"
#include "core/settings.h"
#include "frontend/crash_notice.h"
#include "platform/dialogs/choice_dialog.h"

namespace {

class CrashNoticeTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    g_Settings.SafetyQuit = 1;
    WriteDwordSetting("SafetyQuit");
  }
  void TearDown() override {
    platform::SetChoiceDialogAnswerer(nullptr);
    g_Settings.SafetyQuit = 0;
    SettingsFixture::TearDown();
  }
  DWORD StoredMarker() {
    DWORD value = 99;
    ReadRegistryValue("main", "SafetyQuit", &value, sizeof value);
    return value;
  }
};

TEST_F(CrashNoticeTest, ButtonsDecideAndOnlyStartingClearsTheMarker) {
  struct Case {
    std::vector<int> presses;
    int result;
    DWORD marker;
  } cases[] = {
      {{0}, 1, 0},     // start the game
      {{1}, 2, 1},     // back to the desktop: the marker stays
      {{2, 1}, 2, 1},  // the support mail keeps the notice open
      {{2, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    g_Settings.SafetyQuit = 1;
    WriteDwordSetting("SafetyQuit");
    int shown = 0;
    platform::SetChoiceDialogAnswerer([&](const platform::ChoiceDialog& d) {
      ++shown;
      EXPECT_EQ(d.buttons.size(), 3u);
      return c.presses;
    });
    EXPECT_EQ(ShowCrashNotice(), c.result);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(StoredMarker(), c.marker);
  }
}

}  // namespace
