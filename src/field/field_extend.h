// Field extension files ("<map>_env.txt"): the keyword reader that fills a field settings
// record with background, sky, camera limits and start, perspective, light, ambient colour,
// fog, shadow, shadow map and glare. `LoadFieldExtend` (field_map_info.h) runs it.
#pragma once

#include "field/field_map_info.h"
#include "field/text_loader.h"

class CFieldExtend : public CTextLoader {
 public:
  // The record to fill (not owned).
  explicit CFieldExtend(SFieldMapInfo* target);
  ~CFieldExtend() override;

  bool Parse(const char* firstToken) override;

 private:
  bool ReadKeyword(const char* keyword);

  SFieldMapInfo* info_;
};

// A direction from a turn about the vertical axis and an elevation, both in degrees:
// normalize(cos a1 cos a2, sin a2, sin a1 cos a2).
D3DVECTOR FieldLightDirection(float a1Degrees, float a2Degrees);
