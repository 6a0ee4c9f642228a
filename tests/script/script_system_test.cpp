#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/files/archives.h"
#include "core/text_literal.h"
#include "scenario/game_state.h"
#include "script/script_process.h"
#include "script/script_vars.h"
#include "script/script_watchdog.h"
#include "script_stack_fixture.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(ScriptStackTest, SetUpRunsReloadEachTimeAndInitOncePerRun) {
  const bool init_before = ScriptInitCalled();
  ASSERT_TRUE(InitScript());
  ScriptStack* first = GetScriptStack();
  EXPECT_EQ(Trace(), "reload");
  ASSERT_TRUE(InitScript());  // already set up: nothing happens
  EXPECT_EQ(GetScriptStack(), first);
  EXPECT_EQ(Trace(), "");
  ReleaseScript();
  EXPECT_EQ(GetScriptStack(), nullptr);
  ASSERT_TRUE(InitScript());
  EXPECT_EQ(Trace(), "reload");
  EXPECT_TRUE(ScriptInitCalled());
  EXPECT_EQ(Count(LogText(), "fixture init\r\n"), init_before ? 0u : 1u);
  // Every state has the listing functions beside the host's additions.
  lua_State* L = Stack().lua.State();
  lua_getglobal(L, "_find_file");
  lua_getglobal(L, "_find_dir");
  EXPECT_TRUE(lua_isfunction(L, -1) && lua_isfunction(L, -2));
  lua_pop(L, 2);
}

TEST_F(ScriptStackTest, AMissingGlobalScriptOrHookIsLoggedAndTheGameGoesOn) {
  std::filesystem::remove(std::filesystem::path(Game()) / "script" / "_global.scb");
  ASSERT_TRUE(InitScript());
  const std::string log = LogText();
  EXPECT_NE(log.find("error: LoadScript: script is not found. " + Path("_global")), std::string::npos) << log;
  EXPECT_NE(log.find("script\\LuaScript : calling function<reload> : the function not found."), std::string::npos);
  Put("script/main.scb", "function _main_jump_() end function _main_loop_() end");
  EXPECT_TRUE(ExecScript(Path("main").c_str(), "top"));
  EXPECT_FALSE(ExecScript(Path("absent").c_str(), "top"));
}

TEST_F(ScriptStackTest, TheScriptProcessAdvancesTheRunningScript) {
  Script("main", "top = {false, {'c', 'other', 'sub'}}");
  Script("other", "sub = {false, {'r', '', ''}}");
  InitGameState(true);
  EXPECT_EQ(Trace(), "reload, initialized true");
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  for (int frame = 0; frame < 4; ++frame) FindProcess(nullptr)->Update(1.0 / 60);
  EXPECT_EQ(Trace(),
            "main jump top, main loop top, main loop top, other jump sub, other loop sub, other loop sub, "
            "main jump top, main loop top, main loop top");
  EXPECT_EQ(Processes(), "Script");
  // No name: the running script's own file.
  ASSERT_TRUE(ExecScript(nullptr, "top"));
  EXPECT_EQ(Frames(), "main:top");
  EXPECT_EQ(Processes(), "Script");
  static_cast<CScriptProcess*>(FindProcess("Script"))->SetCancelLabel("line");
  EXPECT_EQ(static_cast<CScriptProcess*>(FindProcess("Script"))->CancelLabel(), "line");
}

TEST_F(ScriptStackTest, AScriptThatNeverWaitsIsStopped) {
  Script("main", "top = setmetatable({}, {__index = function() return {'j', '', 'top'} end})");
  ASSERT_TRUE(InitScript());
  ASSERT_TRUE(ExecScript(Path("main").c_str(), "top"));
  EXPECT_FALSE(RunScript());
  EXPECT_NE(LogText().find("error: RunScript: the script does not wait. 10000 steps\r\nScript call stack\r\n"),
            std::string::npos);
  EXPECT_EQ(Processes(), "Script");
}

// The clock the watchdog counts by (a CPU-time spin lasts longer than its time on a busy machine).
int WallSeconds(lua_State* L) {
  lua_pushnumber(L, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
  return 1;
}

// A frame's chain of steps is one call to the watchdog: two scripts that hand over to each
// other, each step well within the limit, are stopped once the chain has run the limit; the
// compile of a script file the chain starts counts toward it too.
TEST_F(ScriptStackTest, AChainOfStepsThatEachEndInTimeIsStoppedAtTheLimit) {
  const double saved_limit = ScriptTimeLimit();
  SetScriptTimeLimit(0.4);
  // Each step spins 0.25 s and exits to the other script; after 20 steps the chain waits.
  const auto Spinner = [this](const std::string& stem, const std::string& next) {
    Put("script/" + stem + ".scb", "_" + stem + "_exist_ = function() return true end\n"
        "_" + stem + "_jump_ = function() end\n"
        "_" + stem + "_loop_ = function()\n"
        "  steps = steps + 1 if steps > 20 then return nil end\n"
        "  local t = wall_seconds() while wall_seconds() - t < 0.25 do end\n"
        "  return 'e', '" + next + "', 'top'\n"
        "end\n");
  };
  Spinner("ping", "pong");
  Spinner("pong", "ping");
  Spinner("first", "slow");
  std::string chain = "local y = x ";
  for (int i = 0; i < 100000; ++i) chain += "or x ";  // many seconds to compile
  Put("script/slow.scb", chain);
  ASSERT_TRUE(InitScript());
  lua_register(Stack().lua.State(), "wall_seconds", WallSeconds);
  struct Case {
    const char* start;
    const char* said;
  } cases[] = {
      {"ping", "SCRIPT RUNTIME ERROR : [string \"pong.scb\"]:5: the script was stopped: it ran 0.4 seconds without "
               "waiting"},
      {"first", "SCRIPT SYNTAX ERROR : [string \"slow.scb\"]: the compile was stopped: the script ran 0.4 seconds "
                "without waiting"},
  };
  for (const Case& c : cases) {
    ClearLogForTest();
    ScriptErrorCount = 0;
    luaL_dostring(Stack().lua.State(), "steps = 0");
    ASSERT_TRUE(ExecScript(Path(c.start).c_str(), "top")) << c.start;
    EXPECT_FALSE(RunScript()) << c.start;
    EXPECT_NE(LogText().find(c.said), std::string::npos) << c.start << "\n" << LogText();
    lua_State* L = Stack().lua.State();
    lua_getglobal(L, "steps");
    EXPECT_LE(lua_tonumber(L, -1), 2.0) << c.start;
    lua_pop(L, 1);
  }
  SetScriptTimeLimit(saved_limit);
}

// The demo's own scripts, from the archive the build packs.
TEST_F(ScriptStackTest, TheStartScriptRunsFromTheArchive) {
  const std::string pak = std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak";
  ASSERT_TRUE(std::filesystem::exists(pak)) << "the build packs the demo content";
  std::filesystem::remove_all(std::filesystem::path(Game()) / "script");
  std::filesystem::copy_file(pak, std::filesystem::path(Game()) / "data.pak");
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();

  // The demo opens at its title (its pictures stay unloaded without a device); its first
  // button, a new game, lets the title go and the opening begins.
  auto passTitle = [this] {
    for (int frame = 0; frame < 3; ++frame) FindProcess(nullptr)->Update(1.0 / 60);
    ASSERT_EQ(Processes(), "Script Script Title");
    SetScriptVar("Result", 1);
    ASSERT_TRUE(CallScript(Path("title").c_str(), "select"));
  };
  InitGameState(true);
  ASSERT_TRUE(ExecScript(Path("start").c_str(), "top"));
  passTitle();
  for (int frame = 0; frame < 8; ++frame) FindProcess(nullptr)->Update(1.0 / 60);
  const std::string log = LogText();
  // The greeting follows the title at once: no battle is built before the opening.
  EXPECT_NE(log.find("_global: initialized\ttrue\r\nstart: top\r\ntitle: main"), std::string::npos) << log;
  EXPECT_NE(log.find("title: left\t1\r\nstart: greeting\t" + std::string(Sjis("ようこそ")) +
                     "\r\nstart: back at top\r\n"),
            std::string::npos)
      << log;
  // The opening goes on at its save point.
  EXPECT_EQ(Frames(), "start:morning");
  EXPECT_EQ(Processes(), "Script");
  EXPECT_TRUE(Stack().HasLabel(nullptr, "restart"));

  // A restart enters the same script at "restart", which jumps back to the top (the page
  // that the demo's script now waits on is left first).
  LeaveScenarioWaits();
  ClearLogForTest();
  ASSERT_TRUE(ExecScript(Path("start").c_str(), "restart"));
  passTitle();
  for (int frame = 0; frame < 8; ++frame) FindProcess(nullptr)->Update(1.0 / 60);
  EXPECT_EQ(LogText().rfind("start: restart\r\nstart: top\r\ntitle: main", 0), 0u) << LogText();
  EXPECT_NE(LogText().find("title: left\t1\r\nstart: greeting"), std::string::npos) << LogText();
  EXPECT_EQ(Processes(), "Script");
  EXPECT_EQ(ScriptErrorCount, 0);
}

TEST_F(ScriptStackTest, ListingsStayInsideTheProgramFolder) {
  Put("script/a.scb", "");
  Put("script/b.scb", "");
  Put("script/.hidden.scb", "");
  Put("save/x.dat", "");
  ASSERT_TRUE(InitScript());
  ASSERT_TRUE(Stack().lua.DoBuffer(
      "function list(f, p) local t = f(p) table.sort(t) return table.concat(t, ',') end", 80, "t"));
  struct Case {
    const char* function;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"_find_file", "script\\*.scb", "_global.scb,a.scb,b.scb"},
      {"_find_file", "script/?.scb", "a.scb,b.scb"},
      {"_find_dir", "*", "save,script"},
      {"_find_file", "*", ""},
      {"_find_dir", "script\\*", ""},
      {"_find_file", "", ""},
      {"_find_file", "..\\*", ""},
      {"_find_dir", "script\\..\\..\\*", ""},
      {"_find_file", "\\etc\\*", ""},
      {"_find_file", "c:\\*", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.pattern);
    lua_State* L = Stack().lua.State();
    std::string code = std::string("return list(") + c.function + ", [[" + c.pattern + "]])";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), c.expected);
    lua_settop(L, 0);
  }
  EXPECT_NE(LogText().find("name leaves its folder"), std::string::npos);
}

}  // namespace
