// The process-wide script system over a program folder of its own, with the test's scripts
// written into its "script" folder.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "core/files/files_fixture.h"
#include "core/process.h"
#include "graphics/picture_loader.h"
#include "menu2/select_menu.h"
#include "scenario/enter_cursor.h"
#include "scenario/message_window.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_state.h"
#include "scenario/text_queue.h"
#include "script/script_files.h"
#include "script/script_system.h"

class ScriptStackTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    Put("script/_global.scb", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/tests/script/fixtures/_global.scb"));
  }
  void TearDown() override {
    ReleaseScript();
    UnwindProcessStack();
    ScriptErrorCount = 0;
    LeaveScenarioWaits();
    // A script may have asked the picture workers for pictures (the title's items): they read
    // the archives, which go with the fixture.
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    FilesFixture::TearDown();
  }

  // The scenario's waits and modes at their start values (a script may have ended a page),
  // and a choice showing closed. (Without a device no line is laid out, so the demo's pages
  // do not wait for the reader and its first choice is what holds the script.)
  static void LeaveScenarioWaits() {
    CSelectMenu::DeleteAll();
    DeleteEnterCursor();
    for (int i = 0; i < kMessageWindowCount; ++i) ClearMessageWindow(i);
    Scenario() = ScenarioState{};
    SkipModeFlag = AutoModeFlag = 0;
    ResetTextQueue();
  }
  // A script made of the fixture's answer lists: Script("main", "top = {{'c', '', ''}}").
  void Script(const std::string& name, const std::string& labels) {
    Put("script/" + name + ".scb", "answers('" + name + "', {" + labels + "})");
  }
  void ClearLogForTest() { ScratchFolder::Write(logPath_, ""); }
  static std::string Path(const char* name) { return ScriptResourcePath(name); }
  static ScriptStack& Stack() { return *GetScriptStack(); }

  // The label calls noted since the last look, joined by ", ".
  std::string Trace() {
    lua_State* L = Stack().lua.State();
    lua_getglobal(L, "trace");
    std::string text;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
      lua_rawgeti(L, -1, i);
      if (!text.empty()) text += ", ";
      text += lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    luaL_dostring(L, "trace = {}");
    return text;
  }
  // The frames as "file:label", bottom first.
  static std::string Frames() {
    std::string text;
    for (const ScriptFrame& f : Stack().frames) text += (text.empty() ? "" : " ") + f.file_name + ":" + f.label;
    return text;
  }
  // The process stack's names, bottom first.
  static std::string Processes() {
    std::string text;
    for (std::size_t i = ProcessCount(); i-- > 0;) text += (text.empty() ? "" : " ") + ProcessFromTop(i)->Name();
    return text;
  }
};
