// A fresh Lua host per test, with the log in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "platform/debug_output.h"
#include "script/lua_script.h"

// The error message a chunk named "t" raises ("(no error)" when it runs through); the
// runtime's messages begin with the caller's position, "t:1: ".
inline std::string ErrorOf(lua_State* L, const std::string& code) {
  EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=t"), 0) << code;
  const int status = lua_pcall(L, 0, 0, 0);
  std::string message = status ? lua_tostring(L, -1) : "(no error)";
  lua_settop(L, 0);
  return message;
}

// A binding's message for a failed argument check in the first line of chunk "t": the
// argument's number, the type expected and what was given ("no value" for one left out).
inline std::string ArgumentError(const char* function, int n, const char* given, const char* expected) {
  return std::string("t:1: error in function '") + function + "'. bad argument #" + std::to_string(n) + " (" +
         expected + " expected, got " + given + ")";
}

class LuaHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    log_path_ = folder_.File("Vostrel.log");
    SetLogPath(log_path_.c_str());
    CreateLogFile();
    g_LogEnabled = 1;
    ASSERT_TRUE(lua_.Create());
    L = lua_.State();
  }
  void TearDown() override {
    lua_.Close();
    ScriptErrorCount = 0;
    g_LogEnabled = 1;
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }

  bool Run(const std::string& code, const char* chunk = "test") {
    return lua_.DoBuffer(code.data(), code.size(), chunk);
  }
  std::string LogText() const { return ScratchFolder::Read(log_path_); }
  // The log emptied, so that a test sees only what follows.
  void ClearLog() { ScratchFolder::Write(log_path_, ""); }

  ScratchFolder folder_;
  std::string log_path_;
  LuaScript lua_;
  lua_State* L = nullptr;
};
