// Drawing the units' bodies: back to front by the screen depth of their placement, all in
// one articulated draw context, alpha-tested so that the parts' clear edges leave no fringe.
#include <algorithm>

#include "battle/unit/unit_manager.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"

namespace velmora::battle {

namespace {

float depth_key(const std::weak_ptr<skin::skin_t>& weak) {
  const std::shared_ptr<skin::skin_t> skin = weak.lock();
  return skin && skin->model ? skin->model->transform.screenZ : 0.0f;
}

}  // namespace

void unit_manager_t::add_skin(const std::shared_ptr<skin::skin_t>& skin) {
  if (!skin) return;
  while (!skins_.empty() && skins_.back().expired()) skins_.pop_back();
  skins_.push_back(skin);
}

void unit_manager_t::prepare() {
  if (skins_.empty()) return;
  bool sorted = true;
  float previous = 0.0f;
  for (std::size_t i = 0; i < skins_.size();) {
    if (skins_[i].expired()) {
      skins_.erase(skins_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const float key = depth_key(skins_[i]);
    if (i > 0 && key > previous) sorted = false;
    previous = key;
    ++i;
  }
  if (!sorted)
    std::stable_sort(skins_.begin(), skins_.end(), [](const auto& a, const auto& b) { return depth_key(a) > depth_key(b); });
}

void unit_manager_t::draw() {
  if (skins_.empty() || !graphic::device()) return;
  const graphic::render_state_guard_t reference(D3DRS_ALPHAREF, DWORD{16});
  const graphic::render_state_guard_t test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(TRUE));
  const graphic::render_state_guard_t function(D3DRS_ALPHAFUNC, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  const CTextureStageStateGuard colour_op(D3DTSS_COLOROP, D3DTOP_MODULATE);
  const CTextureStageStateGuard colour_a(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  const CTextureStageStateGuard colour_b(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  const CTextureStageStateGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const CTextureStageStateGuard alpha_a(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  const CTextureStageStateGuard alpha_b(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  articulated::CDrawContext context(false);
  for (const auto& weak : skins_)
    if (const std::shared_ptr<skin::skin_t> skin = weak.lock()) skin->draw(context);
  context.Restore();
}

}  // namespace velmora::battle
