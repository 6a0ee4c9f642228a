// The save block of the script variables (little-endian): magic "SCR " (0x20524353),
// version 1, the block's total size with its 12 header bytes, then one record per variable
// in ascending name order: the name, a zero byte and the cell's 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/script_vars.h"

constexpr std::uint32_t kScriptVarBlockMagic = 0x20524353;
constexpr std::uint32_t kScriptVarBlockVersion = 1;
constexpr std::size_t kScriptVarBlockHeaderSize = 12;

// Appends the block of `vars` (the script variables by default) at the buffer's end.
void SaveScriptVars(std::vector<std::uint8_t>& buffer);
void SaveScriptVars(const ScriptVarMap& vars, std::vector<std::uint8_t>& buffer);

// Reads a block that starts at `data`, of which `available` bytes are held (the block may
// be followed by other data). The whole block is checked first: its header, its size
// against the bytes held, every name ending inside it, every cell complete and the names
// strictly ascending, as written. A block that fails is rejected with one log line and
// `map` stays as it was; a good block replaces the contents of `map`.
bool LoadScriptVars(ScriptVarMap& map, const std::uint8_t* data, std::size_t available);
