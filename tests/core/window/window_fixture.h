// A main window on the offscreen video driver with a host that records what the window
// procedure asks of the rest of the engine, scratch settings, one fake 1920 x 1080
// display and a lock folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/settings_fixture.h"
#include "app/engine_window_host.h"
#include "core/window_procedure.h"
#include "frontend/disguise.h"
#include "platform/instance_lock.h"
#include "platform/key_state.h"
#include "platform/video/monitors.h"
#include "platform/video/window.h"

// Stands in for the engine: questions are answered from the public fields, and requests are
// written to calls in the order they arrive. A test sets the fields, drives the window, then
// compares calls.
class RecordingHost : public EngineWindowHost {
 public:
  // Entries are compared as whole strings, so rewording one in a method below means changing the
  // tests that expect it.
  std::vector<std::string> calls;
  bool device = true;
  // What ResetDevice returns; set a failing HRESULT to play a device that cannot be reset.
  HRESULT reset_result = S_OK;
  bool movie = false;
  bool input = false;
  // Not owned, null for none. Tests point it at a local object and set it back to null before that
  // object goes.
  TDISGUISE* disguise = nullptr;
  TDISGUISE* last_disguise = nullptr;
  // Keyed by flag number. A number that was not set reads as false, because the map's operator[]
  // inserts a false entry.
  std::map<int, bool> flags;
  bool can_skip = true, can_auto = true, can_backlog = true, can_system_menu = true;
  bool skip_on = false, auto_on = false, system_menu_allowed = true, system_menu_opens = false;
  bool quick_save = true, save_load_open = false, message_box_open = false, end_box_open = false;
  bool add_on = true;
  bool screenshot_ok = true;

  void Note(std::string s) { calls.push_back(std::move(s)); }
  bool Called(const std::string& s) const {
    for (auto& c : calls)
      if (c == s) return true;
    return false;
  }

  bool HasDevice() override { return device; }
  HRESULT TestCooperativeLevel() override { return S_OK; }
  // Noted before the result is returned, so a failing reset appears in calls too.
  HRESULT ResetDevice(const D3DPRESENT_PARAMETERS& p) override {
    Note(std::string("reset ") + (p.Windowed ? "windowed" : "fullscreen"));
    return reset_result;
  }
  bool InputDevicesExist() override { return input; }
  void PollInput() override { Note("poll"); }
  // The entry for false differs from the "unacquire" of UnacquireInput, which lets tests tell the
  // two requests apart.
  void SetInputAcquire(bool on) override { Note(on ? "acquire" : "unacquire-all"); }
  void UnacquireInput() override { Note("unacquire"); }
  void StartReacquireTimer() override { Note("reacquire-timer"); }
  bool MoviePlaying() override { return movie; }
  void CloseMovie() override { Note("close-movie"); }
  // The sound's name is itself the entry, for example "se005".
  void PlaySoundEffect(const char* name) override { Note(name); }
  void PauseMusic(bool paused) override { Note(paused ? "music-paused" : "music-playing"); }
  // The path is filled in even when screenshot_ok is false.
  bool TakeScreenshot(std::string* path) override {
    Note("screenshot");
    *path = "/shots/ss0001.jpg";
    return screenshot_ok;
  }
  bool AddOnPresent() override { return add_on; }
  std::string ScreenshotFolder() override { return "/data/ss"; }
  std::string ManualPath() override { return "/game/doc/manual.pdf"; }
  bool MakeFolder(const std::string& p) override {
    Note("mkdir " + p);
    return true;
  }
  void Open(const std::string& t) override { Note("open " + t); }
  void ToggleSkipMode() override { Note("skip"); }
  void ToggleAutoMode() override { Note("auto"); }
  bool OpenBacklog() override {
    Note("backlog");
    return true;
  }
  bool CanToggleSkipMode() override { return can_skip; }
  bool CanToggleAutoMode() override { return can_auto; }
  bool CanOpenBacklog() override { return can_backlog; }
  bool SkipModeOn() override { return skip_on; }
  bool AutoModeOn() override { return auto_on; }
  bool SystemMenuAllowed() override { return system_menu_allowed; }
  bool SystemFlag(int n) override { return flags[n]; }
  bool QuickSaveExists() override { return quick_save; }
  void UpdateSaveSlotMenu(HMENU) override { Note("slot-menu"); }
  void WriteStateDump() override { Note("state-dump"); }
  // Command, mode and flag joined by spaces, as in "slot 40200 1 -1".
  bool ExecuteSlotCommand(int c, int mode, int flag) override {
    Note("slot " + std::to_string(c) + " " + std::to_string(mode) + " " + std::to_string(flag));
    return true;
  }
  void ReturnToTitle() override { Note("title"); }
  void RequestQuit() override { Note("request-quit"); }
  bool IsSaveLoadMenuOpen() override { return save_load_open; }
  bool IsMessageBoxOpen() override { return message_box_open; }
  bool IsEndMessageBoxOpen() override { return end_box_open; }
  bool CanOpenSystemMenu() override { return can_system_menu; }
  bool ToggleSystemMenu() override {
    Note("system-menu");
    return system_menu_opens;
  }
  TDISGUISE* ActiveDisguise() override { return disguise; }
  TDISGUISE* LastDisguise() override { return last_disguise; }
  // Records the request but leaves the disguise field alone; a test that wants one active sets the
  // field itself.
  bool ToggleDisguise() override {
    Note("disguise");
    return false;
  }
  void ShowConfigDialog(int id) override { Note("config " + std::to_string(id)); }
  // Leaves no entry, so it does not show up in the exact call lists the tests compare.
  void ApplyDisplayFormatSettings() override {}
  void ShowVersionDialog(HWND) override { Note("version"); }
  int ShowScreenModeFailureDialog(HWND, bool full) override {
    Note(full ? "mode-failure full" : "mode-failure window");
    return failure_answer;
  }
  void ShowScreenshotPostDialog(HWND, const std::string& path) override { Note("post " + path); }
  void SendSupportMail(HWND) override { Note("mail"); }

  // The button the failure dialog reports: after IDYES the program carries on, after IDNO the
  // window procedure posts WM_APP_CLOSE_NOW.
  int failure_answer = IDYES;
};

class WindowFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The driver variable has to be set before this, since SDL chooses its video driver during
    // initialisation. If it fails, the assertion leaves SetUp at once and the steps below do not
    // run.
    ASSERT_TRUE(platform::InitVideo());
    platform::SetDisplayRectsForTesting({RECT{0, 0, 1920, 1080}});
    platform::SetInstanceLockFolder(folder_.File(""));
    platform::ResetKeyState();
    SetWindowHost(&host_);
    // Settings, present parameters and frame state are globals, so each test puts them back to
    // their defaults instead of inheriting the previous test's values.
    g_Settings = DefaultSettings();
    g_presentParams = D3DPRESENT_PARAMETERS{};
    FrameState() = FrameTickState{};
    ResetWindowProcedureState();
    ResetMainWindowState();
    g_quitting = false;
  }
  // The window state is reset while the host is still installed. The instance lock is released
  // before its folder is cleared, and the base fixture goes last because folder_ comes from it.
  void TearDown() override {
    ResetMainWindowState();
    ResetWindowProcedureState();
    FrameState() = FrameTickState{};
    SetWindowHost(nullptr);
    platform::SetDisplayRectsForTesting({});
    platform::ReleaseSingleInstance();
    platform::SetInstanceLockFolder("");
    // Messages still waiting would otherwise be dispatched in the next test.
    platform::ResetMessageQueue();
    platform::ResetKeyState();
    g_quitting = false;
    SettingsFixture::TearDown();
  }

  // The window as start-up makes it: created, framed mode applied, placed, set up.
  HWND OpenFramedWindow() {
    HWND w = CreateMainWindow();
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
    // return void.
    EXPECT_NE(w, nullptr);
    SetWindowMode(0);
    RestoreWindowPosition();
    g_windowSetUp = true;
    return w;
  }

  // Outer rectangle in desktop coordinates, so the menu bar counts towards its height.
  RECT WindowRect() {
    RECT r{};
    GetWindowRect(g_mainWindow, &r);
    return r;
  }

  // Dispatches every posted message.
  void Drain() {
    // Runs until the queue is empty, so messages posted by a handler during the loop are
    // dispatched as well.
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
  }

  RecordingHost host_;
};

// Lets gtest compare rectangles, and the operator below lets it print them. Both stay in the
// global namespace, where RECT lives, so that argument-dependent lookup finds them.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
