/*
 * Reduces the lights that reach a point to a single normal. Each usable light becomes a weight
 * (brightness times distance attenuation) and a unit direction, and the list is then sorted and
 * folded from the strongest light down, so weaker lights bend the result less. No state is kept
 * between calls. EnabledDeviceLights reads a light list from the device in the form
 * SpriteLightNormal takes.
 */
#include "graphics/sprite/sprite_light.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/d3d9_device.h"

namespace {

struct Weighted {
  float weight;
  D3DXVECTOR3 halfway;
};

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

}  // namespace

D3DXVECTOR3 SpriteLightNormal(const std::vector<D3DLIGHT9>& lights, const D3DXVECTOR3& point,
                              const D3DXVECTOR3& eye) {
  const D3DXVECTOR3 e = Normalized(eye - point);
  std::vector<Weighted> kept;
  for (const D3DLIGHT9& light : lights) {
    float attenuation = 1.0f;
    D3DXVECTOR3 direction = light.Direction;
    if (light.Type != D3DLIGHT_DIRECTIONAL) {
      const D3DXVECTOR3 toPoint = point - D3DXVECTOR3(light.Position);
      const float d = D3DXVec3Length(&toPoint);
      if (d > light.Range) continue;
      attenuation = 1.0f / (light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d);
      if (!(attenuation > 0)) continue;
      direction = toPoint;
    }
    const D3DCOLORVALUE& c = light.Diffuse;
    // Half the sum of the weakest and strongest channel: a diffuse of (1, 0.5, 0) gives 0.5. Black
    // lights drop out below.
    const float brightness = (std::min({c.r, c.g, c.b}) + std::max({c.r, c.g, c.b})) / 2;
    if (!(brightness > 0)) continue;
    D3DXVECTOR3 halfway = Normalized((Normalized(direction) + e) / 2);
    // A light shining straight from the eye has no half-way direction: the sprite then
    // faces the eye, which that light lights fully.
    if (halfway == D3DXVECTOR3(0, 0, 0)) halfway = -e;
    kept.push_back({brightness * attenuation, halfway});
  }
  if (kept.empty()) return e;
  std::stable_sort(kept.begin(), kept.end(), [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
  D3DXVECTOR3 h = kept[0].halfway;
  float total = kept[0].weight;
  // The fold relies on the descending order: total is a blend of weights already taken, so it
  // stays at or above w and t never exceeds 0.5. Weights 4, 2 and 1 give t = 0.25 and total 3.5,
  // then t = 1/7.
  for (std::size_t i = 1; i < kept.size(); ++i) {
    const float w = kept[i].weight;
    if (!(total > 0 && w / total * 0.5f > 0)) break;
    const float t = w / total * 0.5f;
    h = Normalized(h + (kept[i].halfway - h) * t);
    total = (w - total) * t + total;
  }
  return -h;
}

std::vector<D3DLIGHT9> EnabledDeviceLights(IDirect3DDevice9* device) {
  std::vector<D3DLIGHT9> lights;
  for (DWORD i = 0; i < 8; ++i) {
    // A slot whose state or light cannot be read is skipped like a disabled one.
    BOOL enabled = FALSE;
    D3DLIGHT9 light;
    if (SUCCEEDED(device->GetLightEnable(i, &enabled)) && enabled && SUCCEEDED(device->GetLight(i, &light)))
      lights.push_back(light);
  }
  return lights;
}
