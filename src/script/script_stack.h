// The script stack: the chain of running scripts, entered at labels and advanced once per
// frame through their label functions, with the events that keep one "Script" process on
// the process stack per frame. Also owns the Lua state and the set of loaded files.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "script/lua_script.h"
#include "script/script_frame.h"

// Event numbers sent to the stack's callback as (stack, event, result, user value).
struct ScriptEvent {
  enum : int {
    Exec = 0,    // an outermost Exec has finished; result: its outcome
    Call = 1,    // an outermost Call has finished
    Jump = 2,    // an outermost jump has finished
    Resume = 3,  // a frame returned; non-zero answer: re-enter the caller now
    Pushed = 4,  // a frame was pushed and its jump function called; result: that call's outcome
    Popped = 5,  // a frame was removed
  };
};

class ScriptStack;
using ScriptEventCallback = int (*)(ScriptStack* stack, int event, int result, int user);
// Told the text of each script file a stack loads, before it runs (the scenario asks for the
// pictures the script names from it); null by default.
using ScriptSourceObserver = void (*)(const std::string& source);
void SetScriptSourceObserver(ScriptSourceObserver observer);

class ScriptStack {
 public:
  // Pushes `name` (a script path or bare name) as a sub-script entered at `label`.
  bool Call(std::string name, std::string label);
  // Replaces the top frame by `name` entered at `label`.
  bool Exec(std::string name, std::string label);
  // Re-enters the running script at another label (pops and pushes its frame).
  bool Jump(std::string label);
  // Whether a script (null: the running one) has a label.
  bool HasLabel(const char* script, const char* label);
  // Runs a script file once per state; later loads of the same path do nothing.
  bool Load(const char* path);
  // Advances the running script; see RunScript.
  bool Run();
  // Closes the state, drops every frame (no events) and forgets the loaded files.
  void Reset();
  // One log line "<path>[<label>]:" per frame, top first.
  void Dump() const;

  std::vector<ScriptFrame> frames;  // bottom first
  std::set<std::string> loaded;
  LuaScript lua;
  ScriptEventCallback callback = nullptr;
  int user = 0;
  bool notify = true;

 private:
  int Send(int event, int result);
  // Runs a nested operation; only the outermost of nested operations sends its event.
  template <typename Operation>
  bool Outermost(int event, Operation operation);
  void PopFrame();
  enum class Step { Continue, Stop, Failed };
  // Acts on a loop function's result code; Failed has raised ScriptErrorCount.
  Step Apply(const ScriptValues& results);
  Step ReportCodeError(const ScriptValue& code);
};
