/*
 * Changes device states and remembers what they were, so that restore can put them back. Each
 * setter saves the old value in the list of its kind before writing the new one.
 */
#include "framework/graphic/auto_status.h"

#include "framework/graphic/device_access.h"

namespace velmora::graphic {

void auto_status_t::set_render_state(D3DRENDERSTATETYPE state, DWORD value) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  DWORD old = 0;
  // Only a value that was really read is saved; if the query fails, the state is still set but
  // restore has no entry for it.
  if (SUCCEEDED(d->GetRenderState(state, &old))) render_states_.push_back({old, state});
  d->SetRenderState(state, value);
}

void auto_status_t::set_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  DWORD old = 0;
  if (SUCCEEDED(d->GetSamplerState(sampler, type, &old))) sampler_states_.push_back({old, type, sampler});
  d->SetSamplerState(sampler, type, value);
}

void auto_status_t::set_texture_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  DWORD old = 0;
  if (SUCCEEDED(d->GetTextureStageState(stage, type, &old))) stage_states_.push_back({old, type, stage});
  d->SetTextureStageState(stage, type, value);
}

void auto_status_t::restore() {
  IDirect3DDevice9* d = device();
  if (d) {
    // Going backwards matters when a state was set twice: 1, then 2, then 3 saves 1 and 2, and
    // undoing writes 2 and finally 1.
    for (auto it = stage_states_.rbegin(); it != stage_states_.rend(); ++it)
      d->SetTextureStageState(it->stage, it->type, it->value);
    for (auto it = sampler_states_.rbegin(); it != sampler_states_.rend(); ++it)
      d->SetSamplerState(it->stage, it->type, it->value);
    for (auto it = render_states_.rbegin(); it != render_states_.rend(); ++it)
      d->SetRenderState(it->state, it->value);
  }
  // Cleared even without a device, so a second restore writes nothing and old values never reach a
  // later device.
  stage_states_.clear();
  sampler_states_.clear();
  render_states_.clear();
}

}  // namespace velmora::graphic
