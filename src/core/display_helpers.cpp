/*
 * Derives shader support from the device's capabilities and turns two filter settings into sampler
 * states, keeping nothing between calls.
 */
#include "core/display_helpers.h"

#include <algorithm>

#include "core/settings.h"
#include "graphics/d3d_application.h"

namespace {

struct Filter {
  D3DTEXTUREFILTERTYPE type;
  DWORD anisotropy;
};

// A setting edited by hand beyond any device's anisotropy still gives a defined value.
Filter FilterOf(int setting) {
  if (setting <= 0) return {D3DTEXF_POINT, 1};
  if (setting == 1) return {D3DTEXF_LINEAR, 1};
  // Setting 3 gives 1 << 2 = 4. The shift stops at 31, since shifting a 32-bit value by 32 or more
  // is undefined.
  return {D3DTEXF_ANISOTROPIC, 1u << std::min(setting - 1, 31)};
}

}  // namespace

bool IsVertexShader2Available() {
  // Vertex shader 2.0 is encoded as 0xFFFE0200, just above this bound.
  return g_Settings.ShaderEnable && g_d3dApp && g_d3dApp->caps.VertexShaderVersion > 0xFFFE01FFu;
}

bool IsPixelShader2Available() {
  return g_Settings.ShaderEnable && g_d3dApp && g_d3dApp->caps.PixelShaderVersion >= 0xFFFF0200u;
}

void SetSamplerFilters(int lastSampler, int minification, int magnification) {
  if (!g_d3dApp || !g_d3dApp->device) return;
  Filter min = FilterOf(minification), mag = FilterOf(magnification);
  // A sampler has one anisotropy level for both filters, so the larger wins.
  DWORD anisotropy = std::max(min.anisotropy, mag.anisotropy);
  for (int i = 0; i <= lastSampler; ++i) {
    DWORD s = static_cast<DWORD>(i);
    g_d3dApp->device->SetSamplerState(s, D3DSAMP_MINFILTER, min.type);
    g_d3dApp->device->SetSamplerState(s, D3DSAMP_MAGFILTER, mag.type);
    g_d3dApp->device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, anisotropy);
  }
}
