/*
 * Drives the script stack through small Lua scripts whose loops answer from prepared lists, and
 * compares what was called, which frames and processes remain and what was logged. Entering a
 * script calls its jump function for the label; RunScript then calls loop functions and acts on
 * the code each one returns, until one waits or something fails. The script system, the process
 * stack and ScriptErrorCount are shared by the whole process, so a test that plays several cases
 * has to release and unwind between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "script_stack_fixture.h"

namespace {

// Enters `name` at `label` the way the scenario player starts a scenario.
void Enter(const char* name, const char* label) {
  // A failed ASSERT returns from this helper only, so the calling test goes on. Entering runs the
  // label's jump function but not its loop; that waits for the first RunScript.
  ASSERT_TRUE(InitScript());
  ASSERT_TRUE(GetScriptStack()->Exec(ScriptResourcePath(name), label));
}

// Each loop call takes the next answer of its label's list, and a used-up list waits like false.
// With top = {{'c', 'other', 'sub'}, false} and sub = {{'r', '', ''}}, one RunScript goes from
// main's loop into other's jump and loop, back through main's jump, and stops at main's second
// loop, which answers false.
TEST_F(ScriptStackTest, EachResultCodeMovesTheStackAndItsProcesses) {
  struct Case {
    const char* name;
    const char* main;   // the answers of script "main"
    const char* other;  // the answers of script "other"
    // Two runs show what repeats: a waiting loop is called once per run, while a stack emptied by
    // the first run makes the second succeed without calling anything.
    int runs;           // RunScript calls after entering main at "top"
    const char* frames;
    const char* processes;
    const char* trace;
  } cases[] = {
      {"nil waits", "top = {false}", "", 2, "main:top", "Script", "main loop top, main loop top"},
      {"c with empty name and label calls the running script again at its label",
       "top = {{'c', '', ''}}", "", 1, "main:top main:top", "Script Script",
       "main loop top, main jump top, main loop top"},
      {"c calls another script; its return re-enters the caller at its label in the same frame",
       "top = {{'c', 'other', 'sub'}, false}", "sub = {{'r', '', ''}}", 1, "main:top", "Script",
       "main loop top, other jump sub, other loop sub, main jump top, main loop top"},
      {"e replaces the running script", "top = {{'e', 'other', 'sub'}}", "sub = {}", 1, "other:sub", "Script",
       "main loop top, other jump sub, other loop sub"},
      {"e with an empty label keeps the label", "top = {{'e', 'other', ''}}", "top = {}", 1, "other:top", "Script",
       "main loop top, other jump top, other loop top"},
      {"j jumps within the running script whatever script it names",
       "top = {{'j', 'other', 'next'}}, next = {}", "", 1, "main:next", "Script",
       "main loop top, main jump next, main loop next"},
      {"r on the only frame empties the stack", "top = {{'r', 7, 8}}", "", 2, "", "",
       "main loop top"},
      {"only the first character of the code counts", "top = {{'return', '', ''}}", "", 1, "", "",
       "main loop top"},
      {"a chain is followed until some loop waits",
       "top = {{'c', '', 'a'}}, a = {{'j', '', 'b'}}, b = {{'e', 'other', 'x'}}", "x = {{'r', '', ''}}", 1,
       "main:top", "Script",
       "main loop top, main jump a, main loop a, main jump b, main loop b, other jump x, other loop x, "
       "main jump top, main loop top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("main", c.main);
    Script("other", c.other);
    Enter("main", "top");
    // Reading the trace also empties it, so the comparison after the runs covers only what
    // RunScript called.
    EXPECT_EQ(Trace(), "reload, main jump top");
    for (int i = 0; i < c.runs; ++i) EXPECT_TRUE(RunScript());
    EXPECT_EQ(Frames(), c.frames);
    EXPECT_EQ(Processes(), c.processes);
    EXPECT_EQ(Trace(), c.trace);
    EXPECT_EQ(ScriptErrorCount, 0);
    // A system that is still set up would make the next InitScript do nothing, and main.scb,
    // already marked as loaded, would keep the previous case's answers.
    ReleaseScript();
    UnwindProcessStack();
  }
}

TEST_F(ScriptStackTest, AnUnknownCodeIsReportedWithTheScriptCallStack) {
  Script("main", "top = {{'c', '', 'inner'}}, inner = {{'x', 'y', 'z'}}");
  Enter("main", "top");
  // The first set-up in a run of the program logs a line of its own, which would spoil the exact
  // comparison below.
  ClearLogForTest();
  EXPECT_FALSE(RunScript());
  const std::string path = Path("main");
  // The call stack is listed from the running frame down, so [inner] comes before [top], the
  // reverse of Frames().
  EXPECT_EQ(LogText(), "error: RunScript: result code error. x\r\nx\r\nScript call stack\r\n" + path +
                           "[inner]:\r\n" + path + "[top]:\r\n");
  EXPECT_EQ(ScriptErrorCount, 1);
}

// In these cases a bad result code or a missing file leaves the count at 1, while a failure inside
// Lua (a raised error, a syntax error, an absent function) leaves it at 2.
TEST_F(ScriptStackTest, AfterAnErrorNothingRunsUntilAProtectedCallResetsTheCount) {
  struct Case {
    const char* name;
    const char* main;
    const char* log;  // a part of the log
    int count;        // ScriptErrorCount after the failed run
  } cases[] = {
      {"a code that is not a string", "top = {{1, '', ''}}", "error: RunScript: result code error. ?\r\nScript call stack", 1},
      {"a target that is not a string", "top = {{'c', 5, ''}}", "error: RunScript: result code error. c\r\nc\r\n", 1},
      {"an empty code", "top = {{'', '', ''}}", "error: RunScript: result code error. ?\r\n\r\nScript call stack", 1},
      {"a loop that raises", "top = {}",
       "calling function<_main_loop_> : SCRIPT RUNTIME ERROR : ", 2},
      {"a called script that is missing", "top = {{'c', 'missing', 'top'}}",
       "missing.scb is not found.\r\n\r\nerror: LoadScript: script is not found. ", 1},
      {"a label that the callee lacks", "top = {{'c', 'other', 'none'}}",
       "calling function<_other_jump_> : SCRIPT RUNTIME ERROR : no label none\r\nLua call stack", 2},
      {"a called script that does not compile", "top = {{'c', 'broken', 'top'}}",
       "loading buffer : SCRIPT SYNTAX ERROR : [string \"broken.scb\"]:1: ", 2},
      {"a script without label functions", "top = {{'c', 'bare', 'top'}}",
       "calling function<_bare_jump_> : the function not found.", 2},
  };
  Script("other", "top = {}");
  // The stray "end" is a syntax error, so this file fails to compile; bare.scb compiles and runs
  // but defines no _bare_jump_.
  Put("script/broken.scb", "answers('broken', {top = {}}) end");
  Put("script/bare.scb", "x = 1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("main", c.main);
    Enter("main", "top");
    lua_State* L = Stack().lua.State();
    // This must follow Enter, because loading main defines _main_loop_ and would overwrite the
    // replacement.
    if (std::string(c.name) == "a loop that raises") luaL_dostring(L, "_main_loop_ = function() error('boom') end");
    Trace();
    ClearLogForTest();
    EXPECT_FALSE(RunScript());
    EXPECT_EQ(ScriptErrorCount, c.count);
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
    // The frames stay as they were; nothing calls Lua until the count is reset.
    EXPECT_EQ(Stack().frames.front().file_name, "main");
    // Drops the calls of the failed run, so that the empty trace below proves the second run made
    // none.
    Trace();
    EXPECT_FALSE(RunScript());
    EXPECT_EQ(Trace(), "");
    // A direct call is not held back by the count as RunScript is; it goes through and sets the
    // count to 0.
    EXPECT_TRUE(Stack().lua.CallFunction("reload", nullptr, 0, nullptr));
    EXPECT_EQ(ScriptErrorCount, 0);
    ReleaseScript();
    UnwindProcessStack();
    ScriptErrorCount = 0;
  }
}

TEST_F(ScriptStackTest, ABrokenScriptIsNotMarkedLoadedAndLoadsAgainLater) {
  ASSERT_TRUE(InitScript());
  Put("script/late.scb", "x = ");
  EXPECT_FALSE(LoadScript(Path("late").c_str()));
  Put("script/late.scb", "loads = (loads or 0) + 1");
  EXPECT_TRUE(LoadScript(Path("late").c_str()));
  EXPECT_TRUE(LoadScript(Path("late").c_str()));
  ScriptValues r;
  // 33 is the length of the source text in characters and has to change with it.
  ASSERT_TRUE(Stack().lua.DoBuffer("function count() return loads end", 33, "t"));
  ASSERT_TRUE(Stack().lua.CallFunction("count", &r, 1, nullptr));
  // Two successful loads ran the file once: the second found the path in the loaded set and
  // returned true without executing it.
  EXPECT_EQ(r[0].value.number, 1);
  // The loaded set compares paths byte by byte: another spelling runs the file again.
  std::string upper = Path("late");
  // The path ends in "late.scb", 8 characters, so this replaces just the 4 of the stem.
  upper.replace(upper.size() - 8, 4, "LATE");
  EXPECT_TRUE(LoadScript(upper.c_str()));
  r.clear();
  ASSERT_TRUE(Stack().lua.CallFunction("count", &r, 1, nullptr));
  EXPECT_EQ(r[0].value.number, 2);
}

TEST_F(ScriptStackTest, AReturnUnderAnotherProcessLeavesTheCallerForItsNextStep) {
  Script("main", "top = {{'c', 'other', 'sub'}, false}");
  Script("other", "sub = {false, {'r', '', ''}}");
  Enter("main", "top");
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(Processes(), "Script Script");
  // Constructing a process puts it on top of the process stack, here above the callee's own.
  auto* menu = new CProcess("SystemMenu");
  Trace();
  EXPECT_TRUE(RunScript());
  // The callee's own process goes, the menu stays on top and the caller is not re-entered.
  EXPECT_EQ(Processes(), "Script SystemMenu");
  EXPECT_EQ(Frames(), "main:top");
  EXPECT_EQ(Trace(), "other loop sub");
  menu->Release();
  EXPECT_TRUE(RunScript());
  // Only the loop runs. A return with nothing on top would have called main's jump function first,
  // within the same RunScript.
  EXPECT_EQ(Trace(), "main loop top");
}

TEST_F(ScriptStackTest, OnlyTheOutermostOperationSendsItsEvent) {
  Script("main", "top = {}, next = {}");
  ASSERT_TRUE(InitScript());
  // Being static, the string can be written by a lambda without captures; it also outlives the
  // test body, hence the clear.
  static std::string events;
  events.clear();
  // The callback belongs to the stack object, so it can be set only once InitScript has created
  // one.
  Stack().callback = [](ScriptStack*, int event, int result, int) {
    events += std::to_string(event) + (result ? "+ " : "- ");
    return 1;
  };
  EXPECT_TRUE(Stack().Call(Path("main"), "top"));
  // Each entry is the event number with + for a non-zero result and - for zero. The last one
  // belongs to the operation called: 1 for Call, 0 for Exec, 2 for JumpScript.
  EXPECT_EQ(events, "4+ 1+ ");
  events.clear();
  EXPECT_TRUE(Stack().Exec(Path("main"), "top"));
  EXPECT_EQ(events, "5- 4+ 0+ ");
  events.clear();
  EXPECT_TRUE(JumpScript("next"));
  EXPECT_EQ(events, "5- 4+ 2+ ");
  events.clear();
  EXPECT_FALSE(Stack().Call(Path("main"), "missing"));
  EXPECT_EQ(events, "4- 1- ");
  EXPECT_EQ(Frames(), "main:next main:missing");  // a failed entry keeps its frame
  events.clear();
  EXPECT_FALSE(Stack().Call(Path("nothing"), "top"));
  // A script that cannot be loaded fails before any event is sent, unlike the missing label above.
  EXPECT_EQ(events, "");
}

TEST_F(ScriptStackTest, NamesOfTheRunningScripts) {
  EXPECT_EQ(GetCurrentScriptName(), nullptr);
  EXPECT_EQ(GetCurrentScriptLabel(), nullptr);
  Script("main", "top = {{'c', 'other', 'sub'}}");
  Script("other", "sub = {}");
  Enter("main", "top");
  RunScript();
  // Index 0 is the running script and higher numbers go down to its callers; an index outside the
  // stack, negative ones included, gives null.
  EXPECT_STREQ(GetScriptName(0), "other");
  EXPECT_STREQ(GetCurrentScriptName(), "other");
  EXPECT_STREQ(GetCurrentScriptLabel(), "sub");
  EXPECT_STREQ(GetScriptName(1), "main");
  EXPECT_EQ(GetScriptName(2), nullptr);
  EXPECT_EQ(GetScriptName(-1), nullptr);
  ReleaseScript();
  EXPECT_EQ(GetCurrentScriptName(), nullptr);
  EXPECT_FALSE(JumpScript("top"));
  EXPECT_NE(LogText().find("error: JumpScript: script is not found. [top]"), std::string::npos);
}

TEST_F(ScriptStackTest, HasLabelAsksTheScriptsExistFunction) {
  ASSERT_TRUE(InitScript());
  EXPECT_FALSE(Stack().HasLabel(nullptr, "top"));  // no frame
  Script("main", "top = {}");
  Script("other", "sub = {}");
  // In Lua 1 counts as true, so this checks that HasLabel accepts only a real boolean.
  Put("script/odd.scb", "function _odd_exist_() return 1 end");
  Enter("main", "top");
  EXPECT_TRUE(Stack().HasLabel(nullptr, "top"));
  EXPECT_FALSE(Stack().HasLabel(nullptr, "sub"));
  std::string upper = Path("main");
  // Upper-cases "main.scb", the last 8 characters. Lua names are case-sensitive, so a true answer
  // means the path's case does not carry over into the name of the function asked.
  std::transform(upper.end() - 8, upper.end(), upper.end() - 8, ::toupper);
  EXPECT_TRUE(Stack().HasLabel(upper.c_str(), "top"));
  EXPECT_TRUE(Stack().HasLabel(Path("other").c_str(), "sub"));  // loaded on demand
  EXPECT_FALSE(Stack().HasLabel(Path("odd").c_str(), "any"));  // a non-boolean answer
  EXPECT_FALSE(Stack().HasLabel(Path("absent").c_str(), "top"));
}

}  // namespace
