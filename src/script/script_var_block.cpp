/*
 * Turns a variable map into a flat byte block and back. Saving appends to whatever the buffer
 * holds, so the size is measured from where the block began. Loading fills a local map and swaps
 * it in only after the last record, which is why each early return leaves the caller's map
 * untouched. Numbers are built by shifts, so the host's byte order does not matter.
 */
#include "script/script_var_block.h"

#include <cstring>
#include <string>

#include "core/log.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already be in the buffer.
void PutU32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t GetLittleEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  // Starts at the highest byte: 53 43 52 20 becomes 0x20524353.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool Reject(const char* reason, std::size_t offset) {
  LogPrint("LoadScriptVars: error. %s (offset %zu)", reason, offset);
  return false;
}

}  // namespace

void SaveScriptVars(std::vector<std::uint8_t>& buffer) { SaveScriptVars(ScriptVars(), buffer); }

void SaveScriptVars(const ScriptVarMap& vars, std::vector<std::uint8_t>& buffer) {
  const std::size_t start = buffer.size();
  PutU32(buffer, kScriptVarBlockMagic);
  PutU32(buffer, kScriptVarBlockVersion);
  PutU32(buffer, kScriptVarBlockHeaderSize);
  for (const auto& [name, cell] : vars) {
    buffer.insert(buffer.end(), name.begin(), name.end());
    buffer.push_back(0);
    for (int i = 0; i < 8; ++i) buffer.push_back(static_cast<std::uint8_t>(cell >> (8 * i)));
  }
  // Fills in the size once it is known: 12 for an empty map, 22 with one variable "a" (12 + 1 + 1
  // + 8).
  PutU32At(buffer, start + 8, static_cast<std::uint32_t>(buffer.size() - start));
}

bool LoadScriptVars(ScriptVarMap& map, const std::uint8_t* data, std::size_t available) {
  if (!data || available < kScriptVarBlockHeaderSize)
    return Reject("the block is shorter than its header", 0);
  if (GetLittleEndian(data, 4) != kScriptVarBlockMagic) return Reject("the block has no magic", 0);
  const std::uint64_t total = GetLittleEndian(data + 8, 4);
  // A smaller total would put the end before the first record, a larger one past the held bytes.
  if (total < kScriptVarBlockHeaderSize || total > available)
    return Reject("the block's size does not match the data", 8);

  ScriptVarMap vars;
  const std::uint8_t* end = data + total;
  const std::uint8_t* p = data + kScriptVarBlockHeaderSize;
  const std::string* previous = nullptr;
  while (p < end) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, end - p));
    if (!zero) return Reject("a name runs past the block", p - data);
    if (end - (zero + 1) < 8) return Reject("a cell runs past the block", zero + 1 - data);
    std::string name(reinterpret_cast<const char*>(p), zero - p);
    // Equal names fail too, so no duplicate gets in, and the end hint below is always the right
    // place.
    if (previous && !(*previous < name)) return Reject("the names are not in ascending order", p - data);
    const auto it = vars.emplace_hint(vars.end(), std::move(name), GetLittleEndian(zero + 1, 8));
    // Map nodes do not move, so this pointer stays valid as records are added.
    previous = &it->first;
    p = zero + 1 + 8;
  }
  map.swap(vars);
  return true;
}
