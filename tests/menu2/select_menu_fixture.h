// Text-list menus on the test device (MenuTest) with the demo's frame pictures as the
// default frame, an input object whose key, mouse and pad states the tests write, a pointer
// the tests place, and a handler that records every event.
#pragma once

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/input/di_application.h"
#include "core/settings.h"
#include "graphics/balloon/text_balloon.h"
#include "menu2/select_menu.h"
#include "menu2/select_menu_state.h"
#include "menu_fixture.h"

struct MenuEvent {
  int event;
  std::intptr_t parameter;
  bool operator==(const MenuEvent&) const = default;
};

class SelectMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    std::filesystem::copy_file(std::filesystem::path(VOSTREL_SOURCE_DIR) / "content/bmp/baloon.png",
                               folder_.path() / "game" / "bmp" / "baloon.png");
    saved_input_ = g_diApp;
    g_diApp = &input_;
    input_.repeatDelay = 0.5;
    input_.repeatInterval = 0.1;
    input_.wheelThreshold = 60;
    input_.wheelStep = 59;
    input_.axisMinimum = -1000;
    input_.axisMaximum = 1000;
    saved_settings_ = g_Settings;
    SelectMenuState& s = SelectMenus();
    s.pointer = [](POINT* out) {
      *out = pointer_;
      return pointer_.x != INT32_MIN;
    };
    s.movePointer = [](POINT) {};
    s.definitionRead = false;
    s.keyLock = false;
    s.lastKey = 0;
    s.dragMode = 0;
    pointer_ = POINT{INT32_MIN, INT32_MIN};
    events_.clear();
    delete_on_ = -1;
    CSelectMenu::SetDefaultFontHeight(20);
    CSelectMenu::SetDefaultFrame(GetResourcePath(22, "frame.png"));
  }

  void TearDown() override {
    CSelectMenu::DeleteAll();
    CloseHelpBalloon();
    CSelectMenu::SetDefaultFrame(nullptr);
    SelectMenuState& s = SelectMenus();
    s.pointer = nullptr;
    s.movePointer = nullptr;
    g_diApp = saved_input_;
    g_Settings = saved_settings_;
    MenuTest::TearDown();
  }

  static std::int32_t Record(CSelectMenu* menu, int event, std::intptr_t parameter, std::uint32_t) {
    if (event != kEventBeforeDraw && event != kEventDrawLine && event != kEventAfterDraw && event != kEventAfterAll &&
        event != kEventFrame)
      events_.push_back({event, parameter});
    if (delete_on_ == event) CSelectMenu::Delete(menu);
    return 0;
  }

  // A menu of `count` lines "line 0" …; the lines in `disabled` carry the disabled flag.
  CSelectMenu* MakeMenu(int count, std::uint32_t flags = 0, std::vector<int> disabled = {},
                        std::int32_t x = 100, std::int32_t y = 100, std::int32_t width = 200,
                        std::int32_t height = kMenuAuto) {
    CSelectMenu* menu = CSelectMenu::Create(x, y, width, height, 24, &Record, 7, flags);
    for (int i = 0; i < count; ++i) {
      const std::string caption = "line " + std::to_string(i);
      SelectMenuItem item;
      item.caption = const_cast<char*>(caption.c_str());
      for (int d : disabled)
        if (d == i) item.flags |= kItemDisabled;
      menu->AddItem(item);
    }
    return menu;
  }

  // Activates the menu and lets one frame without keys pass (new menus wait until every
  // key is up), forgetting the events so far.
  void Open(CSelectMenu* menu) {
    menu->Activate();
    Frame({});
    events_.clear();
  }

  // One frame of input with these keys held (DirectInput codes); the previous key and mouse
  // states move to the previous poll as the input object does (tests set the pad's).
  void Frame(std::vector<int> keys, double dt = 1.0 / 60) {
    std::memcpy(input_.prevKeys, input_.keys, sizeof input_.keys);
    std::memset(input_.keys, 0, sizeof input_.keys);
    for (int k : keys) input_.keys[k] = 0x80;
    input_.prevMouse = input_.mouse;
    input_.mouse = DIMouseState{};
    input_.mouse.buttons[0] = left_ ? 0x80 : 0;
    input_.mouse.buttons[1] = right_ ? 0x80 : 0;
    input_.mouse.wheel = wheel_;
    wheel_ = 0;
    CSelectMenu::UpdateInput(dt);
  }

  DIApplication input_;
  DIApplication* saved_input_ = nullptr;
  Settings saved_settings_;
  bool left_ = false, right_ = false;
  LONG wheel_ = 0;
  static inline POINT pointer_{INT32_MIN, INT32_MIN};
  static inline std::vector<MenuEvent> events_;
  static inline int delete_on_ = -1;
};
