/*
 * Runs one frame of a 3D scene: view set-up, preparation, the blended passes, then the drawables
 * on top. Nested scopes carry the device state: frame_state_t spans the whole frame, and narrower
 * guards cover the passes and the drawables. Both registries share one sort function, which works
 * out for itself which of them it was given.
 */
#include "framework/renderer/renderables.h"

#include <algorithm>

#include "framework/graphic/blend.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"
#include "framework/graphic/state_guards.h"
#include "framework/renderer/frame_state.h"
#include "framework/renderer/picking.h"
#include "framework/renderer/scene_states.h"
#include "graphics/d3d_camera.h"

namespace velmora::renderer {

renderables_t::renderables_t()
    : renderable_registry_t(true), overlay_drawer_(std::make_shared<drawer_t>(this)) {
  drawables().add(overlay_drawer_);
}

void renderables_t::sort(entries_t::iterator first, entries_t::iterator last, bool) {
  if (first == last) return;
  const entries_t& own = renderables().members();
  // Only renderables have a sort key, so the range is identified by address: it must lie inside
  // the renderables' own storage for the cast below to be valid.
  const bool renderable = !own.empty() && &*first >= own.data() && &*first < own.data() + own.size();
  std::stable_sort(first, last, [renderable](const entry_t& a, const entry_t& b) {
    auto la = a.weak.lock();
    auto lb = b.weak.lock();
    // An expired entry locks to null, which orders before a live pointer; two expired ones count
    // as equal. The locks also keep both objects alive while raw is used.
    if (!la || !lb) return la.get() < lb.get();
    if (a.raw->priority() != b.raw->priority()) return a.raw->priority() < b.raw->priority();
    if (!renderable) return false;
    return static_cast<renderable_t*>(a.raw)->sort_key() < static_cast<renderable_t*>(b.raw)->sort_key();
  });
}

void renderables_t::draw() {
  // Declared first so that it is destroyed last, after the viewport has been put back.
  frame_state_t frame_state;
  // A private copy of the default viewport, filled from the device and put back at the end.
  D3DVIEWPORT9 viewport = *graphic::default_viewport();
  IDirect3DDevice9* device = graphic::device();
  const bool viewport_read = device && SUCCEEDED(device->GetViewport(&viewport));

  setup_view();
  D3D_UpdateTransforms();
  // Reads the transforms back from the device, so it must come after the view set-up and the
  // transform update.
  fill_picking_cache();

  renderables().managed([](renderable_t* r) { r->prepare(); });
  prepare_members();
  render_scene();
  // Only depth is cleared; the colours of the scene stay as the background for the drawables.
  if (device) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  {
    scene_states_t scene;
    draw_members();
  }
  if (viewport_read) device->SetViewport(&viewport);
}

void renderables_t::render_scene() {
  graphic::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, DWORD{TRUE});
  graphic::render_state_guard_t zwrite(D3DRS_ZWRITEENABLE, DWORD{FALSE});
  graphic::render_state_guard_t zenable(D3DRS_ZENABLE, DWORD{TRUE});
  // The guards above do not cover the source, destination and operation that the loop writes
  // directly, so they are captured here and written back after it.
  auto extended = graphic::capture_extended_blend();
  // The passes form the outer loop: pass 1 finishes for the renderables before pass 6 begins. A
  // pass without a preset keeps the blend set before it.
  for (const render_pass_t& pass : kRenderPasses) {
    if (auto preset = graphic::blend_preset(pass.preset); preset && graphic::device()) {
      graphic::device()->SetRenderState(D3DRS_SRCBLEND, preset->source);
      graphic::device()->SetRenderState(D3DRS_DESTBLEND, preset->destination);
      graphic::device()->SetRenderState(D3DRS_BLENDOP, preset->operation);
    }
    renderables().plain([&](renderable_t* r) { r->render(pass.pass); });
  }
  if (extended && graphic::device()) extended->write(graphic::device());
}

}  // namespace velmora::renderer
