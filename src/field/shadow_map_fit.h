// The light-space perspective fit of the shadow map: the part of the view frustum inside the
// receivers' box (with its extrusion towards the light, where casters may stand) is wrapped
// by a perspective along the light view's up axis, so that texels near the eye are small and
// far ones large.
#pragma once

#include <vector>

#include "platform/gpu/d3dx_math.h"

// The corners of the view frustum of `viewProjection` clipped by the box, and for each the
// point where a ray from it towards the light (against `lightDir`) leaves the box.
std::vector<D3DXVECTOR3> ShadowBodyPoints(const D3DXMATRIX& viewProjection, const D3DXVECTOR3& boxMin,
                                          const D3DXVECTOR3& boxMax, const D3DXVECTOR3& lightDir);

struct ShadowFit {
  D3DXMATRIX lightView;
  D3DXMATRIX lightProjection;
};
// Light view and projection from the eye, the unit view and light directions and the body
// points. False when there is nothing to fit: no points, or the light along the view.
bool FitLightSpacePerspective(const D3DXVECTOR3& eye, const D3DXVECTOR3& viewDir, const D3DXVECTOR3& lightDir,
                              const std::vector<D3DXVECTOR3>& points, ShadowFit* out);
