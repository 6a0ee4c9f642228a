// The field renderer's per-subset material: the settings of the subset's material extension
// entry, the draw group the subset returns to after a see-through fade, and the copy of the
// vertex colours a bump subset keeps. The subset record owns it.
#pragma once

#include <cstdint>
#include <vector>

#include "field/material_extend.h"

struct SFieldMaterialExtend : _SMaterialExtend, SCommonMaterialExtend {
  SFieldMaterialExtend() = default;
  explicit SFieldMaterialExtend(const SCommonMaterialExtend& settings) : SCommonMaterialExtend(settings) {}

  int baseGroup = 1;
  std::vector<std::uint32_t> bumpColors;
  std::uint32_t reserved = 0;
};
