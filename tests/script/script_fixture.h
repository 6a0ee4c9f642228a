// A fresh Lua host per test, with the log in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "platform/debug_output.h"
#include "script/lua_script.h"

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
