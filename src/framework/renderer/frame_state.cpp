/*
 * Puts the device into the working state of a 3D frame and undoes it at the end of the scope. The
 * constructor collects old values in one list, saved_, tagged by kind, while light 0 and the blend
 * are kept apart. The destructor puts back the light and the blend, then walks the list backwards.
 */
#include "framework/renderer/frame_state.h"

#include "core/display_helpers.h"
#include "core/settings.h"
#include "framework/graphic/device_access.h"

namespace velmora::renderer {

namespace {

struct set_t {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// Set for the frame, unlike the two lists below, whose states are only remembered so that changes
// made during the frame can be undone.
constexpr set_t kSet[] = {
    {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, TRUE},         {D3DRS_ZENABLE, TRUE},
    {D3DRS_ZWRITEENABLE, TRUE},    {D3DRS_ALPHAREF, 1},            {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
};

constexpr D3DRENDERSTATETYPE kReadOnly[] = {
    D3DRS_AMBIENT,      D3DRS_SPECULARENABLE, D3DRS_FOGENABLE,      D3DRS_FOGVERTEXMODE, D3DRS_FOGTABLEMODE,
    D3DRS_FOGCOLOR,     D3DRS_RANGEFOGENABLE, D3DRS_FOGSTART,       D3DRS_FOGEND,
};

constexpr D3DSAMPLERSTATETYPE kSamplerReadOnly[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MAXANISOTROPY};

}  // namespace

frame_state_t::frame_state_t() : blend_(graphic::default_extended_blend()) {
  IDirect3DDevice9* device = graphic::device();
  if (device) {
    for (const set_t& s : kSet) {
      DWORD value = 0;
      // A state that cannot be read is not set either, since there would be nothing to put back.
      if (FAILED(device->GetRenderState(s.state, &value))) continue;
      saved_.push_back({0, static_cast<DWORD>(s.state), value});
      device->SetRenderState(s.state, s.value);
    }
    for (D3DRENDERSTATETYPE s : kReadOnly) {
      DWORD value = 0;
      if (SUCCEEDED(device->GetRenderState(s, &value))) saved_.push_back({0, static_cast<DWORD>(s), value});
    }
    for (D3DSAMPLERSTATETYPE s : kSamplerReadOnly) {
      DWORD value = 0;
      if (SUCCEEDED(device->GetSamplerState(0, s, &value))) saved_.push_back({1, static_cast<DWORD>(s), value});
    }
  }
  if (device) {
    light_read_ = SUCCEEDED(device->GetLight(0, &light_));
    light_enable_read_ = SUCCEEDED(device->GetLightEnable(0, &light_enabled_));
  }
  // Must follow the sampler reads above; otherwise saved_ would hold the filters from the settings
  // instead of the earlier ones.
  SetSamplerFilters(0, g_Settings.TextureFilterMin, g_Settings.TextureFilterMag);
}

frame_state_t::~frame_state_t() {
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  if (light_enable_read_) device->LightEnable(0, light_enabled_);
  if (light_read_) device->SetLight(0, &light_);
  // Called here because the member's own destruction comes only after this body, when the states
  // below have already been written.
  blend_.restore();
  // With every read successful, this runs from D3DSAMP_MAXANISOTROPY back to D3DRS_CULLMODE.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->kind == 0)
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(it->state), it->value);
    else
      device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(it->state), it->value);
  }
}

}  // namespace velmora::renderer
