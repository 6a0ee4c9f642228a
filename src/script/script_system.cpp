/*
 * Holds the one ScriptStack behind a file-level pointer, and the operations here check that
 * pointer before using it. InitScript builds the stack and its Lua state, loads "_global",
 * registers the native functions and then calls the hooks. The binder is read only during that
 * set-up, so it has to be installed beforehand. ReleaseScript drops the stack but keeps the binder
 * and the "init" flag for a later InitScript.
 */
#include "script/script_system.h"

#include "core/log.h"
#include "script/script_error.h"
#include "script/find_files.h"
#include "script/script_files.h"
#include "script/script_vars.h"

namespace {

ScriptStack* g_scriptStack = nullptr;
// "init" runs once per run of the program, however often the system is set up again.
bool g_initCalled = false;
ScriptStateBinder g_stateBinder = nullptr;
std::string g_globalError;

}  // namespace

ScriptStack* GetScriptStack() { return g_scriptStack; }

bool ScriptInitCalled() { return g_initCalled; }

const std::string& GlobalScriptError() { return g_globalError; }

void SetScriptStateBinder(ScriptStateBinder binder) { g_stateBinder = binder; }

bool InitScript() {
  if (g_scriptStack) return true;
  g_scriptStack = new ScriptStack;
  ScriptStack& stack = *g_scriptStack;
  stack.Reset();
  stack.lua.Create();
  stack.callback = OnScriptStackEvent;
  stack.user = 0;
  stack.notify = true;
  // A missing "_global" raises no script error; one that cannot be loaded does.
  ScriptErrorCount = 0;
  // A message from an earlier set-up must not survive a load that succeeds.
  g_globalError.clear();
  if (!stack.Load(ScriptResourcePath("_global").c_str()) && ScriptErrorCount != 0)
    g_globalError = LastScriptError();
  if (lua_State* L = stack.lua.State()) {
    RegisterFindFunctions(L);
    if (g_stateBinder) g_stateBinder(L);
  }
  stack.lua.CallHook("reload", nullptr);
  if (!g_initCalled) {
    stack.lua.CallHook("init", nullptr);
    // Set after the hook returns, so ScriptInitCalled is still false while "init" runs.
    g_initCalled = true;
  }
  return true;
}

void ReleaseScript() {
  if (g_scriptStack) {
    g_scriptStack->Reset();
    delete g_scriptStack;
    g_scriptStack = nullptr;
  }
  // Runs even when no stack exists; the global variables are left alone.
  ClearScriptVars();
}

bool LoadScript(const char* path) { return g_scriptStack && path && g_scriptStack->Load(path); }

bool JumpScript(const char* label) {
  if (!g_scriptStack || g_scriptStack->frames.empty()) {
    LogPrint("error: JumpScript: script is not found. [%s]", label ? label : "");
    return false;
  }
  return g_scriptStack->Jump(label ? label : "");
}

bool RunScript() {
  // Tested before the stack, so a pending error gives false even with no stack; without either,
  // the result is true.
  if (ScriptErrorCount != 0) return false;
  return g_scriptStack ? g_scriptStack->Run() : true;
}

void DumpScriptStack() {
  if (g_scriptStack) g_scriptStack->Dump();
}

const char* GetScriptName(int index) {
  if (!g_scriptStack || index < 0) return nullptr;
  const auto& frames = g_scriptStack->frames;
  if (static_cast<std::size_t>(index) >= frames.size()) return nullptr;
  // The running script is the last frame: with three frames, index 0 reads frames[2] and index 2
  // reads frames[0]. The pointer belongs to the frame's string and dies with it.
  return frames[frames.size() - 1 - index].file_name.c_str();
}

const char* GetCurrentScriptName() { return GetScriptName(0); }

const char* GetCurrentScriptLabel() {
  if (!g_scriptStack || g_scriptStack->frames.empty()) return nullptr;
  return g_scriptStack->frames.back().label.c_str();
}

bool IsScriptStackEmpty() { return !g_scriptStack || g_scriptStack->frames.empty(); }
