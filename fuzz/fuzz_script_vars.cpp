// Script-variable blocks from saves: a block is accepted or rejected without reading past
// the bytes held, a rejected block leaves the variables as they were, and an accepted one
// saves back to exactly the bytes it declared.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "script/script_var_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_LogEnabled = 0;
  // A copy of exactly the bytes, so any read past them is caught.
  const std::vector<std::uint8_t> block(data, data + size);
  const ScriptVarMap before{{"kept", 1}};
  ScriptVarMap vars = before;
  if (!LoadScriptVars(vars, block.data(), block.size())) {
    if (vars != before) __builtin_trap();
    return 0;
  }
  std::uint32_t declared = 0;
  std::memcpy(&declared, block.data() + 8, 4);
  std::vector<std::uint8_t> saved;
  SaveScriptVars(vars, saved);
  // The version field is not checked when reading; everything else comes back.
  if (saved.size() != declared || std::memcmp(saved.data(), block.data(), 4) != 0 ||
      std::memcmp(saved.data() + 8, block.data() + 8, declared - 8) != 0)
    __builtin_trap();
  return 0;
}
