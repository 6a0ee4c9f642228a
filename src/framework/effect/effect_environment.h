// The join of the global effect table and the battle framework: an advancable that gathers
// the framework's clock, a renderable whose render passes draw the effect layers, and a
// drawable that resets the frame; its companion draws the screen layer 8 over the scene.
// Effects launched for battle code from a request are kept in three holder lists that the
// environment advances while the clock runs and draws with the table's effects of their layer;
// an effect its holder gave up and told to end stays in a fourth until its own update ends it.
// The environment's end (the battle's) deletes what the lists still hold.
#pragma once

#include <memory>
#include <vector>

#include "framework/advancer.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace velmora::effect {

// Deletes the effect only while it still stands in the effect table.
struct effect_releaser_t {
  void operator()(CEffect* effect) const;
};
// Deletes the effect when it is not null.
struct effect_deleter_t {
  void operator()(CEffect* effect) const { delete effect; }
};

// True when some slot of the effect table holds exactly this effect.
bool is_listed(const CEffect* effect);

extern std::vector<std::unique_ptr<CEffect, effect_releaser_t>> listed_effects;
extern std::vector<std::unique_ptr<CEffect, effect_deleter_t>> owned_effects;
extern std::vector<std::weak_ptr<CEffect>> watched_effects;
extern std::vector<std::shared_ptr<CEffect>> ending_effects;

CEffect* launch_effect(const EffectRequest& request);
std::shared_ptr<CEffect> launch_shared_effect(const EffectRequest& request);
// Drops, without deleting, the held entries that stand in the effect table: a reset of the
// table deletes them (installed into the reset by the environment).
void purge_listed_effects();
// Every held effect gets the full step (no delays, no first step 0, no masks); one whose update
// returns true is marked shown (drawn from then on).
void advance_held_effects(double step);
// Tells a held effect that its holder gives it up (SetAlpha 0: a set trap fades, a ground fire
// stops emitting, a magic square stops) and keeps it, advanced and drawn, until its update
// returns false. Null does nothing.
void end_held_effect(std::shared_ptr<CEffect> effect);
// Draws the held effects of a layer that do not stand in the effect table.
void draw_held_effects(int layer);
// Whether a held effect outside the table is on the layer.
bool holds_layer(int layer);
// Deletes every held effect (the end of the environment that advanced them).
void release_held_effects();

class effect_environment_t : public advancer::advancable_t, public renderer::renderable_t, public drawer::drawable_t {
 public:
  class screen_render_t : public drawer::drawable_t {
   public:
    explicit screen_render_t(effect_environment_t* environment);
    void draw() override;
    effect_environment_t* environment;
  };

  effect_environment_t();
  ~effect_environment_t() override;

  // Registers the parts with the registries (weakly) and makes the screen render.
  void attach(const std::shared_ptr<effect_environment_t>& self, advancer::advancables_t& advancables,
              enumeratable::enumeratables_t<renderer::renderable_t>& renderables,
              enumeratable::enumeratables_t<drawer::drawable_t>& scene_drawables,
              enumeratable::enumeratables_t<drawer::drawable_t>& drawables);

  void advance(const advancer::advance_context_t& context) override;
  float sort_key() override { return 0.0f; }
  // Draws the effect layers of a render pass of the renderables set.
  void render(int pass) override;
  // The start of a frame: the per-frame flags are cleared.
  void draw() override;
  // The per-frame preparation: view and lights once, the gathered time to the effect table
  // once, and layer 7.
  void prepare_effects();

  bool prepared = false;
  bool overlay_drawn = false;
  double pending_time = 0;
  std::shared_ptr<screen_render_t> screen_render;
};

}  // namespace velmora::effect
