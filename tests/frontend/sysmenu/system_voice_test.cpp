// The scripts' "system_voice" table: an entry that returns true or nothing handles the
// event; false, an error, a missing entry or a missing table leave it to the fallback cue.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/sysmenu/system_sound.h"
#include "script/script_stack_fixture.h"

namespace {

TEST_F(ScriptStackTest, SystemVoiceEntriesDecideWhetherTheEventIsHandled) {
  EXPECT_FALSE(CallSystemVoice("pre_quit", nullptr));  // no script state yet
  ASSERT_TRUE(InitScript());
  lua_State* L = Stack().lua.State();
  EXPECT_FALSE(CallSystemVoice("pre_quit", "se001"));  // no table
  const char* code =
      "system_voice = { pre_quit = function() return false end, post_quit = function() return 1, true end,"
      " pre_save = function() end, pre_load = function() error('broken') end, post_save = 5 }";
  ASSERT_TRUE(Stack().lua.DoBuffer(code, std::strlen(code), "voices"));
  const int top = lua_gettop(L);
  struct Case {
    const char* event;
    bool handled;
  };
  for (const Case c : {Case{"pre_quit", false}, Case{"post_quit", true}, Case{"pre_save", true},
                       Case{"pre_load", false}, Case{"post_save", false}, Case{"pre_restart", false}}) {
    EXPECT_EQ(CallSystemVoice(c.event, "se001"), c.handled) << c.event;
    EXPECT_EQ(lua_gettop(L), top) << c.event;
  }
}

}  // namespace
