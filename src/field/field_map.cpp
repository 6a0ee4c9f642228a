#include "field/field_map.h"

#include <algorithm>

#include "core/log.h"
#include "field/field_render_state.h"

CFieldMap::CFieldMap() {
  FieldRenderState& state = GetFieldRenderState();
  if (state.maps.empty()) state.Reset();
  state.maps.push_back(this);
}

CFieldMap::~CFieldMap() {
  FieldRenderState& state = GetFieldRenderState();
  state.maps.erase(std::remove(state.maps.begin(), state.maps.end(), this), state.maps.end());
  if (state.maps.empty()) state.ReleaseDeviceObjects();
}

int CFieldMap::Release() {
  const int left = --refCount;
  if (left <= 0) delete this;
  return left;
}

CModel* CFieldMap::LoadFromFile(const char* path, CXFileExtend*, void*, const D3DXMATRIX*, bool) {
  LogPrint("%s: %s", "CFieldMap::LoadFromFile", path ? path : "(NULL)");
  return nullptr;
}

CFieldMap* FindFieldMapByModelFile(const char* file) {
  (void)file;
  return nullptr;
}

void ReleaseFieldMap(CFieldMap* map) {
  if (map) map->Release();
}
