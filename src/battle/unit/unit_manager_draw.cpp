// Drawing the units' bodies: back to front by the screen depth of their placement, over one
// batch of ground shadows (white squares subtracted from what lies under them), all bodies in
// one articulated draw context, alpha-tested so that the parts' clear edges leave no fringe.
#include <algorithm>
#include <cmath>

#include "battle/battle_log.h"
#include "battle/unit/unit_manager.h"
#include "core/log.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/file_texture.h"
#include "framework/graphic/shared_records.h"
#include "framework/graphic/state_guards.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"

namespace velmora::battle {

namespace {

// shadow_vertex_t must match this layout of position, colour and one set of texture coordinates,
// because the device reads the vertices as raw memory.
constexpr DWORD kShadowFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The depth token's state of the last pass: a change re-sorts the list.
bool g_last_quantised = false;

// A skin without a model counts as depth 0 and keeps its place in the list.
float model_depth(const skin::skin_t& skin) { return skin.model ? skin.model->transform.screenZ : 0.0f; }
float model_x(const skin::skin_t& skin) { return skin.model ? skin.model->transform.worldX : 0.0f; }

}  // namespace

// Only expired entries at the end are dropped here; order_skins removes those in between.
void unit_manager_t::add_skin(const std::shared_ptr<skin::skin_t>& skin) {
  if (!skin) return;
  while (!skins_.empty() && skins_.back().expired()) skins_.pop_back();
  skins_.push_back(skin);
}

void unit_manager_t::order_skins() {
  const bool quantised = depth_token_held();
  // The two states sort by different rules, so a switch forces a new sort even if the keys already
  // run back to front.
  const bool changed = quantised != g_last_quantised;
  g_last_quantised = quantised;
  std::vector<depth_item_t> items;
  items.reserve(skins_.size());
  for (std::size_t i = 0; i < skins_.size();) {
    const std::shared_ptr<skin::skin_t> skin = skins_[i].lock();
    if (!skin) {
      // Erasing moves the next entry to index i, so i is not advanced. Items recorded so far have
      // smaller indices and stay correct.
      skins_.erase(skins_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Refreshed before the depth is read, so that the key comes from the current transform.
    if (skin->model) skin->model->Refresh();
    items.push_back({depth_key(model_depth(*skin), quantised), 0.0f, i});
    ++i;
  }
  // skins_ keeps its order between passes, so the sort and the rebuilding are skipped while no
  // body has changed places in depth.
  if (!changed && back_to_front(items)) return;
  if (quantised) {
    // Only the quantised sort is given a sideways distance from the camera's target: a body at x 7
    // with the target at x 4 gets 3. Without a camera the distance is measured from 0.
    const std::shared_ptr<graphic::raw_camera_t> camera = graphic::current_camera();
    const float look_x = camera ? camera->target.x : 0.0f;
    for (depth_item_t& item : items)
      if (const std::shared_ptr<skin::skin_t> skin = skins_[item.index].lock())
        item.off_centre = std::fabs(model_x(*skin) - look_x);
  }
  sort_back_to_front(items, quantised);
  std::vector<std::weak_ptr<skin::skin_t>> ordered;
  ordered.reserve(items.size());
  // The indices refer to the old order, so the new list is built apart and replaces skins_ only
  // after the last entry has been moved out.
  for (const depth_item_t& item : items) ordered.push_back(std::move(skins_[item.index]));
  skins_ = std::move(ordered);
}

void unit_manager_t::build_shadows() {
  if (!shadow_tried_) {
    // Set before the attempt, so a missing picture is tried and logged once and not in every pass.
    shadow_tried_ = true;
    shadow_texture_ = graphic::get_file_texture("shadow");
    if (!shadow_texture_ || !shadow_texture_->load()) {
      shadow_texture_.reset();
      log_warning("battle\\btUnit", __LINE__, "shadow picture not loaded: units are drawn without shadows");
    }
  }
  // The batch is rebuilt from nothing in each call; clear keeps the vectors' capacity, which
  // spares new allocations.
  shadow_vertices_.clear();
  shadow_indices_.clear();
  if (!shadow_texture_) return;
  for (const auto& weak : skins_) {
    const std::shared_ptr<skin::skin_t> skin = weak.lock();
    if (!skin || !skin->model) continue;
    D3DXVECTOR3 centre = skin->ground_anchor ? *skin->ground_anchor
                                             : D3DXVECTOR3(skin->model->transform.worldX, skin->model->transform.worldY,
                                                           skin->model->transform.worldZ);
    // Only x and z reach append_shadow, so a raised body leaves its shadow on the ground. Offset
    // (2, 5, 1) moves a centre at (10, 0, 3) to x 12, z 4.
    centre += D3DXVECTOR3(skin->body_offset.x, 0, skin->body_offset.z);
    append_shadow(shadow_vertices_, shadow_indices_, skin->alpha, skin->shadow_size, centre.x, centre.z);
  }
  const std::size_t quads = shadow_vertices_.size() / 4;
  // Logged only when the number of shadows changes, which keeps the log from growing with every
  // pass.
  if (quads != logged_shadows_) {
    logged_shadows_ = quads;
    LogPrint("battle shadows: %zu", quads);
  }
}

// Ordering comes first because it drops expired skins and refreshes the models whose positions the
// shadows use. With an empty list the old batch stays, but draw returns on the same test.
void unit_manager_t::prepare() {
  if (skins_.empty()) return;
  order_skins();
  build_shadows();
}

void unit_manager_t::draw() {
  if (skins_.empty() || !graphic::device()) return;
  IDirect3DDevice9* d = graphic::device();
  // The guards must be named locals: an unnamed one would be destroyed at the end of its own
  // statement, before anything is drawn. With this reference and the test below, a pixel of alpha
  // 15 is dropped and one of 16 is drawn.
  const graphic::render_state_guard_t reference(D3DRS_ALPHAREF, DWORD{16});
  const graphic::render_state_guard_t test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(TRUE));
  const graphic::render_state_guard_t function(D3DRS_ALPHAFUNC, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  // Texture times vertex colour for both colour and alpha: the shadows' vertex alpha carries
  // the bodies' opacity, and the bodies' parts their tint.
  const CTextureStageStateGuard colour_op(D3DTSS_COLOROP, D3DTOP_MODULATE);
  const CTextureStageStateGuard colour_a(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  const CTextureStageStateGuard colour_b(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  const CTextureStageStateGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const CTextureStageStateGuard alpha_a(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  const CTextureStageStateGuard alpha_b(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // The guards in this block end with it, so the subtracting blend and the shadow texture do not
  // reach the bodies drawn afterwards.
  if (shadow_texture_ && !shadow_indices_.empty()) {
    const graphic::texture_guard_t texture(0, shadow_texture_->base_texture());
    const graphic::fvf_guard_t format(kShadowFvf);
    const graphic::transform_guard_t world(D3DTS_WORLD);
    const graphic::render_state_guard_t lighting(D3DRS_LIGHTING, static_cast<DWORD>(FALSE));
    const graphic::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(TRUE));
    const graphic::render_state_guard_t source(D3DRS_SRCBLEND, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    const graphic::render_state_guard_t destination(D3DRS_DESTBLEND, static_cast<DWORD>(D3DBLEND_ONE));
    // The result is what lies beneath minus texture times alpha: white at alpha 0.3 over a ground
    // of 0.8 leaves 0.5, and over 0.2 it stops at 0.
    const graphic::render_state_guard_t operation(D3DRS_BLENDOP, static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
    const graphic::render_state_guard_t culling(D3DRS_CULLMODE, static_cast<DWORD>(D3DCULL_NONE));
    // The count passed is triangles, three indices each, so 12 indices make 4. This call leaves
    // stream 0 and the index buffer unset on the device, so later drawing has to set its own.
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(shadow_vertices_.size()),
                              static_cast<UINT>(shadow_indices_.size() / 3), shadow_indices_.data(), D3DFMT_INDEX16,
                              shadow_vertices_.data(), sizeof(shadow_vertex_t));
  }
  articulated::CDrawContext context(false);
  for (const auto& weak : skins_)
    if (const std::shared_ptr<skin::skin_t> skin = weak.lock()) skin->draw(context);
  // Called while the guards above still hold, so that state is undone from the innermost outwards.
  context.Restore();
}

}  // namespace velmora::battle
