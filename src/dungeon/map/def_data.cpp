#include "dungeon/map/def_data.h"

#include <cstring>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"

namespace {
std::vector<DEFDATA> g_defData;
}  // namespace

bool LoadDefData() {
  if (!g_defData.empty()) return true;
  DWORD size = 0;
  LocalMemoryHolder buffer(LoadWholeFile(GetResourcePath(10, "dunEdit"), &size));
  if (!buffer) return false;
  if (size % sizeof(DEFDATA) != 0) {
    LogPrint("DEFDATA size error.");
    return false;
  }
  g_defData.resize(size / sizeof(DEFDATA));
  if (size) std::memcpy(g_defData.data(), buffer.get(), size);
  return true;
}

std::int32_t FindDefDataId(const char* name) {
  if (!name || !LoadDefData()) return -1;
  for (const DEFDATA& d : g_defData) {
    if (std::strlen(name) == strnlen(d.name, sizeof d.name) && std::memcmp(d.name, name, std::strlen(name)) == 0) {
      return d.id;
    }
  }
  return -1;
}

const DEFDATA* FindDefData(std::int32_t id) {
  if (!LoadDefData()) return nullptr;
  for (const DEFDATA& d : g_defData) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

void ClearDefData() { g_defData.clear(); }
