// The two named stores outside the Lua state: the script variables, which belong to the
// current game and are saved with it, and the global variables, which live for the run of
// the program. A cell is 8 untagged bytes: an integer in its low 4 bytes (high bytes 0) or
// a double; reading a cell the other way gives whatever those bytes mean.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The cell's 8 bytes as a little-endian number: bits 0-31 are the integer's low 4 bytes.
using ScriptVarCell = std::uint64_t;
// Names are byte strings (cp932) compared byte by byte, case-sensitive.
using ScriptVarMap = std::map<std::string, ScriptVarCell>;

ScriptVarMap& ScriptVars();
ScriptVarMap& GlobalScriptVars();

// A null name is no variable: reads give 0, writes are dropped.
int GetScriptVar(const char* name);
double GetScriptVarF(const char* name);
void SetScriptVar(const char* name, int value);
void SetScriptVarF(const char* name, double value);
// Stores the 8 bytes as given (values carried over from a saved block).
void SetScriptVarRaw(const char* name, ScriptVarCell cell);
bool HasScriptVar(const char* name);
// Empties the script variables (a new game, the script system torn down).
void ClearScriptVars();

int GetGlobalScriptVar(const char* name);
void SetGlobalScriptVar(const char* name, int value);
bool HasGlobalScriptVar(const char* name);
void ClearGlobalScriptVars();

// Cell encodings, shared with the save block and the tests.
ScriptVarCell ScriptVarCellFromInt(int value);
ScriptVarCell ScriptVarCellFromDouble(double value);
int ScriptVarCellToInt(ScriptVarCell cell);
double ScriptVarCellToDouble(ScriptVarCell cell);
