// Keyword files from outside (material and field extension files): any bytes give entries,
// settings or one error line, never a read outside the text.
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "field/field_extend.h"
#include "field/material_extend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CXFileExtend materials;
  materials.ParseBytes(data, size);
  std::size_t sum = 0;
  for (const SXFileMaterialExtend& e : materials.entries) sum += e.name.size() + e.animeFrames.size();
  if (!materials.entries.empty()) sum += materials.FindSubset(materials.entries.back().name.c_str(), "a\\b.png") != nullptr;

  SFieldMapInfo info;
  CFieldExtend field(&info);
  field.ParseBytes(data, size);
  sum += info.bgImage.size() + info.sky.size();
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
