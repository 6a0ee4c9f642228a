// The process-wide script system: one ScriptStack, created by the first InitScript and
// freed by ReleaseScript, and the operations the rest of the engine calls on it.
#pragma once

#include <string>

#include "script/script_stack.h"

// The script stack, null until InitScript.
ScriptStack* GetScriptStack();

// Sets the script system up once: the state, "_global", the listing functions, then the
// global functions "reload" (every set-up) and "init" (once per run of the program).
bool InitScript();
// The "<kind> : <message>" of the error that kept "_global" from loading at the latest
// InitScript (its file and line), empty when it loaded or is missing. Only logged there; a
// start that then cannot run its script names it as the cause.
const std::string& GlobalScriptError();
// Frees the script stack and empties the script-variable store; the next InitScript
// builds everything again ("init" excepted).
void ReleaseScript();
// True once InitScript has called "init" in this run.
bool ScriptInitCalled();

// The bindings the game's subsystems make in every state InitScript sets up (after the
// listing functions, before "reload"); the composition root installs them.
using ScriptStateBinder = void (*)(lua_State* state);
void SetScriptStateBinder(ScriptStateBinder binder);

bool LoadScript(const char* path);
bool JumpScript(const char* label);
// Advances the running script once; false after a script error until a protected call
// has reset ScriptErrorCount.
bool RunScript();
void DumpScriptStack();

// The file name of the index-th frame from the top (0: the running script); null when
// there is no such frame.
const char* GetScriptName(int index);
const char* GetCurrentScriptName();
const char* GetCurrentScriptLabel();

// True while no script runs (no script stack or no frame).
bool IsScriptStackEmpty();

// The callback InitScript installs: keeps one "Script" process per frame.
int OnScriptStackEvent(ScriptStack* stack, int event, int result, int user);
