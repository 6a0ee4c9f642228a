/*
 * Holds the effects launched for battle code, moves them with the framework's clock and draws them
 * along with the global effect table, layer by layer. Time takes two ways: advance() steps the
 * held effects at once, but gathers the table's share until prepare_effects() hands it over before
 * drawing. The render passes and the screen render call prepare_effects() first; its two flags
 * limit the view, light and layer 7 work to one run until draw() clears them. Whether an effect
 * still stands in the table decides who deletes it.
 */
#include "framework/effect/effect_environment.h"

#include <algorithm>

#include "framework/effect/effect_view.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "framework/renderer/scene_states.h"

namespace velmora::effect {

std::vector<std::unique_ptr<CEffect, effect_releaser_t>> listed_effects;
std::vector<std::unique_ptr<CEffect, effect_deleter_t>> owned_effects;
std::vector<std::weak_ptr<CEffect>> watched_effects;
std::vector<std::shared_ptr<CEffect>> ending_effects;

// Compares addresses and does not look into the effect, so it may also be asked about a pointer
// whose effect the table has already deleted.
bool is_listed(const CEffect* effect) {
  if (!effect || g_effectList.Count() == 0) return false;
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (g_effectList.At(i) == effect) return true;
  return false;
}

void effect_releaser_t::operator()(CEffect* effect) const {
  if (is_listed(effect)) delete effect;
}

namespace {

bool TableHasLiveSlot() {
  return g_effectList.Count() != 0 && static_cast<std::size_t>(g_effectList.Count()) != g_effectList.FreeCount();
}

bool LayerLive(int layer) { return (g_effectList.LayerCount(layer) > 0 && TableHasLiveSlot()) || holds_layer(layer); }

// The table's effects of the layer, then the held ones outside the table.
void DrawLayerSlots(int layer) {
  // Every slot goes to DrawEffect, whatever its layer; this global is what tells the callee which
  // layer is being drawn, so it must be set before the loop.
  g_effectDrawLayer = layer;
  for (int i = 0; i < g_effectList.Count(); ++i) DrawEffect(g_effectList.At(i));
  draw_held_effects(layer);
}

// Refreshes the view and saves the world transform; at the end writes it back and clears
// the view's per-frame flag.
class LayerDrawScope {
 public:
  LayerDrawScope() {
    g_effectDrawMask = 0xFFFFFFFFu;
    g_effectView.Update();
    IDirect3DDevice9* device = graphic::device();
    have_ = device && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &world_));
  }
  ~LayerDrawScope() {
    if (have_) graphic::write_transform(D3DTS_WORLD, world_);
    g_effectView.frameFlag = 0;
  }
  LayerDrawScope(const LayerDrawScope&) = delete;
  LayerDrawScope& operator=(const LayerDrawScope&) = delete;

 private:
  D3DMATRIX world_{};
  bool have_ = false;
};

}  // namespace

// Ownership ends up with the table, a releaser entry or a deleter entry. The returned pointer is
// borrowed in each case: advance_held_effects lets a held effect go as soon as its update returns
// false.
CEffect* launch_effect(const EffectRequest& request) {
  CEffect* effect = CreateEffect(request);
  if (!effect) return nullptr;
  if (effect->flags & CEffect::kEntered) {
    if (!(effect->flags & CEffect::kHeld)) return effect;  // the table owns it
    effect->Unregister();
  }
  if (is_listed(effect)) listed_effects.emplace_back(effect);
  else owned_effects.emplace_back(effect);
  return effect;
}

// The list keeps a weak reference, so the caller's pointer decides the lifetime: dropping the last
// one runs the deleter, and the next advance removes the expired entry. The deleter is fixed here
// at launch and not chosen anew later.
std::shared_ptr<CEffect> launch_shared_effect(const EffectRequest& request) {
  CEffect* effect = CreateEffect(request);
  if (!effect) return {};
  effect->flags |= CEffect::kHeld;
  if (effect->flags & CEffect::kEntered) effect->Unregister();
  std::shared_ptr<CEffect> shared;
  if (is_listed(effect)) shared = std::shared_ptr<CEffect>(effect, effect_releaser_t{});
  else shared = std::shared_ptr<CEffect>(effect, effect_deleter_t{});
  watched_effects.push_back(shared);
  return shared;
}

void advance_held_effects(double step) {
  auto walk = [step](auto& list, bool onlyListed) {
    bool ended = false;
    for (auto& entry : list) {
      CEffect* e = entry.get();
      if (!e) continue;
      // Time moves before the update, so Update sees the age at the end of the step.
      e->time += step;
      if (e->Update(step)) {
        e->flags |= CEffect::kRunning;
      } else {
        // Released first, so the entry becomes null and is erased after the loop; erasing inside
        // it would invalidate the iterators. An entry of the table list that has left the table is
        // dropped without a delete.
        CEffect* raw = entry.release();
        if (!onlyListed || is_listed(raw)) delete raw;
        ended = true;
      }
    }
    if (ended) std::erase_if(list, [](const auto& p) { return !p; });
  };
  walk(listed_effects, true);
  walk(owned_effects, false);
  bool marked = false;
  for (auto& weak : watched_effects) {
    std::shared_ptr<CEffect> e = weak.lock();
    if (!e) {
      marked = true;
      continue;
    }
    e->time += step;
    if (e->Update(step)) {
      e->flags |= CEffect::kRunning;
    } else {
      weak.reset();
      marked = true;
    }
  }
  if (!marked) return;
  std::erase_if(watched_effects, [](const std::weak_ptr<CEffect>& w) { return w.expired(); });
  // An ending effect whose update has ended it is let go (an ended one is watched no more).
  std::erase_if(ending_effects, [](const std::shared_ptr<CEffect>& e) {
    return std::none_of(watched_effects.begin(), watched_effects.end(),
                        [&](const std::weak_ptr<CEffect>& w) { return w.lock() == e; });
  });
}

void end_held_effect(std::shared_ptr<CEffect> effect) {
  if (!effect) return;
  effect->SetAlpha(0);
  // An effect that has already ended is no longer watched; it is added again so that it gets the
  // updates that follow SetAlpha. Calling twice adds a second entry to ending_effects, and both go
  // in the same sweep.
  const bool watched = std::any_of(watched_effects.begin(), watched_effects.end(),
                                   [&](const std::weak_ptr<CEffect>& w) { return w.lock() == effect; });
  if (!watched) watched_effects.push_back(effect);
  ending_effects.push_back(std::move(effect));
}

namespace {

// Calls `visit` with every held effect that does not stand in the effect table.
template <class Visit>
void for_each_unlisted_held(Visit visit) {
  // Effects in the table are skipped, since the table walk of DrawLayerSlots handles them and they
  // would be drawn twice; listed_effects is left out for the same reason.
  for (const auto& entry : owned_effects)
    if (entry && !is_listed(entry.get())) visit(entry.get());
  for (const auto& weak : watched_effects)
    if (const std::shared_ptr<CEffect> e = weak.lock(); e && !is_listed(e.get())) visit(e.get());
}

}  // namespace

void draw_held_effects(int layer) {
  g_effectDrawLayer = layer;
  for_each_unlisted_held([](CEffect* e) { DrawEffect(e); });
}

bool holds_layer(int layer) {
  bool found = false;
  for_each_unlisted_held([&](CEffect* e) { found = found || e->layer == layer; });
  return found;
}

// After the purge the entries left in listed_effects are outside the table, so their releaser
// deletes nothing. watched_effects is not cleared: a shared effect with an outside holder lives
// until that holder drops it.
void release_held_effects() {
  ending_effects.clear();
  owned_effects.clear();
  purge_listed_effects();
  listed_effects.clear();
}

effect_environment_t::screen_render_t::screen_render_t(effect_environment_t* e) : environment(e) {
  set_priority(18);
}

void effect_environment_t::screen_render_t::draw() {
  // Needed here too, for a frame in which no render pass has run the preparation yet.
  environment->prepare_effects();
  renderer::scene_states_t states;
  graphic::transform_guard_t world(D3DTS_WORLD);
  graphic::render_state_guard_t src(D3DRS_SRCBLEND, DWORD{D3DBLEND_SRCALPHA});
  graphic::render_state_guard_t dest(D3DRS_DESTBLEND, DWORD{D3DBLEND_INVSRCALPHA});
  if (LayerLive(8)) {
    LayerDrawScope scope;
    DrawLayerSlots(8);
  }
}

void purge_listed_effects() {
  for (auto& entry : listed_effects)
    if (is_listed(entry.get())) (void)entry.release();  // the reset deletes it with the table
  std::erase_if(listed_effects, [](const auto& p) { return !p; });
}

effect_environment_t::effect_environment_t() {
  // The hook must run before the table deletes its effects; otherwise the unique pointers would be
  // left with dangling addresses.
  g_effectViewHooks.beforeReset = &purge_listed_effects;
  advancer::advancable_t::set_priority(0);
  renderer::renderable_t::set_priority(0x7FFFFFFF);
  drawer::drawable_t::set_priority(static_cast<std::int32_t>(0x80000000u));
}

effect_environment_t::~effect_environment_t() {
  g_effectUpdateMask = 0xFFFFFFFFu;
  // Nothing the battle held outlives it: a ground fire left burning would go on in the next.
  release_held_effects();
  ResetEffects();
  screen_render.reset();
}

void effect_environment_t::attach(const std::shared_ptr<effect_environment_t>& self,
                                  advancer::advancables_t& advancables,
                                  enumeratable::enumeratables_t<renderer::renderable_t>& renderables,
                                  enumeratable::enumeratables_t<drawer::drawable_t>& scene_drawables,
                                  enumeratable::enumeratables_t<drawer::drawable_t>& drawables) {
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(self));
  scene_drawables.add(std::static_pointer_cast<drawer::drawable_t>(self));
  renderables.add(std::static_pointer_cast<renderer::renderable_t>(self));
  // draw() stands in both drawable sets, and each run lets the next prepare_effects() refresh the
  // view and draw layer 7 again; gathered time is not applied twice, because pending_time is
  // zeroed once handed over.
  drawables.add(std::static_pointer_cast<drawer::drawable_t>(self));
  screen_render = std::make_shared<screen_render_t>(this);
  drawables.add(screen_render);
}

void effect_environment_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  // Two steps of 0.016 before one frame reach the held effects as two updates, the table as a
  // single one of 0.032.
  pending_time += context.elapsed;
  advance_held_effects(context.elapsed);
}

void effect_environment_t::prepare_effects() {
  if (!prepared) {
    prepared = true;
    g_effectView.Update();
    ApplyEffectLights();
  }
  if (pending_time > 0.0) {
    UpdateEffects(pending_time);
    pending_time = 0.0;
  }
  if (!overlay_drawn) {
    overlay_drawn = true;
    if (LayerLive(7)) {
      LayerDrawScope scope;
      graphic::render_state_guard_t specular(D3DRS_SPECULARENABLE, DWORD{FALSE});
      graphic::render_state_guard_t fog(D3DRS_FOGENABLE, DWORD{FALSE});
      graphic::render_state_guard_t lighting(D3DRS_LIGHTING, DWORD{FALSE});
      DrawLayerSlots(7);
    }
  }
}

void effect_environment_t::render(int pass) {
  prepare_effects();
  graphic::transform_guard_t world(D3DTS_WORLD);
  switch (pass) {
    case 8:
      if (LayerLive(1)) {
        LayerDrawScope scope;
        // Two identical draws make blended effects stronger: with alpha 0.5 and ordinary alpha
        // blending, 0.75 of the background is covered.
        DrawLayerSlots(1);
        DrawLayerSlots(1);
      }
      break;
    case 9:
      if ((TableHasLiveSlot() && (g_effectList.LayerCount(0) > 0 || g_effectList.LayerCount(2) > 0 ||
                                  g_effectList.LayerCount(3) > 0)) ||
          holds_layer(2) || holds_layer(3)) {
        LayerDrawScope scope;
        if (g_effectList.LayerCount(0) > 0) {
          graphic::render_state_guard_t z(D3DRS_ZENABLE, DWORD{TRUE});
          graphic::render_state_guard_t zwrite(D3DRS_ZWRITEENABLE, DWORD{TRUE});
          graphic::render_state_guard_t alphaTest(D3DRS_ALPHATESTENABLE, DWORD{FALSE});
          DrawEffects(0, 0xFFFFFFFFu);
          // Set back to all bits, so layers 2 and 3 do not depend on what DrawEffects left in the
          // mask.
          g_effectDrawMask = 0xFFFFFFFFu;
        }
        if (g_effectList.LayerCount(2) > 0 || g_effectList.LayerCount(3) > 0 || holds_layer(2) || holds_layer(3)) {
          graphic::render_state_guard_t func(D3DRS_ALPHAFUNC, DWORD{D3DCMP_LESS});
          DrawLayerSlots(2);
          DrawLayerSlots(3);
          g_effectDrawLayer = 2;
        }
      }
      break;
    case 12:
      if (LayerLive(4)) {
        LayerDrawScope scope;
        {
          // The first draw doubles texture times diffuse, 0.4 * 0.8 giving 0.64; the guard ends
          // with the block, so the second draw uses the previous operation.
          CTextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
          DrawLayerSlots(4);
        }
        DrawLayerSlots(4);
      }
      break;
    case 13:
      if (((g_effectList.LayerCount(5) > 0 || g_effectList.LayerCount(3) > 0) && TableHasLiveSlot()) ||
          holds_layer(5) || holds_layer(3)) {
        LayerDrawScope scope;
        {
          CTextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
          DrawLayerSlots(5);
        }
        DrawLayerSlots(3);
        g_effectDrawLayer = 5;
      }
      break;
    case 14:
      if (LayerLive(6)) {
        LayerDrawScope scope;
        DrawLayerSlots(6);
      }
      break;
    default: break;
  }
}

void effect_environment_t::draw() {
  overlay_drawn = false;
  if (prepared) {
    prepared = false;
    g_effectView.frameFlag = 0;
  }
  g_effectUpdateMask = 0xFFFFFFFFu;
}

}  // namespace velmora::effect
