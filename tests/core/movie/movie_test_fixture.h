// A hidden main window with the graphics device (offscreen GL), a movie clock the test
// moves, and movie files written for the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/movie/ds_movie9.h"
#include "graphics/d3d_application.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/movie/movie_writer.h"
#include "platform/video/window.h"

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::ResetMessageQueue();
    ASSERT_TRUE(platform::InitVideo());
    g_presentParams = D3DPRESENT_PARAMETERS{};
    dir = std::filesystem::temp_directory_path() / ("vostrel_movie_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The window's single-instance lock lives in the test's own folder and goes with the test.
    platform::SetInstanceLockFolder(dir.string());
    ASSERT_NE(CreateMainWindow(), nullptr);
    ASSERT_TRUE(D3D_CreateApplication());
    g_presentParams.hDeviceWindow = g_mainWindow;
    ASSERT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
    SetMovieClock([this] { return now; });
  }
  void TearDown() override {
    CloseMovie();
    SetMovieClock(nullptr);
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (g_mainWindow) DestroyWindow(g_mainWindow);
    platform::ReleaseSingleInstance();
    platform::SetInstanceLockFolder("");
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
    std::filesystem::remove_all(dir);
  }

  // Writes a movie and returns its path.
  std::string Movie(const std::string& name, const platform::movie::MovieDescription& description) {
    std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(platform::movie::WriteMovieFile(path, description, &error)) << error;
    return path;
  }

  // Runs the player at time t until `done` holds (the decoder works on its own thread),
  // dispatching what it posts; false after two seconds.
  bool AdvanceUntil(double t, const std::function<bool()>& done) {
    now = t;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < give_up) {
      if (g_movie && g_movie->playing) g_movie->Advance();
      MSG msg;
      while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::uint32_t Pixel(int x, int y) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!g_d3dApp->ReadBackBuffer(pixels, &w, &h) || x >= w || y >= h) return 0;
    return pixels[static_cast<size_t>(y) * w + x];
  }

  double now = 100.0;
  std::filesystem::path dir;
};
