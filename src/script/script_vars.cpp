/*
 * Keeps the two stores as separate maps and runs both through the same helpers, so null and
 * unknown names behave alike. Lookups use find or count, so reading never creates a variable. A
 * cell records no type: the caller must read it back the way it was written.
 */
#include "script/script_vars.h"

#include <bit>

namespace {

int ReadInt(const ScriptVarMap& map, const char* name) {
  if (!name) return 0;
  const auto it = map.find(name);
  return it == map.end() ? 0 : ScriptVarCellToInt(it->second);
}

void Write(ScriptVarMap& map, const char* name, ScriptVarCell cell) {
  // Creates the variable or overwrites its cell, whatever kind of value it held. The null test
  // must come first, since a std::string cannot be built from a null pointer.
  if (name) map[name] = cell;
}

bool Has(const ScriptVarMap& map, const char* name) { return name && map.count(name) != 0; }

}  // namespace

// Built on first use; callers get the live map, not a copy.
ScriptVarMap& ScriptVars() {
  static ScriptVarMap vars;
  return vars;
}

ScriptVarMap& GlobalScriptVars() {
  static ScriptVarMap vars;
  return vars;
}

// The unsigned step prevents sign extension: -1 becomes 0x00000000FFFFFFFF.
ScriptVarCell ScriptVarCellFromInt(int value) { return static_cast<std::uint32_t>(value); }
ScriptVarCell ScriptVarCellFromDouble(double value) { return std::bit_cast<ScriptVarCell>(value); }
// Drops the high half, so a cell holding the double 1.0 (0x3FF0000000000000) reads as 0.
int ScriptVarCellToInt(ScriptVarCell cell) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell)); }
double ScriptVarCellToDouble(ScriptVarCell cell) { return std::bit_cast<double>(cell); }

int GetScriptVar(const char* name) { return ReadInt(ScriptVars(), name); }

double GetScriptVarF(const char* name) {
  if (!name) return 0.0;
  const auto it = ScriptVars().find(name);
  return it == ScriptVars().end() ? 0.0 : ScriptVarCellToDouble(it->second);
}

void SetScriptVar(const char* name, int value) { Write(ScriptVars(), name, ScriptVarCellFromInt(value)); }
void SetScriptVarF(const char* name, double value) { Write(ScriptVars(), name, ScriptVarCellFromDouble(value)); }
void SetScriptVarRaw(const char* name, ScriptVarCell cell) { Write(ScriptVars(), name, cell); }
bool HasScriptVar(const char* name) { return Has(ScriptVars(), name); }
void ClearScriptVars() { ScriptVars().clear(); }

int GetGlobalScriptVar(const char* name) { return ReadInt(GlobalScriptVars(), name); }
void SetGlobalScriptVar(const char* name, int value) {
  Write(GlobalScriptVars(), name, ScriptVarCellFromInt(value));
}
bool HasGlobalScriptVar(const char* name) { return Has(GlobalScriptVars(), name); }
void ClearGlobalScriptVars() { GlobalScriptVars().clear(); }
