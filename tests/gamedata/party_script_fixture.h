// The demo's tables, an empty party record and the script host's own Lua state (with the
// game's script functions and "user_data"), so that test scripts run as the game's do.
#pragma once

#include <string>

#include "core/scratch_folder.h"
#include "gamedata/party_fixture.h"
#include "script/script_system.h"

class PartyScriptFixture : public PartyFixture {
 protected:
  void SetUp() override {
    PartyFixture::SetUp();
    if (IsSkipped()) return;
    Put("script/_global.scb", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/tests/script/fixtures/_global.scb"));
    ASSERT_TRUE(InitScript());
    L = GetScriptStack()->lua.State();
  }
  void TearDown() override {
    ReleaseScript();  // the state's references to the party go with it
    PartyFixture::TearDown();
  }

  // Runs a chunk named "t"; the error message, or "" when it ran through.
  std::string ErrorOf(const std::string& code) {
    luaL_loadbuffer(L, code.data(), code.size(), "=t");
    std::string message = lua_pcall(L, 0, 0, 0) ? lua_tostring(L, -1) : "";
    lua_settop(L, 0);
    return message;
  }
  std::string GlobalText(const char* name) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a text)";
    lua_pop(L, 1);
    return text;
  }
  void Collect() {
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
  }

  lua_State* L = nullptr;
};
