/*
 * Answers which key and which pad button belong to an input function, from two tables cached in
 * g_keyTable and g_padTable. Each is read from the registry on demand and kept once its loaded
 * flag is set. The pad table also needs the registered query, since the open pad's GUID names its
 * registry value. After a change of pad, ResetInputAssignments must drop the caches, or the old
 * pad's buttons stay in use.
 */
#include "core/input_assignment.h"

#include <cstdio>

#include "core/registry.h"

const std::array<std::int32_t, kInputFunctionCount> kDefaultKeyAssignment = {};
// Functions 4 to 8 get pad buttons 0 to 4; the others have none.
const std::array<std::int32_t, kInputFunctionCount> kDefaultPadAssignment = {
    -1, -1, -1, -1, 0, 1, 2, 3, 4, -1, -1, -1};

namespace {

struct Table {
  std::array<std::int32_t, kInputFunctionCount> entries{};
  bool loaded = false;
};

Table g_keyTable;
Table g_padTable;
OpenPadQuery g_padQuery;

constexpr DWORD kTableBytes = sizeof(std::int32_t) * kInputFunctionCount;

bool ValidIndex(int function) { return function >= 0 && function < kInputFunctionCount; }

}  // namespace

void SetOpenPadQuery(OpenPadQuery query) { g_padQuery = std::move(query); }

void ResetInputAssignments() {
  g_keyTable = Table();
  g_padTable = Table();
}

std::int32_t GetKeyAssignment(int function) {
  if (!ValidIndex(function)) return 0;
  if (!g_keyTable.loaded) {
    // A failed read leaves the table unread, so a value stored later is still found.
    if (!ReadRegistryValue("custom", "KeyCustom", g_keyTable.entries.data(), kTableBytes))
      return kDefaultKeyAssignment[function];
    g_keyTable.loaded = true;
  }
  return g_keyTable.entries[function];
}

std::int32_t GetPadButtonAssignment(int function) {
  if (!ValidIndex(function)) return -1;
  if (!g_padTable.loaded && g_padQuery) {
    OpenPadInfo pad = g_padQuery();
    if (pad.open) {
      char name[1024];
      if (pad.infoRead && GuidToText(&pad.instance, name)) {
        if (!ReadRegistryValue("custom", name, g_padTable.entries.data(), kTableBytes))
          return kDefaultPadAssignment[function];
      } else {
        // Without the pad's identity its table cannot be found: use the defaults rather
        // than the unread table, which would put every function on button 0.
        g_padTable.entries = kDefaultPadAssignment;
      }
      g_padTable.loaded = true;
    }
  }
  return g_padTable.entries[function];
}

char* GuidToText(const GUID* guid, char* buffer) {
  if (!guid) {
    if (buffer) buffer[0] = '\0';
    return nullptr;
  }
  // Data4 is printed byte by byte, and the text is 38 characters plus the terminating zero. It
  // also names the pad's registry value, so another format would no longer find stored tables.
  std::snprintf(buffer, 1024, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid->Data1), guid->Data2, guid->Data3, guid->Data4[0],
                guid->Data4[1], guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5],
                guid->Data4[6], guid->Data4[7]);
  return buffer;
}
