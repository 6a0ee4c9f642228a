// One page of the settings dialog driven by a script in place of the player, with the
// settings at their defaults in a scratch settings store.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "../../core/settings_fixture.h"
#include "core/settings.h"
#include "frontend/dialogs/config_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"

class ConfigPageTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    settings_ = g_Settings;
    g_Settings = DefaultSettings();
  }
  void TearDown() override {
    platform::SetTabbedDialogDriver(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    g_Settings = settings_;
    SettingsFixture::TearDown();
  }
  // Opens the dialog at the command's page and lets the script act on that page.
  void Open(int command, const std::function<void(platform::OpenPage&)>& script) {
    bool ran = false;
    platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& session) {
      ASSERT_NE(session.Page(), nullptr);
      ran = true;
      script(*session.Page());
    });
    ShowConfigDialog(command);
    platform::SetTabbedDialogDriver(nullptr);
    ASSERT_TRUE(ran);
  }
  Settings settings_;
};
