// The scenario player over a program folder of its own: the demo's "_global" script and a
// test's "start" script, an input object without devices whose keys, buttons and wheel a
// test sets frame by frame, and frames run through the top "Script" process.
#pragma once

#include <string>

#include "core/files/files_fixture.h"
#include "core/view.h"
#include "graphics/gdiplus.h"
#include "graphics/gpu_test_fixture.h"
#include "menu2/select_menu.h"
#include "scenario/name_plates.h"
#include "scenario/window_buttons.h"
#include "core/cursor.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/process.h"
#include "core/settings.h"
#include "platform/input/key_codes.h"
#include "platform/key_state.h"
#include "platform/messages.h"
#include "scenario/backlog.h"
#include "scenario/enter_cursor.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/read_records.h"
#include "scenario/save/slot_list.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "script/script_error.h"
#include "script/script_files.h"
#include "script/script_system.h"

// The pointer rests inside the client area.
class RestingPointer : public CursorPlatform {
 public:
  POINT PointerPosition() override { return at; }
  void MovePointer(POINT client) override { at = client; }
  POINT at{200, 300};
};

class ScenarioTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    platform::ResetMessageQueue();
    g_mainWindow = CreateMessageWindow("main", DefWindowProcA);
    savedSettings_ = g_Settings;
    g_Settings.TextSpeed = 12;
    Put("script/_global.scb", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/script/_global.scb"));
    window_ = StartOffscreenDevice(1024, 576, "scenario test");
    ASSERT_TRUE(g_d3dApp && g_d3dApp->device);
    GDIPLUS::Initialize();
    UpdateView(1024, 576);
    SetCursorPlatform(&pointer_);
    g_diApp = new DIApplication;
    g_diApp->wheelThreshold = 60;
    g_diApp->wheelStep = 59;
    ClearScenario();
  }
  void TearDown() override {
    CSelectMenu::DeleteAll();  // a choice or message box left open, while its device lives
    ClearScenario();
    delete g_diApp;
    g_diApp = nullptr;
    g_Settings = savedSettings_;
    SetCursorPlatform(nullptr);
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
    GDIPLUS::Shutdown();
    platform::ResetKeyState();
    platform::ResetMessageQueue();
    g_mainWindow = nullptr;
    FilesFixture::TearDown();
  }

  static void ClearScenario() {
    ReleaseScript();
    UnwindProcessStack();
    ScriptErrorCount = 0;
    DeleteEnterCursor();
    Scenario() = ScenarioState{};
    SkipModeFlag = AutoModeFlag = 0;
    g_quitting = false;  // a run of the program in this process ends by quitting
    ResetTextQueue();
    ResetBacklog();
    ResetReadRecordsForTest();  // the records of an earlier test's folder
    save::SaveSlots().ReadSlotHeaders(true);  // the slots of an earlier test's folder
    ReadSaveSlotHeaders();                    // and its quick save
    for (int i = 0; i < kMessageWindowCount; ++i) ClearMessageWindow(i);
    for (int flag : {0, 1, 2, 4, 5, 6, 8, 11, 12, 13, 18, 19, 20, 21, 24}) SetSystemFlagValue(flag, false);
    FrameState() = FrameTickState{};
    ForgetEnterCursorFile();
    ForgetMessageFrameFile();
    ForgetNamePlates();
    DeleteWindowButtons();
    SetButtonBarVisibility(1.0);
    SetCurtain(false, 0.0);  // the curtains an earlier test closed open at once
    StepCurtain(1.0);
  }

  // Writes script "start" with the given labels (Lua source of a table's fields) and enters
  // it at "top" as start-up does.
  void StartScript(const std::string& labels) {
    Put("script/start.scb", "define_labels(\"start\", {" + labels + "})");
    InitGameState(true);
    ASSERT_TRUE(ExecScript(ScriptResourcePath("start").c_str(), "top"));
  }

  // One frame: the input of the previous frame becomes the old state, `change` sets this
  // frame's, then the top process updates by `step` seconds.
  template <class Change>
  void Frame(Change change, double step = 1.0 / 60.0) {
    DIApplication& in = *g_diApp;
    std::copy(std::begin(in.keys), std::end(in.keys), std::begin(in.prevKeys));
    in.prevMouse = in.mouse;
    in.prevPadState = in.padState;
    in.mouse.wheel = 0;
    change(in);
    if (CProcess* top = FindProcess(nullptr)) top->Update(step);
  }
  void Frame(double step = 1.0 / 60.0) {
    Frame([](DIApplication&) {}, step);
  }
  void Frames(int n, double step = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) Frame(step);
  }
  // A left click: down on one frame, up on the next.
  void Click() {
    Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
    Frame([](DIApplication& in) { in.mouse.buttons[0] = 0; });
  }
  void Press(unsigned key) {
    Frame([key](DIApplication& in) { in.keys[key] = 0x80; });
    Frame([key](DIApplication& in) { in.keys[key] = 0; });
  }

  // The script's global "progress" (set by the test scripts), or nil as "".
  static std::string Progress() {
    lua_State* L = GetScriptStack()->lua.State();
    lua_getglobal(L, "progress");
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }
  // The glyphs drawn on the lower window's page so far, without the line-head indents.
  static std::string Shown() {
    std::string text = GetMessageWindow(0).drawnText;
    for (std::size_t at; (at = text.find("\x81\x40")) != std::string::npos;) text.erase(at, 2);
    return text;
  }

  Settings savedSettings_;
  RestingPointer pointer_;
  HWND window_ = nullptr;
};
