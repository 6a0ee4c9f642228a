// Placing an evaluated model on the screen: the placement matrix (scale, screen rotation,
// mirrors, screen translation) applied to every listed part's model-space vertices.
#include "graphics/articulated/articulated.h"

namespace articulated {

void CArticulated::UpdateMatrix() {
  STransform& t = transform;
  Matrix m = Multiply(Scaling(t.scaleX, t.scaleY, 1), RotationZ(t.rotation));
  if (t.mirrorX) m = Multiply(m, MirrorX());
  if (t.mirrorY) m = Multiply(m, MirrorY());
  t.matrix = Multiply(m, Translation(t.screenX, t.screenY, t.screenZ));
  t.matrixDirty = false;
  transformPending_ = true;
}

void CArticulated::ApplyTransform() {
  transformPending_ = false;
  for (SPartState* state : drawList_) {
    for (int i = 0; i < 4; ++i) {
      const Vec3 p = TransformCoord(state->modelVertices[i], transform.matrix);
      SDrawVertex& d = state->drawVertices[i];
      d.x = p.x, d.y = p.y, d.z = transform.screenZ;
    }
  }
}

}  // namespace articulated
