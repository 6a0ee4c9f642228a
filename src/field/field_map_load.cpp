// Loading a field map's model, and the shared water state the first map of a file adds.
#include <memory>

#include "core/log.h"
#include "field/field_map.h"
#include "field/field_map_setup.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/material_extend.h"
#include "graphics/mb_text.h"

namespace {

// Turns the sums gathered during a load into one surface: x and z are divided by the count, y is
// taken as it stands.
void MergeWater(const SModelLoadContext& context, FieldRenderState& state) {
  if (context.waterCount <= 0) return;
  const float n = static_cast<float>(context.waterCount);
  const D3DXVECTOR3 upper(context.waterUpperSum.x / n, context.waterUpperSum.y, context.waterUpperSum.z / n);
  const D3DXVECTOR3 lower(context.waterLowerSum.x / n, context.waterLowerSum.y, context.waterLowerSum.z / n);
  D3DXVECTOR3 normal;
  D3DXVec3Normalize(&normal, &context.waterNormalSum);
  // A normal of nonzero length marks water from an earlier file. Each merge halves what was there,
  // so later files weigh more: heights 0, 4 and 8 give 2, then 5.
  if (D3DXVec3Length(&state.waterNormal) > 0) {
    state.waterUpperPoint = (state.waterUpperPoint + upper) * 0.5f;
    state.waterLowerPoint = (state.waterLowerPoint + lower) * 0.5f;
    state.waterNormal = (state.waterNormal + normal) * 0.5f;
  } else {
    state.waterUpperPoint = upper;
    state.waterLowerPoint = lower;
    state.waterNormal = normal;
  }
  D3DXPlaneFromPointNormal(&state.waterPlane, &state.waterLowerPoint, &state.waterNormal);
}

}  // namespace

CModel* CFieldMap::LoadFromFile(const char* path, CXFileExtend* extend, void* value, const D3DXMATRIX* matrix,
                                bool privateCopy) {
  // The load may change the reader's entries (animation frames); the caller's stays as it was.
  std::unique_ptr<CXFileExtend> saved = extend ? std::make_unique<CXFileExtend>(*extend) : nullptr;
  SModelLoadContext context;
  context.extend = extend;
  context.value = value;
  context.setup = SetupFieldSubset;
  CountModelFiles(false);  // this map's own model is no other map's
  // Must be asked before the load, because the new model's own files are counted further down and
  // would make the answer false.
  const bool firstOfFile = path && GetFieldRenderState().mapFiles.count(ModelFileKey(path)) == 0;
  if (model) model->Release();
  model = new CModel;
  if (FAILED(model->Load(path, &context, matrix, privateCopy))) {
    // After a failure no file is counted and no water is merged.
    model->Release();
    model = nullptr;
  }
  if (model && model->object) {
    // The names are kept so that the later removal uses the same keys as this count.
    nameFile_ = MbFileNamePart(model->object->name.c_str());
    pathFile_ = MbFileNamePart(model->object->path.c_str());
    CountModelFiles(true);
  }
  if (model && firstOfFile) {
    FieldRenderState& state = GetFieldRenderState();
    state.features |= context.features | field_feature::kEveryMap;
    MergeWater(context, state);
  }
  // Runs after a failed load too, so the caller gets its entries back either way.
  if (extend && saved) *extend = *saved;
  return model;
}
