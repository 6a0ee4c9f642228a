// The effect environment: time gathered while the clock runs and handed over by the first
// pass that draws, layers per render pass, the screen layer, launching and holding effects,
// and a reset during an update; the dispatcher's entry points.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "effect_quad_fixture.h"
#include "framework/effect/effect_environment.h"
#include "framework/graphic/device_access.h"

namespace {

using namespace velmora;

struct Probe : CEffect {
  explicit Probe(int layer, int mode = 1) : CEffect(layer, 0.0, mode) {}
  bool Update(double step) override {
    steps.push_back(step);
    if (hook) hook();
    return !finish;
  }
  bool Draw() override {
    DWORD op = 0;
    if (auto* d = graphic::device()) d->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    ops.push_back(op);
    return true;
  }
  std::vector<double> steps;
  std::vector<DWORD> ops;
  std::function<void()> hook;
  bool finish = false;
};

class EffectEnvironment : public EffectQuadTest {
 protected:
  void TearDown() override {
    effect::listed_effects.clear();
    effect::owned_effects.clear();
    effect::watched_effects.clear();
    effect::ending_effects.clear();
    EffectQuadTest::TearDown();
  }
  static advancer::advance_context_t Clock(bool runs, double elapsed) {
    advancer::advance_context_t c;
    c.flags = runs ? advancer::advance_context_t::kClockRuns : 0;
    c.elapsed = elapsed;
    return c;
  }
};

TEST_F(EffectEnvironment, TimeCarriesOverUntilAPassDrawsAndStopsWithTheClock) {
  auto env = std::make_shared<effect::effect_environment_t>();
  auto* probe = new Probe(6);
  UpdateEffects(0);  // its first step 0
  probe->steps.clear();
  env->advance(Clock(false, 0.5));
  EXPECT_EQ(env->pending_time, 0.0);
  env->render(14);
  EXPECT_TRUE(probe->steps.empty());  // nothing gathered: the table did not advance
  env->draw();
  env->advance(Clock(true, 0.1));
  env->advance(Clock(true, 0.2));
  env->draw();  // a frame that draws nothing keeps the time
  env->advance(Clock(false, 0.7));
  env->advance(Clock(true, 0.05));
  env->render(14);
  ASSERT_EQ(probe->steps.size(), 1u);
  EXPECT_NEAR(probe->steps[0], 0.35, 1e-12);
  EXPECT_EQ(probe->ops.size(), 2u);  // layer 6 in pass 14, once per frame that drew
  env->render(9);                    // the same frame: no second update
  EXPECT_EQ(probe->steps.size(), 1u);
}

TEST_F(EffectEnvironment, LayersPerPass) {
  auto env = std::make_shared<effect::effect_environment_t>();
  auto* one = new Probe(1);
  auto* three = new Probe(3);
  auto* four = new Probe(4);
  auto* zero = new Probe(0);
  auto* screen = new Probe(8);
  UpdateEffects(0);
  env->draw();
  env->render(8);
  EXPECT_EQ(one->ops.size(), 2u);  // twice in succession
  env->render(12);
  ASSERT_EQ(four->ops.size(), 2u);
  EXPECT_EQ(four->ops[0], D3DTOP_MODULATE2X);
  EXPECT_NE(four->ops[1], D3DTOP_MODULATE2X);
  env->render(9);
  env->render(13);
  EXPECT_EQ(three->ops.size(), 2u);  // passes 9 and 13
  EXPECT_EQ(zero->ops.size(), 1u);
  env->render(3);  // another pass draws nothing
  EXPECT_EQ(zero->ops.size(), 1u);
  effect::effect_environment_t::screen_render_t render(env.get());
  render.draw();
  EXPECT_EQ(screen->ops.size(), 1u);
}

TEST_F(EffectEnvironment, AttachRegistersEveryPart) {
  struct Advancables : advancer::advancables_t {};
  Advancables advancables;
  enumeratable::enumeratables_t<renderer::renderable_t> renderables;
  enumeratable::enumeratables_t<drawer::drawable_t> sceneDrawables, drawables;
  auto env = std::make_shared<effect::effect_environment_t>();
  env->attach(env, advancables, renderables, sceneDrawables, drawables);
  ASSERT_NE(env->screen_render, nullptr);
  EXPECT_EQ(advancables.size() + advancables.pending_size(), 1u);
  EXPECT_EQ(renderables.size() + renderables.pending_size(), 1u);
  EXPECT_EQ(sceneDrawables.size() + sceneDrawables.pending_size(), 1u);
  EXPECT_EQ(drawables.size() + drawables.pending_size(), 2u);
}

TEST_F(EffectEnvironment, LaunchedEffectsAreHeldAndAdvancedWithTheFullStep) {
  SetSmokeMarkerMaker(nullptr);  // the stand-in marker, which stands in the table for 1 s
  EffectRequest request;
  request.number = 5;
  CEffect* table = effect::launch_effect(request);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(effect::is_listed(table));
  EXPECT_TRUE(effect::owned_effects.empty());
  std::shared_ptr<CEffect> shared = effect::launch_shared_effect(request);
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(effect::is_listed(shared.get()));
  EXPECT_TRUE(shared->flags & CEffect::kHeld);
  ASSERT_EQ(effect::watched_effects.size(), 1u);
  effect::advance_held_effects(0.4);
  EXPECT_DOUBLE_EQ(shared->time, 0.4);
  effect::advance_held_effects(0.7);  // past its life: no longer advanced, still alive
  EXPECT_TRUE(effect::watched_effects.empty());
  effect::advance_held_effects(0.5);
  EXPECT_DOUBLE_EQ(shared->time, 1.1);
  request.number = 13768;  // makes nothing
  EXPECT_EQ(effect::launch_effect(request), nullptr);
  EXPECT_EQ(effect::launch_shared_effect(request), nullptr);
}

TEST_F(EffectEnvironment, AResetDuringAnUpdateLeavesNoHeldPointerBehind) {
  auto env = std::make_shared<effect::effect_environment_t>();
  auto* held = new Probe(0);
  effect::listed_effects.emplace_back(held);  // a held effect that stands in the table
  auto* resetter = new Probe(0);
  UpdateEffects(0);
  resetter->hook = [] { ResetEffects(); };
  env->advance(Clock(true, 0.1));  // advances the held one once
  EXPECT_EQ(effect::listed_effects.size(), 1u);
  env->render(14);  // the update asks for a reset; it runs after the pass
  EXPECT_EQ(g_effectList.Count(), 0);
  EXPECT_TRUE(effect::listed_effects.empty());
  env->advance(Clock(true, 0.1));  // nothing dangling to advance
}

// A held effect outside the table (a set trap draws its own pieces) is drawn in its layer's
// pass once its update has shown it, even when no effect of the table stands on that layer.
TEST_F(EffectEnvironment, HeldEffectsOutsideTheTableAreDrawnInTheirLayersPass) {
  auto env = std::make_shared<effect::effect_environment_t>();
  auto five = std::make_shared<Probe>(5, 0);  // not entered
  auto six = new Probe(6, 0);
  effect::watched_effects.push_back(five);
  effect::owned_effects.emplace_back(six);
  env->draw();
  env->render(13);
  env->render(14);
  EXPECT_TRUE(five->ops.empty());  // not shown before its first update
  EXPECT_TRUE(six->ops.empty());
  env->advance(Clock(true, 0.1));
  env->draw();
  env->render(13);
  env->render(14);
  ASSERT_EQ(five->ops.size(), 1u);
  EXPECT_EQ(five->ops[0], D3DTOP_MODULATE2X);  // with layer 5's states
  EXPECT_EQ(six->ops.size(), 1u);
  env->render(12);  // another layer's pass leaves them alone
  EXPECT_EQ(five->ops.size(), 1u);
  EXPECT_EQ(six->ops.size(), 1u);
}

// Given up, a held effect is told to end (alpha 0) and kept, advanced and drawn, until its
// update ends it; the environment's end deletes whatever it still holds.
TEST_F(EffectEnvironment, AnEndedEffectLivesUntilItsUpdateEndsItAndNoneOutlivesTheEnvironment) {
  struct Fading : Probe {
    Fading(int* deleted) : Probe(5, 0), deleted(deleted) {}
    ~Fading() override { ++*deleted; }
    void SetAlpha(unsigned value) override {
      told.push_back(value);
      finish_after = 2;
    }
    bool Update(double step) override {
      Probe::Update(step);
      return finish_after < 0 || --finish_after > 0;
    }
    std::vector<unsigned> told;
    int finish_after = -1;
    int* deleted;
  };
  int deleted = 0;
  effect::end_held_effect(nullptr);  // nothing to end
  EXPECT_TRUE(effect::ending_effects.empty());
  {
    auto env = std::make_shared<effect::effect_environment_t>();
    auto ending = std::make_shared<Fading>(&deleted);
    effect::end_held_effect(ending);
    EXPECT_EQ(ending->told, std::vector<unsigned>{0});
    const std::weak_ptr<CEffect> watch = ending;
    ending.reset();
    env->advance(Clock(true, 0.1));
    EXPECT_FALSE(watch.expired());
    env->advance(Clock(false, 0.1));  // the clock stands: it waits
    EXPECT_FALSE(watch.expired());
    env->advance(Clock(true, 0.1));  // ended by its update
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(effect::ending_effects.empty());

    // Still burning when the battle ends: an owned emitter and one told to end that never does.
    effect::owned_effects.emplace_back(new Fading(&deleted));
    auto stubborn = std::make_shared<Fading>(&deleted);
    effect::end_held_effect(stubborn);
    stubborn->finish_after = -1;
    stubborn.reset();
    env->advance(Clock(true, 0.1));
    EXPECT_EQ(deleted, 1);
  }
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(effect::owned_effects.empty());
  EXPECT_TRUE(effect::ending_effects.empty());
}

TEST(EffectDispatcher, NamesAndUnknownNumbersGiveTheMarker) {
  ResetEffects();
  EffectRequest request;
  request.number = 77;
  for (const char* name : {"twinkle", "TWINKLE", "Twinkle"}) {
    CreateEffectByName(name, request);
    EXPECT_EQ(request.number, 10006) << name;
  }
  CreateEffectByName("warppoint", request);
  EXPECT_EQ(request.number, 10007);
  CEffect* marker = CreateEffectByName("nothing of the kind", request);
  EXPECT_EQ(request.number, 0);
  EXPECT_NE(marker, nullptr);  // the smoke marker or its stand-in, handed back
  request.number = 13768;
  EXPECT_EQ(CreateEffect(request), nullptr);
  ResetEffects();
}

}  // namespace
