// A fixture (`Base`: files, tables, …) with the graphics device on a small offscreen back
// buffer for tests of pictures loaded through the game's picture loader. The device goes once
// the loader's workers are idle: a picture still being decoded would be handed to a device
// that is gone.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "graphics/gpu_test_fixture.h"
#include "graphics/picture_loader.h"

template <class Base>
class PictureDeviceFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    window_ = StartOffscreenDevice(64, 64, "picture test");
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(g_d3dApp && g_d3dApp->device);
  }
  void TearDown() override {
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
    Base::TearDown();
  }

 private:
  HWND window_ = nullptr;
};
