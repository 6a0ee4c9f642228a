// Scripts keep Lua's standard library without the ways out of the game: nothing runs other
// programs or loads native code, and the file functions reach only the program folder and the
// user folder.
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fifo_writer.h"
#include "core/files/files_fixture.h"
#include "script/lua_script.h"
#include "script/script_sandbox.h"
#include "script/source_chunks.h"

namespace {

class ScriptSandbox : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    g_LogEnabled = 1;
    ASSERT_TRUE(lua_.Create());
    std::filesystem::create_directories(User());
    ScratchFolder::Write(folder_.File("outside.txt"), "secret");
  }
  void TearDown() override {
    lua_.Close();
    ScriptErrorCount = 0;
    FilesFixture::TearDown();
  }
  std::string User() const { return folder_.File("home") + "/PellumorWorks/Vostrel"; }
  // The script's answer to `expression`, as text.
  std::string Eval(const std::string& expression) {
    const std::string code = "function probe() return tostring(" + expression + ") end";
    if (!lua_.DoBuffer(code.data(), code.size(), "probe")) return "<load failed>";
    ScriptValues r;
    if (!lua_.CallFunction("probe", &r, 1, nullptr)) return "<error>";
    return r[0].text;
  }

  LuaScript lua_;
};

TEST_F(ScriptSandbox, TheWaysOutAreGone) {
  for (const char* gone : {"os.execute", "io.popen", "package.loadlib", "debug", "package.loaded.debug",
                           "os.tmpname", "package.loaders[3]", "package.loaders[4]", "tolua",
                           "package.loaded.tolua"})
    EXPECT_EQ(Eval(gone), "nil") << gone;
  EXPECT_EQ(Eval("package.cpath"), "");
  // What the demo and the scripts' own additions use stays.
  for (const char* kept : {"string.format", "table.concat", "math.floor", "coroutine.create", "os.time",
                           "os.clock", "os.date", "io.open", "pcall", "loadstring", "bit32.band"})
    EXPECT_NE(Eval(kept), "nil") << kept;
  // xpcall's message handler still runs at the error, before the stack unwinds.
  EXPECT_EQ(Eval("select(2, xpcall(function() error('x', 0) end, function(m) return 'handled ' .. m end))"),
            "handled x");
  EXPECT_EQ(Eval("select(2, xpcall(error, 7))"), "error in error handling");
}

// "return 42" compiled by a plain Lua state of the test's own.
std::string CompiledChunk() {
  lua_State* plain = luaL_newstate();
  std::string bytes;
  EXPECT_EQ(luaL_loadstring(plain, "return 42"), 0);
  lua_dump(
      plain,
      [](lua_State*, const void* p, std::size_t n, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &bytes);
  lua_close(plain);
  return bytes;
}

// A precompiled chunk is refused by every way a chunk comes in, however it is handed over;
// the same text as source still loads. string.dump, which would make one, is gone.
TEST_F(ScriptSandbox, OnlySourceTextIsLoaded) {
  const std::string chunk = CompiledChunk();
  ASSERT_TRUE(IsBinaryChunk(chunk.data(), chunk.size()));
  Put("script/compiled.lua", chunk);
  Put("data/compiled.scb", chunk);
  Put("data/source.scb", "#!/comment line\nreturn 7");
  lua_State* L = lua_.State();
  lua_pushlstring(L, chunk.data(), chunk.size());
  lua_setfield(L, LUA_GLOBALSINDEX, "compiled");
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"string.dump", "nil"},
      {"loadstring(compiled)", "nil"},
      {"select(2, loadstring(compiled, '=mod'))", "mod: a precompiled chunk is not loaded (scripts are source text)"},
      {"load(function() local c = compiled compiled = nil return c end)", "nil"},
      {"loadfile('data/compiled.scb')", "nil"},
      {"select(2, pcall(dofile, 'data/compiled.scb')):match('a precompiled chunk is not loaded') ~= nil", "true"},
      {"select(2, pcall(require, 'compiled')):match('a precompiled chunk is not loaded') ~= nil", "true"},
      // Source text passes every way.
      {"loadstring('return 1 + 1')()", "2"},
      {"load(function() local c = src src = nil return c end)()", "3"},
      {"loadfile('data/source.scb')()", "7"},
      {"dofile('data/source.scb')", "7"},
      {"select(2, loadstring('return +'))", "[string \"return +\"]:1: unexpected symbol near '+'"},
  };
  for (const Case& c : cases) {
    lua_pushstring(L, "return 3");
    lua_setfield(L, LUA_GLOBALSINDEX, "src");
    EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
  // The engine's own script files are source text too.
  ScratchFolder::Write(logPath_, "");
  EXPECT_FALSE(lua_.DoBuffer(chunk.data(), chunk.size(), "compiled.scb"));
  EXPECT_NE(ScratchFolder::Read(logPath_).find("loading buffer : SCRIPT SYNTAX ERROR : compiled.scb: a precompiled chunk is not loaded"),
            std::string::npos)
      << ScratchFolder::Read(logPath_);
}

// os.exit does not end the process from inside a script call: the script stops with an error
// that says the game closes (the real program's close is checked by the quit run test).
TEST_F(ScriptSandbox, OsExitIsAnErrorNotAnEnd) {
  for (const char* call : {"os.exit(7)", "os.exit()", "os.exit(true)"}) {
    const std::string message = Eval(std::string("select(2, pcall(function() ") + call + " end))");
    EXPECT_NE(message.find("os.exit: the game closes after this frame"), std::string::npos) << call << message;
  }
}

TEST_F(ScriptSandbox, NativeModulesAreNeverSearched) {
  ScratchFolder::Write(Game() + "/mod.so", "not a library");
  const std::string message = Eval("select(2, pcall(require, 'mod'))");
  EXPECT_NE(message, "<error>");
  EXPECT_EQ(message.find(".so"), std::string::npos) << message;
  // Lua modules come from the script folder, archives included.
  Put("script/helper.lua", "return { answer = 42 }");
  EXPECT_EQ(Eval("require('helper').answer"), "42");
  EXPECT_NE(Eval("select(2, pcall(require, '..outside'))").find("inside the script folder"), std::string::npos);
}

TEST_F(ScriptSandbox, FileFunctionsReachOnlyTheGameAndUserFolders) {
  Put("data/inside.txt", "game data");
  ScratchFolder::Write(User() + "/note.txt", "user note");
  std::filesystem::create_symlink(folder_.File("outside.txt"), Game() + "/link.txt");
  const std::string outside = folder_.File("outside.txt");
  const std::string user = User() + "/note.txt";
  struct Case {
    std::string expression;
    std::string expected;
  } cases[] = {
      // Inside: relative names mean the program folder, "\" separates as "/" does.
      {"io.open('data/inside.txt'):read('*a')", "game data"},
      {"io.open('data\\\\inside.txt'):read('*a')", "game data"},
      {"io.open('" + user + "'):read('*a')", "user note"},
      {"io.lines('data/inside.txt')()", "game data"},
      {"os.rename('" + user + "', '" + User() + "/moved.txt')", "true"},
      {"os.remove('" + User() + "/moved.txt')", "true"},
      // Outside: an absolute name, a climb out with "..", a link leading out.
      {"io.open('" + outside + "')", "nil"},
      {"select(2, io.open('" + outside + "'))", outside + ": outside the game's folders"},
      {"io.open('../outside.txt')", "nil"},
      {"io.open('data/../../outside.txt')", "nil"},
      {"io.open('link.txt')", "nil"},
      {"io.open('/etc/passwd')", "nil"},
      {"loadfile('" + outside + "')", "nil"},
      {"pcall(dofile, '" + outside + "')", "false"},
      {"pcall(dofile)", "false"},
      {"pcall(io.lines, '" + outside + "')", "false"},
      {"pcall(io.output, '" + folder_.File("new.txt") + "')", "false"},
      {"os.remove('" + outside + "')", "nil"},
      {"os.rename('data/inside.txt', '" + folder_.File("taken.txt") + "')", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_EQ(ScratchFolder::Read(outside), "secret");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("new.txt")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("taken.txt")));
  EXPECT_TRUE(std::filesystem::exists(Game() + "/data/inside.txt"));
}

// A FIFO (or device) under a name the file functions reach is refused, never waited on: the
// library's own open would hold the frame until a writer or reader came.
TEST_F(ScriptSandbox, AFifoIsRefusedNotWaitedOn) {
  const std::string fifo = User() + "/pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((Game() + "/pipe.scb").c_str(), 0600), 0);
  const std::vector<std::string> fifos = {fifo, Game() + "/pipe.scb"};
  struct Case {
    std::string expression;
    std::string expected;
  };
  const Case reads[] = {
      {"io.open('" + fifo + "')", "nil"},
      {"select(2, io.open('" + fifo + "'))", fifo + ": not a regular file"},
      {"pcall(io.lines, '" + fifo + "')", "false"},
      {"pcall(io.input, '" + fifo + "')", "false"},
      {"loadfile('pipe.scb')", "nil"},
      {"pcall(dofile, 'pipe.scb')", "false"},
  };
  const Case writes[] = {
      {"io.open('" + fifo + "', 'w')", "nil"},
      {"io.open('" + fifo + "', 'a+')", "nil"},
      {"pcall(io.output, '" + fifo + "')", "false"},
  };
  {
    FifoWriter writer(fifos);  // lets a held reader go
    for (const Case& c : reads) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(writer.Stop()) << "a script's open waited on a FIFO";
  }
  {
    FifoReader reader(fifos);  // a writer's open goes through and what it writes is seen
    for (const Case& c : writes) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(reader.Stop()) << "a script wrote into a FIFO";
  }
  EXPECT_NE(LogText().find(fifo + " is a FIFO, not a regular file"), std::string::npos) << LogText();
}

// Lua runs finalizers with the hooks off: one of a script's own that never returned would hold
// the frame, or the quit when the state is closed, beyond the watchdog. No way a script can
// reach sets one; the engine's own finalizers still run.
TEST_F(ScriptSandbox, NoScriptSetsAFinalizer) {
  Put("data/handle.txt", "x");
  struct Case {
    const char* name;
    const char* code;
    const char* error;  // null: the code runs, without effect on the finalizers
  } cases[] = {
      {"newproxy's metatable", "local p = newproxy(true) getmetatable(p).__gc = mark", "__gc cannot be set by a script"},
      {"newproxy's metatable, raw", "local p = newproxy(true) rawset(getmetatable(p), '__gc', mark)", nullptr},
      {"a proxy sharing it", "local p = newproxy(true) getmetatable(newproxy(p)).__gc = mark",
       "__gc cannot be set by a script"},
      // Clearing the lock would hand the real metatable out.
      {"newproxy's metatable, unlocked first",
       "local p = newproxy(true) pcall(function() getmetatable(p).__metatable = nil end) "
       "getmetatable(p).__gc = mark",
       "__gc cannot be set by a script"},
      {"newproxy's metatable, unlocked", "local p = newproxy(true) getmetatable(p).__metatable = nil",
       "__metatable of a proxy cannot be set by a script"},
      {"the file handles' metatable", "getmetatable(io.stdout).__gc = mark", nullptr},
      {"the same, raw", "rawset(getmetatable(io.stdout), '__gc', mark)", nullptr},
      {"the file handles' metatable through indexing", "io.stdout.__index.__gc = mark", nullptr},
      {"a class of the binding runtime", "USERICONINF.__gc = mark", nullptr},
      {"its objects' metatable", "getmetatable(_GetUserIconInfo()).__gc = mark", nullptr},
      {"the string metatable", "getmetatable('').__gc = mark", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lua_.Create());
    const std::string code = std::string("marks = 0 function mark() marks = marks + 1 print('finalized') end\n") +
                             "function probe() " + c.code + " end";
    ASSERT_TRUE(lua_.DoBuffer(code.data(), code.size(), "probe"));
    ScratchFolder::Write(logPath_, "");
    EXPECT_EQ(lua_.CallFunction("probe", nullptr, 0, nullptr), c.error == nullptr);
    if (c.error) {
      EXPECT_NE(ScratchFolder::Read(logPath_).find(c.error), std::string::npos) << ScratchFolder::Read(logPath_);
    }
    // Values of every kind with a finalizer are made and dropped.
    const std::string churn =
        "function churn() for i = 1, 3 do local f = io.open('data/handle.txt') local u = _GetUserIconInfo() "
        "local p = newproxy(true) end collectgarbage('collect') collectgarbage('collect') return marks end";
    ASSERT_TRUE(lua_.DoBuffer(churn.data(), churn.size(), "churn"));
    ScriptValues marks;
    ASSERT_TRUE(lua_.CallFunction("churn", &marks, 1, nullptr));
    EXPECT_EQ(marks[0].value.number, 0);
    lua_.Close();  // runs every finalizer left
    EXPECT_EQ(ScratchFolder::Read(logPath_).find("finalized"), std::string::npos);
  }
}

TEST_F(ScriptSandbox, LockedMetatablesStillServeTheirValues) {
  for (const char* truth :
       {"getmetatable('').__index == string", "('x'):rep(3) == 'xxx'", "getmetatable(io.stdout).write ~= nil",
        "io.stdout.write == getmetatable(io.stdout).write", "tostring(io.stdout):find('^file %(') ~= nil",
        "getmetatable(io.stdout) == getmetatable(io.stderr)", "USERICONINF ~= nil",
        "_GetUserIconInfo().div_x ~= nil",
        "(function() local p = newproxy(true) getmetatable(p).__tostring = function() return 'P' end "
        "return tostring(p) == 'P' and getmetatable(newproxy(p)).__tostring ~= nil end)()"})
    EXPECT_EQ(Eval(truth), "true") << truth;
  EXPECT_EQ(Eval("select(2, pcall(newproxy, {}))"), "bad argument #1 to '?' (boolean or proxy expected)");
}

// The process's locale is not the script's to change: Lua's own tonumber and tostring, the log
// and the data readers take "." as the decimal point.
TEST_F(ScriptSandbox, OsSetlocaleChangesNothing) {
  const std::string before = setlocale(LC_ALL, nullptr);
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"os.setlocale()", "C"},
      {"os.setlocale(nil, 'numeric')", "C"},
      {"os.setlocale('C')", "C"},
      {"os.setlocale('de_DE.UTF-8')", "nil"},
      {"os.setlocale('', 'numeric')", "nil"},
      {"os.setlocale('C.UTF-8', 'all')", "nil"},
      {"select(2, pcall(os.setlocale, 'C', 'weekday'))", "bad argument #2 to '?' (invalid option 'weekday')"},
      {"tonumber('1.5')", "1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

// unpack keeps the standard behaviour for every range a table can have, and refuses a range
// the stack cannot take, however far its ends lie apart (the count once overflowed an int and
// the values were pushed past the stack's end).
TEST_F(ScriptSandbox, UnpackAnswersOrRefusesEveryRange) {
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"table.concat({unpack({1, 2, 3})}, ',')", "1,2,3"},
      {"table.concat({unpack({1, 2, 3}, 2)}, ',')", "2,3"},
      {"select('#', unpack({1, 2, 3}, 2, 5))", "4"},
      {"select('#', unpack({}, 1, 0))", "0"},
      {"select('#', unpack({}, 5, -5))", "0"},
      {"select('#', unpack({1, 2}, '1', '2'))", "2"},
      {"select('#', unpack({}, 2^31 - 1, 2^31 - 1))", "1"},
      {"select('#', unpack({}, 2^31 - 2, 2^31 - 1))", "2"},
      {"select('#', unpack({}, -2^31, -2^31 + 1))", "2"},
      {"select('#', unpack({[2^31 - 1] = 'z'}, 2^31 - 1))", "0"},  // the table's length is 0
      {"unpack({[2^31 - 1] = 'z'}, 2^31 - 1, 2^31 - 1)", "z"},
      {"select(2, pcall(unpack, {}, 1, 1e8))", "too many results to unpack"},
      {"select(2, pcall(unpack, {}, -2^31, 2^31 - 1))", "too many results to unpack"},
      {"select(2, pcall(unpack, {}, -2^31 + 1, 2^31 - 1))", "too many results to unpack"},
      {"select(2, pcall(unpack, {}, 0, 2^31 - 1))", "too many results to unpack"},
      {"select(2, pcall(unpack, {}, -2^31, 0))", "too many results to unpack"},
      {"select(2, pcall(unpack, {}, 1, 100000))", "too many results to unpack"},
      {"select(2, pcall(unpack))", "bad argument #1 to '?' (table expected, got no value)"},
      {"select(2, pcall(unpack, {}, 'x'))", "bad argument #2 to '?' (number expected, got string)"},
      {"select(2, pcall(function() return unpack({}, 1, {}) end))",
       "[string \"probe\"]:1: bad argument #3 to 'unpack' (number expected, got table)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// string.rep answers as the standard one does, except that no repetition it cannot use runs
// in C: an empty string or a count of 0 or less answers "" at once (2^31 - 1 empty strings once
// held the frame for seconds), and a result larger than the script's cap is refused before it
// is built.
TEST_F(ScriptSandbox, StringRepAnswersOrRefusesBeforeItLoops) {
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"string.rep('ab', 3)", "ababab"},
      {"('x'):rep(2)", "xx"},
      {"#string.rep('abc', 1000)", "3000"},
      {"string.rep('ab', 0)", ""},
      {"string.rep('ab', -2^31)", ""},
      {"string.rep('ab', 2^31)", ""},  // read as -2^31, as the standard one does
      {"string.rep('', 2^31 - 1)", ""},
      {"string.rep('', 2^53)", ""},
      {"string.rep(12, 2)", "1212"},
      {"select(2, pcall(string.rep, 'x', 2^31 - 1))",
       "string.rep: a result of 2147483647 bytes is more than a script may hold"},
      {"select(2, pcall(string.rep, ('x'):rep(1000), 2^30))",
       "string.rep: a result of 1073741824000 bytes is more than a script may hold"},
      {"select(2, pcall(string.rep, 'x'))", "bad argument #2 to '?' (number expected, got no value)"},
      {"select(2, pcall(string.rep, {}, 1))", "bad argument #1 to '?' (string expected, got table)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

}  // namespace
