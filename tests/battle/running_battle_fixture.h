// A battle run frame by frame as the player would see it: the process's input reads a
// test keyboard, the main window counts as the active one and inactive pausing is off.
#pragma once

#include "battle_fixture.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "gamedata/bt_text.h"

class RunningBattleFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    if (IsSkipped()) return;
    velmora::clear_bt_text();  // the staged demo texts
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_window_ = g_mainWindow;
    saved_active_ = WindowProcState().active_window;
    g_mainWindow = reinterpret_cast<HWND>(0x1234);
    WindowProcState().active_window = g_mainWindow;
    saved_settings_ = g_Settings;
    g_Settings.PauseInactive = 0;
  }
  void TearDown() override {
    g_Settings = saved_settings_;
    WindowProcState().active_window = saved_active_;
    g_mainWindow = saved_window_;
    g_diApp = saved_app_;
    velmora::clear_bt_text();
    BattleFixture::TearDown();
  }

  DIApplication input_;

 private:
  DIApplication* saved_app_ = nullptr;
  HWND saved_window_ = nullptr, saved_active_ = nullptr;
  Settings saved_settings_;
};
