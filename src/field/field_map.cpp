#include "field/field_map.h"

#include <algorithm>

#include "field/field_model.h"
#include "field/field_render_state.h"
#include "graphics/mb_text.h"

CFieldMap::CFieldMap() {
  FieldRenderState& state = GetFieldRenderState();
  if (state.maps.empty()) state.Reset();
  state.maps.push_back(this);
}

CFieldMap::~CFieldMap() {
  if (model) model->Release();
  model = nullptr;
  FieldRenderState& state = GetFieldRenderState();
  state.maps.erase(std::remove(state.maps.begin(), state.maps.end(), this), state.maps.end());
  if (state.maps.empty()) state.ReleaseDeviceObjects();
}

int CFieldMap::Release() {
  const int left = --refCount;
  if (left <= 0) delete this;
  return left;
}

bool CFieldMap::HasModelFile(const char* file) const {
  if (!file || !model || !model->object) return false;
  return MbEqualIgnoringCase(MbFileNamePart(model->object->name.c_str()), MbFileNamePart(file)) ||
         MbEqualIgnoringCase(MbFileNamePart(model->object->path.c_str()), MbFileNamePart(file));
}

CFieldMap* FindFieldMapByModelFile(const char* file) {
  for (CFieldMap* map : GetFieldRenderState().maps)
    if (map->HasModelFile(file)) return map;
  return nullptr;
}

void ReleaseFieldMap(CFieldMap* map) {
  if (map) map->Release();
}
