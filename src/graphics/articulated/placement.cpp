// Placing an evaluated model on the screen: the placement matrix (scale, screen rotation,
// mirrors, screen translation) applied to every listed part's model-space vertices.
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"

namespace articulated {

// With row vectors the leftmost factor acts first: scale, rotation, mirrors, then the move.
// Mirroring after the rotation flips along the screen's axes, not the model's turned ones. The
// pending flag records that the vertices no longer match the matrix; ApplyTransform clears it.
void STransform::UpdateMatrix(CArticulated& model) {
  STransform& t = *this;
  D3DXMATRIX scaling, rotation, translation;
  D3DXMatrixScaling(&scaling, t.scaleX, t.scaleY, 1);
  D3DXMatrixRotationZ(&rotation, t.rotation);
  D3DXMATRIX m = scaling * rotation;
  if (t.mirrorX) m *= MirrorX();
  if (t.mirrorY) m *= MirrorY();
  D3DXMatrixTranslation(&translation, t.screenX, t.screenY, t.screenZ);
  t.matrix = m * translation;
  t.matrixDirty = false;
  model.transformPending_ = true;
}

void STransform::UpdateScreenPlacement(const CDrawContext& context) {
  const D3DXVECTOR3 at(worldX, worldY, worldZ);
  auto project = [&](const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    D3DXVec3Project(&out, &p, &context.viewport, nullptr, nullptr, &context.product);
    return out;
  };
  auto unproject = [&](const D3DXVECTOR3& p) {
    D3DXVECTOR3 out;
    D3DXVec3Unproject(&out, &p, &context.viewport, nullptr, nullptr, &context.product);
    return out;
  };
  const D3DXVECTOR3 s = project(at);
  // Steps of 16 pixels are taken back into the world to measure their length there. If 16 pixels
  // span 2 world units and the reference size is 1, the scale is 0.5. A zero length gives scale 0
  // instead of a division by zero.
  const D3DXVECTOR3 a = unproject(s + D3DXVECTOR3(16, 0, 0)) - at;
  const D3DXVECTOR3 b = unproject(s + D3DXVECTOR3(0, 16, 0)) - at;
  const D3DXVECTOR3 c = unproject(s + D3DXVECTOR3(0, 0, -0.1f)) - at;
  const float dA = D3DXVec3Length(&a), dB = D3DXVec3Length(&b), dC = D3DXVec3Length(&c);
  const float newScaleX = dA != 0 ? referenceSizeX / dA : 0;
  const float newScaleY = dB != 0 ? referenceSizeY / dB : 0;
  if (newScaleX != scaleX || newScaleY != scaleY) {
    scaleX = newScaleX, scaleY = newScaleY;
    matrixDirty = true;
  }
  // Dividing by dC makes the shift exactly depthOffset long, so c matters only for its direction.
  // Only the depth of the shifted point is used; x and y stay put.
  const float z = depthOffset != 0 && dC != 0 ? project(at + c * (depthOffset / dC)).z : s.z;
  if (s.x != screenX || s.y != screenY || z != screenZ) {
    screenX = s.x, screenY = s.y, screenZ = z;
    matrixDirty = true;
  }
}

void CArticulated::ApplyTransform() {
  transformPending_ = false;
  for (SPartState* state : drawList_) {
    for (int i = 0; i < 4; ++i) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &state->modelVertices[i], &transform.matrix);
      SDrawVertex& d = state->drawVertices[i];
      // All vertices share the model's one screen depth, and the transformed z is dropped.
      d.x = p.x, d.y = p.y, d.z = transform.screenZ;
    }
  }
}

}  // namespace articulated
