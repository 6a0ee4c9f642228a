/*
 * Evaluates Lua expressions against the script functions that answer build, login and skip
 * queries, encode text and drive the scene manager. A test sets state on the C++ side, runs an
 * expression through the fixture's Lua state, then checks its truth or the globals it changed.
 * Settings and script variables outlive a test, so the fixture saves or clears them first and
 * restores or clears them afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "../core/files/files_fixture.h"
#include "core/settings.h"
#include "framework/effect/scene_mgr.h"
#include "script/lua_script.h"
#include "script/script_vars.h"

namespace {


class SystemQueryApi : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    saved_ = g_Settings;
    ClearScriptVars();
    ASSERT_TRUE(lua_.Create());
  }
  void TearDown() override {
    lua_.Close();
    // Deleting null does nothing, so this also suits tests without a manager; it matters when a
    // test stops between _SceneExec and _SceneRelease.
    delete CSceneMgr::Instance();
    g_Settings = saved_;
    ClearScriptVars();
    FilesFixture::TearDown();
  }
  // Goes through a Lua global and applies Lua's truth rule: only nil and false are false, so even
  // 0 counts as true. The pop keeps the stack level.
  bool True(const std::string& expression) {
    const std::string code = "value = " + expression;
    EXPECT_TRUE(lua_.DoBuffer(code.data(), code.size(), "test")) << expression;
    lua_getglobal(lua_.State(), "value");
    const bool v = lua_toboolean(lua_.State(), -1);
    lua_pop(lua_.State(), 1);
    return v;
  }
  LuaScript lua_;
  Settings saved_;
};

TEST_F(SystemQueryApi, BuildLoginAndSkipQueries) {
  EXPECT_TRUE(True("CheckTypeName('Release') and CheckTypeName('RELEASE')"));
  EXPECT_FALSE(True("CheckTypeName(nil) or CheckTypeName('debug') or IsDebug()"));
  g_Settings.ConnectNetwork = 0;
  EXPECT_FALSE(True("IsLogin()"));
  EXPECT_TRUE(True("_RequestGameServer('news.html', 'a=1') == ''"));
  // CompleteFlag gates both queries: at 0 even a skip setting of 2 has no effect. At 1, setting 1
  // skips battles and 2 skips training as well.
  struct Case {
    int complete, skip;
    bool battle, train;
  } cases[] = {{0, 2, false, false}, {1, 0, false, false}, {1, 1, true, false}, {1, 2, true, true}};
  for (const Case& c : cases) {
    SetScriptVar("CompleteFlag", c.complete);
    g_Settings.SkipBtlTrain = c.skip;
    EXPECT_EQ(True("IsSkipBattle()"), c.battle) << c.complete << " " << c.skip;
    EXPECT_EQ(True("IsSkipTrain()"), c.train) << c.complete << " " << c.skip;
  }
  EXPECT_TRUE(True("_EncodeBase64('abc', false) == 'YWJj' and _UrlEncode('a b') == 'a%20b'"));
  EXPECT_TRUE(True("NaN() ~= NaN()"));
}

TEST_F(SystemQueryApi, SceneFunctions) {
  ASSERT_TRUE(True("_SceneSetArea(1, 2, 3) == nil"));
  // The third script argument lands in the last slot, and the first argument is repeated in the
  // slot before it.
  const float expected[4] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_sceneSettings.area[i], expected[i]) << i;
  ASSERT_TRUE(True("_SceneSetFov(90) == nil"));
  // The script passes degrees and the camera holds radians: 90 becomes pi / 2.
  EXPECT_NEAR(g_sceneCamera.fov, 1.5707964f, 1e-6f);
  ASSERT_TRUE(True("_SceneExec() == nil"));
  ASSERT_NE(CSceneMgr::Instance(), nullptr);
  ASSERT_TRUE(True("_SceneRelease() == nil"));
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
  ASSERT_TRUE(True("_SceneRelease() == nil"));  // none left: nothing happens
}

}  // namespace
