// The input object on the fake backend, with a main window for its cooperative level.
#pragma once

#include <gtest/gtest.h>

#include "core/input/di_application.h"
#include "core/main_window.h"
#include "fake_input_system.h"
#include "platform/messages.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMessageQueue();
    g_mainWindow = CreateMessageWindow("main", DefWindowProcA);
  }
  void TearDown() override {
    DeleteInputDevices();
    platform::ResetMessageQueue();
    g_mainWindow = nullptr;
  }

  // Input object with mouse and keyboard, as start-up makes it.
  DIApplication& Start() {
    EXPECT_EQ(CreateInputDevices(), S_OK);
    g_diApp->SetMouseDevice();
    g_diApp->SetKeyboardDevice();
    return *g_diApp;
  }
  // One frame: the clock advances, then the devices are polled.
  HRESULT Tick(double step = 1.0 / 60.0) {
    g_diApp->clock += step;
    return g_diApp->Poll();
  }

  fake_input::Installed fake;
  fake_input::SystemControl& sys = *fake.control;
};
