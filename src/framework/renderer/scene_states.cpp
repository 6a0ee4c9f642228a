/*
 * Holds a fixed set of render states, with the z test, lighting and fog off, for as long as the
 * object lives.
 */
#include "framework/renderer/scene_states.h"

#include "core/display_helpers.h"
#include "core/settings.h"

namespace velmora::renderer {

// Members are set up in declaration order, the blend last, which is why the destructor restores it
// first.
scene_states_t::scene_states_t()
    : cull_(D3DRS_CULLMODE, DWORD{D3DCULL_CCW}),
      lighting_(D3DRS_LIGHTING, DWORD{FALSE}),
      specular_(D3DRS_SPECULARENABLE, DWORD{FALSE}),
      fog_(D3DRS_FOGENABLE, DWORD{FALSE}),
      zenable_(D3DRS_ZENABLE, DWORD{FALSE}),
      zwrite_(D3DRS_ZWRITEENABLE, DWORD{FALSE}),
      alpha_ref_(D3DRS_ALPHAREF, DWORD{1}),
      alpha_test_(D3DRS_ALPHATESTENABLE, DWORD{FALSE}),
      alpha_blend_(D3DRS_ALPHABLENDENABLE, DWORD{TRUE}),
      blend_(graphic::default_extended_blend()) {
  // No guard covers these filters; in renderables_t::draw the enclosing frame_state_t puts them
  // back.
  SetSamplerFilters(0, g_Settings.TextureFilterMin, g_Settings.TextureFilterMag);
}

// The blend goes back first; the render-state guards then restore in reverse order.
scene_states_t::~scene_states_t() { blend_.restore(); }

}  // namespace velmora::renderer
