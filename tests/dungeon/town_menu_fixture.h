// Town menu windows on the test device: the text-list menus' fixture (frame pictures,
// balloon picture, input and pointer written by the tests) with the icon sheet beside them,
// a client size the tests choose, and every window, balloon and process left behind closed.
#pragma once

#include <filesystem>

#include "core/globals.h"
#include "core/process.h"
#include "dungeon/town/menu_balloon.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/menu_window.h"
#include "menu2/select_menu_fixture.h"

class TownMenuTest : public SelectMenuTest {
 protected:
  void SetUp() override {
    SelectMenuTest::SetUp();
    const std::filesystem::path content = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content" / "bmp";
    std::filesystem::create_directories(folder_.path() / "game" / "bmp" / "battle");
    std::filesystem::copy_file(content / "battle" / "bt_icon.png",
                               folder_.path() / "game" / "bmp" / "battle" / "bt_icon.png");
    saved_present_ = g_presentParams;
    saved_auto_move_ = g_Settings.CursorAutoMove;
  }

  void TearDown() override {
    ReleaseTownMenus();
    while (MenuIconCount() > 0) ReleaseMenuIcons();
    while (CProcess* p = FindProcess("SystemMenu")) p->Release();
    g_presentParams = saved_present_;
    g_Settings.CursorAutoMove = saved_auto_move_;
    UpdateView(kReferenceWidth, kReferenceHeight);
    SelectMenuTest::TearDown();
  }

  // The back buffer and the view of a client area of this size.
  static void SetClientSize(int width, int height) {
    g_presentParams.BackBufferWidth = static_cast<UINT>(width);
    g_presentParams.BackBufferHeight = static_cast<UINT>(height);
    UpdateView(width, height);
  }

  D3DPRESENT_PARAMETERS saved_present_{};
  std::int32_t saved_auto_move_ = 1;
};
