// The one normal a lit 3D sprite is drawn with: half-way between the eye and the scene's
// lights, the brighter and nearer lights weighing more. Evaluated once per sprite.
#pragma once

#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

// `lights` are the enabled lights of the device. Without a light that reaches `point` the
// normal points from the point to the eye.
D3DXVECTOR3 SpriteLightNormal(const std::vector<D3DLIGHT9>& lights, const D3DXVECTOR3& point,
                              const D3DXVECTOR3& eye);

// The enabled lights of the device's first eight slots.
std::vector<D3DLIGHT9> EnabledDeviceLights(IDirect3DDevice9* device);
