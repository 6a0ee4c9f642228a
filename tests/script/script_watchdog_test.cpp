// A call that runs on without giving control back is stopped with a script error at its line,
// however the script tries to carry on; a quit request stops it at once.
#include <gtest/gtest.h>

#include <string>

#include "script/script_watchdog.h"
#include "script_fixture.h"

namespace {

class ScriptWatchdog : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    saved_limit_ = ScriptTimeLimit();
    SetScriptTimeLimit(0.2);
  }
  void TearDown() override {
    SetScriptTimeLimit(saved_limit_);
    RequestScriptStop(false);
    LuaHostTest::TearDown();
  }
  double saved_limit_ = 0.0;
};

TEST_F(ScriptWatchdog, ASpinningCallIsStoppedAtItsLine) {
  ASSERT_TRUE(Run("function spin()\n"
                  "  while true do end\n"
                  "end\n"
                  "function caught()\n"
                  "  while true do pcall(function() while true do end end) end\n"
                  "end\n"
                  "function inside()\n"
                  "  local co = coroutine.create(function() local n = 0 while true do n = n + 1 end end)\n"
                  "  while true do coroutine.resume(co) end\n"
                  "end\n"
                  "function fine() local n = 0 for i = 1, 100000 do n = n + i end return n end\n",
                  "spin.scb"));
  struct Case {
    const char* function;
    const char* where;
  } cases[] = {{"spin", "[string \"spin.scb\"]:2: "},
               {"caught", "[string \"spin.scb\"]:5: "},
               {"inside", "[string \"spin.scb\"]:"}};
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    const std::string log = LogText();
    EXPECT_NE(log.find(std::string("calling function<") + c.function + "> : SCRIPT RUNTIME ERROR : " + c.where),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the script was stopped: it ran 0.2 seconds without waiting"), std::string::npos) << log;
  }
  // The next call has its own time.
  ScriptValues r;
  EXPECT_TRUE(lua_.CallFunction("fine", &r, 1, nullptr));
  EXPECT_EQ(r[0].value.number, 5000050000.0);
}

TEST_F(ScriptWatchdog, AQuitRequestStopsTheScriptAtOnce) {
  SetScriptTimeLimit(1e9);
  ASSERT_TRUE(Run("function spin() while true do end end", "spin.scb"));
  RequestScriptStop(true);
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("spin", nullptr, 0, nullptr));
  EXPECT_NE(LogText().find("the script was stopped: the program quits"), std::string::npos) << LogText();
  RequestScriptStop(false);
  ASSERT_TRUE(Run("function short() return 1 end"));
  EXPECT_TRUE(lua_.CallFunction("short", nullptr, 1, nullptr));
}

}  // namespace
