// The desktop dialogs' tests: default settings, no video system (the display mode list stays as
// the test sets it: one 1024 x 576 mode unless it sets more), and everything the dialogs touch
// put back afterwards (the display, the observers, the login). OnDisplay puts the dialogs on an
// X server of the test's own, where GTK shows them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../../core/settings_fixture.h"
#include "core/settings.h"
#include "frontend/display_settings.h"
#include "frontend/online/account.h"
#include "frontend/online/login.h"
#include "graphics/d3d_application.h"
#include "platform/dialogs/gtk_test_display.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/dialogs/tabbed_dialog_gtk.h"

class DialogFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    settings_ = g_Settings;
    g_Settings = DefaultSettings();
    app_ = g_d3dApp;
    g_d3dApp = nullptr;
    modes_ = ShownModes();
    ShownModes() = {{1024, 576, 60, D3DFMT_X8R8G8B8}};
    if (const char* display = std::getenv("DISPLAY")) savedDisplay_ = display;
  }
  void TearDown() override {
    platform::SetShownDialogObserver(nullptr);
    platform::SetShownMessageBoxObserver(nullptr);
    if (savedDisplay_)
      ::setenv("DISPLAY", savedDisplay_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
    StopLogin();
    ClearStoredLogin();
    ShownModes() = modes_;
    g_d3dApp = app_;
    g_Settings = settings_;
    SettingsFixture::TearDown();
  }
  // True when the test's X server is there and GTK shows on it.
  bool OnDisplay() {
    const std::string display = GtkTestDisplay();
    if (display.empty()) return false;
    ::setenv("DISPLAY", display.c_str(), 1);
    return true;
  }

 private:
  Settings settings_;
  D3DApplication* app_ = nullptr;
  std::vector<D3DDISPLAYMODE> modes_;
  std::optional<std::string> savedDisplay_;
};
