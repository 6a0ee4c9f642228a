// The script side of the script variables. A nil name passes the string check (as the
// binding conventions have it) but names no variable: reads give 0 and writes are dropped,
// each with a log line, since it is a fault in the script.
#include "core/log.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_vars.h"

namespace {

using script_binding::NilableText;

bool Named(const char* function, NilableText name) {
  if (!name.IsNil()) return true;
  LogPrint("%s: error. the name is nil.", function);
  return false;
}

int GetVar(NilableText name) { return Named("GetVar", name) ? GetScriptVar(name.text) : 0; }
double GetVarF(NilableText name) { return Named("GetVarF", name) ? GetScriptVarF(name.text) : 0.0; }
void SetVar(NilableText name, int value) {
  if (Named("SetVar", name)) SetScriptVar(name.text, value);
}
void SetVarF(NilableText name, double value) {
  if (Named("SetVarF", name)) SetScriptVarF(name.text, value);
}
bool HasVar(NilableText name) { return Named("HasVar", name) && HasScriptVar(name.text); }
void InitGlobalVar() { ClearGlobalScriptVars(); }
int GetGlobalVar(NilableText name) { return Named("GetGlobalVar", name) ? GetGlobalScriptVar(name.text) : 0; }
void SetGlobalVar(NilableText name, int value) {
  if (Named("SetGlobalVar", name)) SetGlobalScriptVar(name.text, value);
}
bool HasGlobalVar(NilableText name) { return Named("HasGlobalVar", name) && HasGlobalScriptVar(name.text); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"GetVar", &GetVar>(),
    Function<"GetVarF", &GetVarF>(),
    Function<"SetVar", &SetVar>(),
    Function<"SetVarF", &SetVarF>(),
    Function<"HasVar", &HasVar>(),
    Function<"InitGlobalVar", &InitGlobalVar>(),
    Function<"GetGlobalVar", &GetGlobalVar>(),
    Function<"SetGlobalVar", &SetGlobalVar>(),
    Function<"HasGlobalVar", &HasGlobalVar>(),
};

}  // namespace

ScriptApiList ScriptVariableApi() { return kEntries; }
