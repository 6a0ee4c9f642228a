-- The sweep of everything a script can call, run as the game's start script. The test puts
-- three lines before this text:
--   local SWEEP_ENGINE = { "name", ... }  -- the functions of the script API's registration tables
--   local SWEEP_SKIP = { ["path"] = true, ... }  -- functions left out (none in the test's own run)
--   local SWEEP_ONLY = { ["path"] = true, ... }  -- when not empty, the only functions swept
--   local SWEEP_DEPTH = 2  -- 1: each value alone; 2: also in pairs; 3: also in triples
-- The depth is the engine calls'; the rest (Lua's library, the script functions of the demo's
-- own scripts) is quick to call and goes to triples.
-- Every function reachable from the globals (tables walked, and the method tables of strings,
-- files and engine objects, the objects that engine calls answer included) is called with a
-- table of extreme values. Each call is timed by the wall clock; one held past its bound is
-- written "sweep: held <path> ..." and the sweep goes on. The sweep waits a frame whenever a
-- slice of its own time has passed, so that the watchdog stops none of it. It ends with
-- "sweep: done <calls> calls of <functions> functions".
-- Everything the sweep needs is held in locals: a swept call may replace the environment of
-- its caller or of the thread (setfenv) or stop the collector, which the sweep undoes after
-- each call.
local print, pcall, type, pairs, next, tostring, select, unpack, rawget = print, pcall, type, pairs, next, tostring,
    select, unpack, rawget
local wait, getmetatable, collectgarbage, setmetatable, setfenv, error = wait, getmetatable, collectgarbage,
    setmetatable, setfenv, error
local sort, concat, clock, time, rep, find = table.sort, table.concat, os.clock, os.time, string.rep, string.find
local create, newproxy, io_open, io_type, remove = coroutine.create, newproxy, io.open, io.type, table.remove
local insert, tonumber, floor, ceil = table.insert, tonumber, math.floor, math.ceil
local io_input, io_output, io_stdin, io_stdout = io.input, io.output, io.stdin, io.stdout
local G = _G

-- Calls that close the game after their frame: swept last, after the sweep's last line, and the
-- first of them ends the run.
local LAST = { ["os.exit"] = true, ["_QuitGame"] = true }

local HELD_SECONDS = 12  -- the watchdog's 10 s and 2 s of slack
local SLICE_SECONDS = 0.25  -- the sweep's own time in one frame

local long = rep("x", 10 * 1024 * 1024)

-- The values, each a maker so that tables, functions and files are fresh for every call.
local function const(v) return function() return v end end
local VALUES = {
  const(-2 ^ 31), const(2 ^ 31 - 1), const(2 ^ 31), const(2 ^ 32), const(2 ^ 53), const(-2 ^ 53), const(2 ^ 63),
  const(-2 ^ 63), const(1e308), const(-1e308), const(0 / 0), const(1 / 0), const(-1 / 0), const(0), const(-1),
  const(1), const(0.5), const(""), const(long), const("x"), const("%s%s%s%s%n%d"), const("\130"),
  const("..\\..\\..\\x"), const("2147483648"), const(nil), const(true), const(false),
  function() return {} end,
  function() return { 1, 2, 3, x = "y" } end,
  function() local t = {} t[1] = t return t end,
  function() return setmetatable({}, { __index = function() error("index") end }) end,
  function() return function() end end,
  function() return create(function() end) end,
  function() return newproxy(false) end,
  -- Numbers where file names are taken: the program's working folder holds a file "4242" and a
  -- FIFO "4246" (and files named as the numbers above), which no call may open.
  const(4242), const(4246),
}
-- The values taken in pairs and triples: a few of each kind.
local PAIRED = { 1, 2, 3, 5, 7, 11, 13, 14, 16, 18, 19, 21, 25, 28 }
local TRIPLED = { 1, 3, 11, 18, 19, 25, 28 }

local calls, held, functions = 0, 0, 0
local slice = clock()

local function settle()
  setfenv(0, G)  -- the thread's globals, which the engine's own functions read
  -- io.write and io.read go back to the standard files (the game's output goes nowhere), so that
  -- a file a call made the default does not grow with every later write.
  io_input(io_stdin)
  io_output(io_stdout)
  collectgarbage("restart")
  collectgarbage("setpause", 200)
  collectgarbage("setstepmul", 200)
  if clock() - slice > SLICE_SECONDS then
    wait(1)
    slice = clock()
  end
end

local function describe(args, n)
  local words = {}
  for i = 1, n do
    local v = args[i]
    if type(v) == "string" then
      words[i] = #v > 40 and ("string of " .. #v .. " bytes") or ("'" .. v .. "'")
    else
      words[i] = tostring(v)
    end
  end
  return concat(words, ", ")
end

local methods_of

-- The int a library function reads a number argument as (as Lua's own conversion gives it).
local function as_int(v)
  v = tonumber(v)
  if not v or v ~= v or v >= 2 ^ 63 or v < -2 ^ 63 then return 0 end
  v = (v >= 0 and floor(v) or ceil(v)) % 2 ^ 32
  return v >= 2 ^ 31 and v - 2 ^ 32 or v
end

-- Calls that are long loops by design, which the watchdog stops as it does any (a stop ends
-- the sweep's own call too): table.insert at a position far below 1 (-2^31, or 2^31 read so)
-- moves every index from there up.
local function long_by_design(f, args, n)
  return f == insert and n == 3 and as_int(args[2]) < -65536
end

-- One call; `self` (a maker, or nil) gives the first argument when given.
local function call(path, f, self, args, n)
  if self == nil and long_by_design(f, args, n) then return end
  local started = time()
  local results
  if self ~= nil then
    results = { pcall(f, self(), unpack(args, 1, n)) }
  else
    results = { pcall(f, unpack(args, 1, n)) }
  end
  calls = calls + 1
  local took = time() - started
  if took > HELD_SECONDS then
    held = held + 1
    print("sweep: held " .. path .. "(" .. describe(args, n) .. ") " .. took .. " s")
  end
  for i = 2, #results do
    if type(results[i]) == "userdata" then methods_of(results[i], path) end
  end
  settle()
end

local engine = {}
for _, name in pairs(SWEEP_ENGINE) do engine[name] = true end

local function sweep(path, f, self, depth)
  functions = functions + 1
  print("sweep: " .. path)
  local args = {}
  call(path, f, self, args, 0)
  for _, a in pairs(VALUES) do
    args[1] = a()
    call(path, f, self, args, 1)
  end
  if depth >= 2 then
    for _, a in pairs(PAIRED) do
      for _, b in pairs(PAIRED) do
        args[1], args[2] = VALUES[a](), VALUES[b]()
        call(path, f, self, args, 2)
      end
    end
  end
  if depth >= 3 then
    for _, a in pairs(TRIPLED) do
      for _, b in pairs(TRIPLED) do
        for _, c in pairs(TRIPLED) do
          args[1], args[2], args[3] = VALUES[a](), VALUES[b](), VALUES[c]()
          call(path, f, self, args, 3)
        end
      end
    end
  end
end

-- Every function under the globals, by its shortest path (tables walked breadth first, keys in
-- order, so that os.exit is not named package.loaded.os.exit).
local found, seen = {}, {}
local function walk(root)
  local level = { { t = root, path = "" } }
  seen[root] = true
  while #level > 0 do
    local next_level = {}
    for _, at in pairs(level) do
      local keys = {}
      for k in pairs(at.t) do keys[#keys + 1] = k end
      sort(keys, function(a, b) return tostring(a) < tostring(b) end)
      for _, k in pairs(keys) do
        local v, name = at.t[k], at.path .. tostring(k)
        if type(v) == "function" and not found[name] then
          found[name] = v
        elseif type(v) == "table" and not seen[v] then
          seen[v] = true
          next_level[#next_level + 1] = { t = v, path = name .. "." }
        end
      end
    end
    level = next_level
  end
end

-- The methods of a value (a file, an engine object): the functions of its metatable and of the
-- metatable's index table, each swept once with a value of that kind as self.
local queue = {}
methods_of = function(value, from)
  local mt = getmetatable(value)
  if type(mt) ~= "table" or seen[mt] then return end
  seen[mt] = true
  local index = rawget(mt, "__index")
  local entry = { from = from, self = function() return value end, names = {}, functions = {} }
  for _, t in pairs({ mt, type(index) == "table" and not seen[index] and index or {} }) do
    seen[t] = true
    for k, v in pairs(t) do
      if type(v) == "function" and not entry.functions[tostring(k)] then
        entry.names[#entry.names + 1] = tostring(k)
        entry.functions[tostring(k)] = v
      end
    end
  end
  sort(entry.names)
  queue[#queue + 1] = entry
end

-- Where the sweep stands, in a file of the game's folder: a call that restarts the game from the
-- start script (as the title's and the system menu's choices do), or that jumps to a label of
-- it (any name is one of its labels), brings the sweep back at that label, which goes on with
-- the function after the one then in progress.
local function progress(i, note)
  local f = io_open("sweep-progress.txt", "w")
  f:write(i, " ", calls, " ", held, " ", functions, "\n")
  f:close()
end
local function resumed()
  local f = io_open("sweep-progress.txt", "r")
  if not f then return 1 end
  local i, c, h, n = f:read("*n", "*n", "*n", "*n")
  f:close()
  calls, held, functions = c, h, n
  return i + 1
end

local function run(from)
  walk(G)
  local names = {}
  for name in pairs(found) do names[#names + 1] = name end
  sort(names)
  if from == 1 then
    for _, name in pairs(SWEEP_ENGINE) do
      if type(rawget(G, name)) ~= "function" then print("sweep: not reachable " .. name) end
    end
  end
  -- A file of the game's folder stands for every file, opened empty again for each call so that
  -- the writes of the long string (and seeks far out) never add up.
  local file
  local function a_file()
    if file and io_type(file) == "file" then file:close() end
    file = io_open("sweep.txt", "w+")
    return file
  end
  local file_methods = { from = "io.open", self = a_file, names = {}, functions = {} }
  queue[1] = file_methods
  methods_of(G.io.stdout, "io.stdout")
  file_methods.names, file_methods.functions = queue[2].names, queue[2].functions
  remove(queue, 2)
  for _, std in pairs({ "stdin", "stdout", "stderr" }) do
    queue[#queue + 1] = { from = "io." .. std, self = function() return G.io[std] end, names = file_methods.names,
                          functions = file_methods.functions }
  end
  local i = 0
  local function each(name, f, self)
    i = i + 1
    if i < from or LAST[name] or SWEEP_SKIP[name] or (next(SWEEP_ONLY) and not SWEEP_ONLY[name]) then return end
    progress(i)
    local of_engine = engine[name] or (self ~= nil and not find(name, "^io%."))
    sweep(name, f, self, of_engine and SWEEP_DEPTH or 3)
    wait(1)
    slice = clock()
  end
  for _, name in pairs(names) do each(name, found[name]) end
  -- The methods of the objects the calls answered are swept after the globals; those of the
  -- objects answered by methods join the queue as they come.
  local q = 1
  while queue[q] do
    local m = queue[q]
    for _, k in pairs(m.names) do each(m.from .. ":" .. k, m.functions[k], m.self) end
    q = q + 1
  end
  print("sweep: done " .. calls .. " calls of " .. functions .. " functions, " .. held .. " held")
  for name in pairs(LAST) do sweep(name, found[name], nil, SWEEP_DEPTH) end
end

local function resume()
  local from = resumed()
  print("sweep: restarted, going on at function " .. from)
  run(from)
end
define_labels("start", setmetatable({
  top = function()
    print("sweep: start")
    progress(0)
    run(1)
  end,
}, { __index = function() return resume end }))
