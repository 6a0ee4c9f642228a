/*
 * Clears and tears down the single render state the field maps share. Reset only nulls the
 * pointers, so objects still held must go through ReleaseDeviceObjects first or they leak.
 */
#include "field/field_render_state.h"

#include "field/shader_params.h"
#include "field/shadow_map.h"
#include "graphics/d3d_texture.h"

// Leaves maps and baseSize as they are: the list of live maps survives a reset.
void FieldRenderState::Reset() {
  bgTexture = reflectTarget = underTarget = skyTexture = sceneTarget = glareTarget = glareSumTarget = nullptr;
  shadowMap = nullptr;
  normalMapEffect = nullptr;
  features = 0;
  mapFiles.clear();
  passId = field_pass::kMain;
  hook = nullptr;
  hookContext = nullptr;
  for (auto& skip : skipGroup) skip = 0;
  waterUpperPoint = waterLowerPoint = waterNormal = D3DXVECTOR3(0, 0, 0);
  waterPlane = D3DXPLANE();
  seeThroughTarget = D3DXVECTOR3(kFieldFloatMax, kFieldFloatMax, kFieldFloatMax);
}

void FieldRenderState::ReleaseDeviceObjects() {
  for (D3DTexture** t :
       {&bgTexture, &reflectTarget, &underTarget, &skyTexture, &sceneTarget, &glareTarget, &glareSumTarget})
    ReleaseHeldTexture(*t);
  delete shadowMap;
  shadowMap = nullptr;
  ReleaseNormalMapEffect(normalMapEffect);
  normalMapEffect = nullptr;
}

FieldRenderState& GetFieldRenderState() {
  // Built on the first call; later calls return the same object.
  static FieldRenderState state;
  return state;
}
