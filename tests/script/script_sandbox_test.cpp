// Scripts keep Lua's standard library without the ways out of the game: nothing runs other
// programs or loads native code, and the file functions reach only the program folder and the
// user folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/fifo_writer.h"
#include "core/files/files_fixture.h"
#include "core/full_pipe.h"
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
  // What the chunk's function "answer" gives in the script's state.
  std::string Answer(const std::string& code) {
    if (!lua_.DoBuffer(code.data(), code.size(), "probe")) return "<load failed>";
    ScriptValues r;
    if (!lua_.CallFunction("answer", &r, 1, nullptr)) return "<error> " + LogText();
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

// A number where a file name is taken names the file of its string (4242 is "4242"), mapped
// into the game's folders and checked as that string is: the files and the FIFO of that name in
// the program's working folder are never opened.
TEST_F(ScriptSandbox, ANumberNamesTheFileOfItsString) {
  const std::filesystem::path working = folder_.File("working");
  std::filesystem::create_directories(working);
  const std::vector<std::string> kept = {"4242", "4243", "4244", "4245", "1e+308", "-1"};
  for (const std::string& name : kept) ScratchFolder::Write((working / name).string(), "the working folder's");
  const std::vector<std::string> fifos = {(working / "4246").string(), Game() + "/4247"};
  for (const std::string& fifo : fifos) ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Put("4242", "the game's");
  Put("4244", "return 'a chunk of the game'");
  Put("4245", "renamed");
  struct Case {
    std::string expression;
    std::string expected;
  } cases[] = {
      {"io.open(4242):read('*a')", "the game's"},
      {"io.lines(4242)()", "the game's"},
      {"(function() io.input(4242) local text = io.read('*a') io.input():close() return text end)()", "the game's"},
      {"(function() io.output(4243) io.write('a script') io.output():close() return io.open(4243):read('*a') end)()",
       "a script"},
      {"(function() local f = io.open(1e308, 'w') f:write('big') f:close() return io.open('1e+308'):read('*a') end)()",
       "big"},
      {"dofile(4244)", "a chunk of the game"},
      {"loadfile(4244)()", "a chunk of the game"},
      {"os.rename(4245, 4248)", "true"},
      {"io.open(4248):read('*a')", "renamed"},
      {"os.remove(4248)", "true"},
      {"os.remove(-1)", "nil"},
      // Missing in the game's folder, a FIFO there: refused as the strings are.
      {"io.open(4246)", "nil"},
      {"pcall(io.lines, 4246)", "false"},
      {"pcall(io.input, 4246)", "false"},
      {"pcall(dofile, 4246)", "false"},
      {"select(2, io.open(4247))", "4247: not a regular file"},
      {"pcall(io.lines, 4247)", "false"},
      {"pcall(io.input, 4247)", "false"},
      {"pcall(io.output, 4247)", "false"},
      {"loadfile(4247)", "nil"},
  };
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(working);
  {
    FifoWriter writer(fifos);  // lets a held reader go
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    EXPECT_FALSE(writer.Stop()) << "a script's open waited on a FIFO";
  }
  std::filesystem::current_path(was);
  for (const std::string& name : kept) EXPECT_EQ(ScratchFolder::Read((working / name).string()), "the working folder's") << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(working), {}), 7) << "a file was made in the working folder";
  EXPECT_EQ(ScratchFolder::Read(Game() + "/4243"), "a script");
  EXPECT_FALSE(std::filesystem::exists(Game() + "/4245"));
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

// What a chunk's function "answer" gives (its text, or what went wrong) in a plain state with
// Lua's own library.
std::string PlainStateAnswer(const std::string& code) {
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  std::string answer;
  if (luaL_loadbuffer(state, code.data(), code.size(), "probe") != 0 || lua_pcall(state, 0, 0, 0) != 0) {
    answer = std::string("<load failed> ") + lua_tostring(state, -1);
  } else {
    lua_getfield(state, LUA_GLOBALSINDEX, "answer");
    answer = lua_pcall(state, 0, 1, 0) != 0 ? std::string("<error> ") + lua_tostring(state, -1)
                                            : std::string(lua_tostring(state, -1));
  }
  lua_close(state);
  return answer;
}

// table.insert, table.remove and table.sort (which look at the watchdog as they work) answer
// as Lua's own do for every position they take: the same results, the same order of a
// comparator's calls (so an order that is not one gives the same odd table or the same
// error), the same messages. Each case is run in the sandbox and in a plain state.
TEST_F(ScriptSandbox, TableFunctionsAnswerAsTheStandardOnes) {
  const std::string code = R"(
function answer()
  local out = {}
  local function put(...)
    local s = {}
    for i = 1, select('#', ...) do s[i] = tostring((select(i, ...))) end
    out[#out + 1] = table.concat(s, ' ')
  end
  local function show(t, n) local s = {} for i = 1, n do s[i] = tostring(t[i]) end return table.concat(s, ',') end
  local function copy(t, n) local c = {} for i = 1, n do c[i] = t[i] end return c end
  local seed = 7
  local function rand(n) seed = (seed * 16807) % 2147483647 return seed % n end
  local orders = {
    function(x, y) return x > y end,
    function(x, y) return true end,
    function(x, y) return x <= y end,
    function(x, y) return rand(2) == 0 end,
  }
  for size = 0, 70 do
    for _, spread in ipairs({3, 1000}) do
      local a = {}
      for i = 1, size do a[i] = rand(spread) end
      local s = {} for i = 1, size do s[i] = 'v' .. a[i] end
      local plain = copy(a, size)
      table.sort(plain)
      table.sort(s)
      put(size, show(plain, size), show(s, size))
      for n, order in ipairs(orders) do
        local calls, t = {}, copy(a, size)
        local ok, message = pcall(table.sort, t, function(x, y)
          calls[#calls + 1] = x .. ':' .. y
          return order(x, y)
        end)
        put(n, ok, message, show(t, size + 1), table.concat(calls, ' '))
      end
    end
  end
  local lt = {__lt = function(x, y) return x.v < y.v end}
  local objects = {}
  for i = 1, 30 do objects[i] = setmetatable({v = rand(10) + i / 100}, lt) end
  table.sort(objects)
  local s = {} for i = 1, 30 do s[i] = objects[i].v end
  put('metamethod', table.concat(s, ','))
  put(pcall(table.sort, {3, 'a', 1}))
  put(pcall(table.sort, {1, 2}, 3))
  put(pcall(table.sort))
  put(pcall(function() table.sort(nil) end))
  put(pcall(function() table.sort({3, 2, 1}, {}) end))
  local holes = {3, nil, 1, 2}
  put('holes', pcall(table.sort, holes))
  put('holes', show(holes, 4))
  local function listing(t)  -- every key and its value, keys in order
    local keys, s = {}, {}
    for k in pairs(t) do keys[#keys + 1] = k end
    table.sort(keys)
    for i, k in ipairs(keys) do s[i] = k .. '=' .. tostring(t[k]) end
    return table.concat(s, ' ')
  end
  for size = 0, 6 do
    for pos = -3, size + 3 do
      local t = {} for i = 1, size do t[i] = i end
      table.insert(t, pos, 'x')
      put('insert', size, pos, listing(t), #t)
    end
    local t = {} for i = 1, size do t[i] = i end
    table.insert(t, 'y')
    put('append', size, show(t, size + 2))
    for _, pos in ipairs({-1, 0, 1, 2, size, size + 1, size + 2, '1', 1.9}) do
      local t = {} for i = 1, size do t[i] = i end
      put('remove', size, pos, table.remove(t, pos), show(t, size + 1), #t)
    end
    local t = {} for i = 1, size do t[i] = i end
    put('remove last', select('#', table.remove(t)), table.remove(t), show(t, size))
  end
  local t = {}
  table.insert(t, 2^31 - 1, 'far')
  table.insert(t, '2', 'two')
  table.insert(t, 1.5, 'one')
  put('far', t[2^31 - 1], t[2], t[1], #t)
  -- Positions that are no int (the library's conversion makes them one).
  for _, pos in ipairs({'-1', '0', 1/0, -1/0, 0/0, 2^53, -2^53, 2^63, -1e308, 2^32 + 2, -2^32, 1.9, -0.5, -1.5}) do
    local t = {1, 2, 3}
    table.insert(t, pos, 'x')
    put('insert at', pos, listing(t), #t)
  end
  local holes = {1, nil, 3}
  put('holes', table.remove(holes, 1), show(holes, 3))
  put(pcall(table.insert, {}))
  put(pcall(table.insert, {}, 1, 2, 3))
  put(pcall(table.insert, {}, 'a', 1))
  put(pcall(table.insert, nil, 1))
  put(pcall(function() table.insert({}, {}, 1) end))
  put(pcall(table.remove))
  put(pcall(table.remove, {1}, 'a'))
  put(pcall(function() table.remove(7) end))
  return table.concat(out, '\n')
end
)";
  const std::string expected = PlainStateAnswer(code);
  ASSERT_NE(expected.substr(0, 1), "<") << expected;
  ASSERT_GT(expected.size(), 10000u);
  EXPECT_NE(expected.find("invalid order function for sorting"), std::string::npos);
  EXPECT_NE(expected.find("attempt to compare"), std::string::npos);
  EXPECT_EQ(Answer(code), expected);
}

// A position below 1 moves every index from there up to the end by one, as Lua's own insert
// does: t[pos] takes the value, what was at 1 .. n is at 2 .. n + 1 and 1 .. pos + 1 are left
// empty. Past the end, that index alone is set. (A far position, -2^31 or 2^31 read so, is a
// long move that the watchdog stops as it does any long loop.)
TEST_F(ScriptSandbox, TableInsertBelowOneMovesAsLuasOwnDoes) {
  const struct {
    const char* table;
    const char* position;
    const char* expected;
  } cases[] = {
      {"{}", "0", "0=x"},
      {"{}", "-1", "-1=x"},
      {"{1, 2}", "-1", "-1=x 2=1 3=2"},
      {"{1, 2, 3}", "0", "0=x 2=1 3=2 4=3"},
      {"{1, 2, 3}", "-3", "-3=x 2=1 3=2 4=3"},
      {"{1, 2, 3}", "1", "1=x 2=1 3=2 4=3"},
      {"{1, 2, 3}", "4", "1=1 2=2 3=3 4=x"},
      {"{1, 2, 3}", "5", "1=1 2=2 3=3 5=x"},
      {"{1, 2, 3}", "2^32 + 2", "1=1 2=x 3=2 4=3"},
      {"{[0] = 'a', [-1] = 'b', 1}", "-1", "-1=x 0=b 1=a 2=1"},
  };
  for (const auto& c : cases) {
    const std::string expression =
        std::string("(function() local t = ") + c.table + " table.insert(t, " + c.position +
        ", 'x') local keys, s = {}, {} for k in pairs(t) do keys[#keys + 1] = k end table.sort(keys) "
        "for i, k in ipairs(keys) do s[i] = k .. '=' .. tostring(t[k]) end return table.concat(s, ' ') end)()";
    EXPECT_EQ(Eval(expression), c.expected) << c.table << " " << c.position;
    EXPECT_EQ(PlainStateAnswer("function answer() return " + expression + " end"), c.expected) << c.table << " " << c.position;
  }
}

// string.rep (which takes its result's memory at once and fills it by doubling) answers as Lua's
// own does; an empty text repeated 2^31 - 1 times is empty, a result past the memory cap is
// refused as "not enough memory".
TEST_F(ScriptSandbox, StringRepAnswersAsTheStandardOne) {
  const std::string code = R"(
function answer()
  local out = {}
  local function put(...)
    local s = {}
    for i = 1, select('#', ...) do s[i] = tostring((select(i, ...))) end
    out[#out + 1] = table.concat(s, ' ')
  end
  for _, text in ipairs({'', 'a', 'ab', 'abc\0d', ('xyz'):rep(100)}) do
    for _, n in ipairs({-2^31, -1, 0, 1, 2, 3, 7, 8, 9, 1000, 2.9, '4'}) do
      local r = string.rep(text, n)
      put(#text, n, #r, r == text:rep(1):rep(1) and '' or r:sub(1, 20), r:sub(-7))
    end
  end
  put(('ab'):rep(3), string.rep(12, 2), string.rep('x', 2^32 + 2))
  put(pcall(string.rep))
  put(pcall(string.rep, 'x'))
  put(pcall(string.rep, {}, 1))
  put(pcall(function() return string.rep('x', {}) end))
  return table.concat(out, '\n')
end
)";
  const std::string expected = PlainStateAnswer(code);
  ASSERT_NE(expected.substr(0, 1), "<") << expected;
  EXPECT_EQ(Answer(code), expected);
  // Counts whose standard answer takes seconds (Lua's own copies until the memory runs out).
  const struct {
    const char* expression;
    const char* expected;
  } huge[] = {
      {"#string.rep('', 2^31 - 1)", "0"},
      {"#string.rep('', 2^53)", "0"},
      {"select(2, pcall(string.rep, 'x', 2^31 - 1))", "not enough memory"},
      {"select(2, pcall(string.rep, ('x'):rep(1000), 2^31 - 1))", "not enough memory"},
      {"#string.rep('ab', 2^24)", "33554432"},
  };
  for (const auto& c : huge) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// Puts a pipe in place of the process's standard input for a scope, with a line in it that a
// read would take. Its writing end is closed, so that a read that got through ends (at the end
// of the line) instead of waiting as it would on a terminal or a pipe that stays open.
class PipedStandardInput {
 public:
  PipedStandardInput() {
    EXPECT_EQ(::pipe(fds_), 0);
    EXPECT_EQ(::write(fds_[1], "typed\n", 6), 6);
    ::close(fds_[1]);
    saved_ = ::dup(0);
    ::dup2(fds_[0], 0);
    std::clearerr(stdin);
  }
  ~PipedStandardInput() {
    ::dup2(saved_, 0);
    ::close(saved_);
    std::clearerr(stdin);
    ::close(fds_[0]);
  }
  // What is left in the pipe.
  std::string Left() const {
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    char buffer[64];
    const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  int fds_[2] = {-1, -1};  // the reading end is kept, the writing end closed at once
  int saved_ = -1;
};

// The program's standard input is not a script's: a read of it would wait on the terminal or
// on a pipe that stays open, where no hook runs. Every way to read it is refused at once with
// a message that says so; a file made the default input is read as before.
TEST_F(ScriptSandbox, TheProgramsStandardInputIsNeverRead) {
  Put("data/input.txt", "first\nsecond\nthird\n");
  PipedStandardInput piped;
  const std::string refused = ": a script does not read the program's standard input";
  const struct {
    std::string expression;
    std::string expected;
  } cases[] = {
      {"select(2, pcall(io.read))", "io.read" + refused},
      {"select(2, pcall(io.read, '*a'))", "io.read" + refused},
      {"select(2, pcall(io.lines))", "io.lines" + refused},
      {"select(2, pcall(function() for l in io.lines() do end end))", "[string \"probe\"]:1: io.lines" + refused},
      {"select(2, pcall(function() return io.stdin:read('*l') end))", "[string \"probe\"]:1: io.stdin:read" + refused},
      {"select(2, pcall(function() return io.stdin:lines() end))", "[string \"probe\"]:1: io.stdin:lines" + refused},
      {"select(2, pcall(function() return io.input():read(1) end))", "[string \"probe\"]:1: io.stdin:read" + refused},
      {"io.type(io.stdin)", "file"},
      {"(function() io.input('data/input.txt') local a = io.read('*l') local b = io.lines()() "
       "local c = io.input():read('*l') io.input(io.stdin) return a .. ',' .. b .. ',' .. c end)()",
       "first,second,third"},
      {"select(2, pcall(io.read, '*l'))", "io.read" + refused},
      {"io.open('data/input.txt'):read('*l')", "first"},
      {"io.open('data/input.txt'):lines()()", "first"},
      {"io.lines('data/input.txt')()", "first"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_EQ(piped.Left(), "typed\n");
}

TEST_F(ScriptSandbox, AWrappedFunctionsArgumentErrorNamesItAtTheScriptsLine) {
  // As without the sandbox: the library's own checks name the function as it was called and the
  // line that called it.
  Put("data/input.txt", "first\n");
  const std::string at = "[string \"probe\"]:1: bad argument #";
  const struct {
    std::string call;
    std::string expected;
  } cases[] = {
      {"io.open('data/input.txt', {})", "2 to 'open' (string expected, got table)"},
      {"io.open({})", "1 to 'open' (string expected, got table)"},
      {"io.lines({})", "1 to 'lines' (string expected, got table)"},
      {"io.input({})", "1 to 'input' (FILE* expected, got table)"},
      {"io.output({})", "1 to 'output' (FILE* expected, got table)"},
      {"os.remove({})", "1 to 'remove' (string expected, got table)"},
      {"os.rename('data/input.txt', {})", "2 to 'rename' (string expected, got table)"},
      {"loadfile({})", "1 to 'loadfile' (string expected, got table)"},
      {"io.open('data/input.txt'):read('*x')", "1 to 'read' (invalid format)"},
      {"io.open('data/input.txt'):write({})", "1 to 'write' (string expected, got table)"},
      {"io.open('data/input.txt'):seek('up')", "1 to 'seek' (invalid option 'up')"},
      {"(function() io.input('data/input.txt') return io.read('*x') end)()", "1 to 'read' (invalid format)"},
      {"io.write({})", "1 to 'write' (string expected, got table)"},
      {"io.stdout:write('', {})", "2 to 'write' (string expected, got table)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Eval("select(2, pcall(function() return " + c.call + " end))"), at + c.expected) << c.call;
  // The wrapped functions still work as the library's own.
  EXPECT_EQ(Eval("(function() local n = 0 for l in io.lines('data/input.txt') do n = n + #l end "
                 "io.input('data/input.txt') return n .. io.read('*l') .. io.type(io.input()) end)()"),
            "5firstfile");
}

// The program's standard output and error may be pipes that nobody reads: a script's write to
// one that is full is left out and answers as a failed write (nil and a message) instead of
// holding the frame; with room again the text goes out, and other files are written as before.
TEST_F(ScriptSandbox, AWriteToAFullStandardStreamIsNotWaitedOn) {
  const std::string left = ": the stream is full (nothing reads it); the text was left out";
  const std::string file = User() + "/written.txt";
  const struct {
    std::string expression;
    std::string expected;
  } full[] = {
      {"select(2, io.stdout:write('x'))", "io.stdout" + left},
      {"select(2, io.stderr:write(('y'):rep(100000), 7))", "io.stderr" + left},
      {"select(2, io.write('z'))", "io.stdout" + left},
      {"select(3, io.write('z'))", "11"},
      {"select(2, io.output():write('z'))", "io.stdout" + left},
      {"select(2, pcall(function() return io.stdout:write({}) end))",
       "[string \"probe\"]:1: bad argument #1 to 'write' (string expected, got table)"},
      {"select(2, pcall(io.write, 'a', false))", "bad argument #2 to '?' (string expected, got boolean)"},
      {"(function() local f = io.open('" + file + "', 'w') local r = f:write('k', 2) f:close() return r end)()",
       "true"},
      {"(function() io.output('" + file + "') local r = io.write('+o') io.close() io.output(io.stdout) return r end)()",
       "true"},
      {"io.open('" + file + "'):read('*a')", "+o"},
  };
  std::vector<std::string> answers;
  FullPipe out, err;
  out.StandIn(1);
  err.StandIn(2);
  for (const auto& c : full) answers.push_back(Eval(c.expression));
  out.Restore();
  err.Restore();
  EXPECT_FALSE(out.Stop()) << "a write waited on the full standard output";
  EXPECT_FALSE(err.Stop()) << "a write waited on the full standard error";
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], full[i].expected) << full[i].expression;
  EXPECT_EQ(out.Drain(), "");
  EXPECT_EQ(err.Drain(), "");
  out.StandIn(1);
  const std::string method = Eval("io.stdout:write('a', 1.5, 'b')");
  const std::string function = Eval("io.write('c', 2^53)");
  out.Restore();
  EXPECT_EQ(method, "true");
  EXPECT_EQ(function, "true");
  EXPECT_EQ(out.Drain(), "a1.5bc9.007199254741e+15");
}

// A write to a standard stream whose reader has gone answers with that reason, EPIPE, not
// the full stream's EAGAIN (the game ignores SIGPIPE, as this test does while it writes).
TEST_F(ScriptSandbox, AWriteToAClosedStandardStreamSaysItIsClosed) {
  const std::string left = ": the stream is closed (its reader has gone); the text was left out";
  const struct {
    const char* expression;
    std::string expected;
  } cases[] = {
      {"select(2, io.stdout:write('x'))", "io.stdout" + left},
      {"select(3, io.stdout:write('x'))", std::to_string(EPIPE)},
      {"select(2, io.write('z', 2))", "io.stdout" + left},
      {"select(3, io.write('z'))", std::to_string(EPIPE)},
      {"select(2, io.stderr:write(('y'):rep(100000)))", "io.stderr" + left},
  };
  struct sigaction ignore {}, saved{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // the reader has gone
  std::vector<std::string> answers;
  const int out = ::dup(1), err = ::dup(2);
  ::dup2(fds[1], 1);
  ::dup2(fds[1], 2);
  for (const auto& c : cases) answers.push_back(Eval(c.expression));
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &saved, nullptr);
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].expected) << cases[i].expression;
}

}  // namespace
