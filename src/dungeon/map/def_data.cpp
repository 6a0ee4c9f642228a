#include "dungeon/map/def_data.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"

namespace {
std::vector<DEFDATA> g_defData;
// Cells a unit may cover across or along; a floor is far smaller.
constexpr std::int32_t kLargestFootprint = 256;
}  // namespace

bool LoadDefData() {
  if (!g_defData.empty()) return true;
  DWORD size = 0;
  const std::string path = GetResourcePath(10, "dunEdit");
  LocalMemoryHolder buffer(LoadWholeFile(path.c_str(), &size));
  if (!buffer) return false;
  if (size % sizeof(DEFDATA) != 0) {
    // The line names the damaged file after the usual words.
    LogPrint("DEFDATA size error. \"%s\": %lu bytes are not whole records of %zu", path.c_str(),
             static_cast<unsigned long>(size), sizeof(DEFDATA));
    return false;
  }
  g_defData.resize(size / sizeof(DEFDATA));
  if (size) std::memcpy(g_defData.data(), buffer.get(), size);
  // A footprint no floor can hold tells a damaged table: named once per record (the first few).
  int named = 0;
  for (std::size_t i = 0; i < g_defData.size() && named < 8; ++i) {
    const DEFDATA& d = g_defData[i];
    if (d.width >= 1 && d.depth >= 1 && d.width <= kLargestFootprint && d.depth <= kLargestFootprint) continue;
    LogPrint("DEFDATA: \"%s\": record %zu (id %d) is damaged: a footprint of %d x %d", path.c_str(), i, d.id, d.width,
             d.depth);
    ++named;
  }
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
