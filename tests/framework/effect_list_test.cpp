// The effect table: entering and leaving, slot reuse, the first step 0, delays, update and
// draw masks, layer passes, held effects and the reset.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/effect/effect.h"
#include "framework/effect/sound_cue.h"

namespace {

// A recording effect: it keeps the steps it was given and adds its name to a log shared by several
// probes, so a test can check the order in which the table ran them. Entering happens in the base
// constructor, so a plain new is enough to put one in the table, which then deletes it unless it
// is held.
struct Probe : CEffect {
  Probe(int layer, std::vector<std::string>* log, std::string name, double start = 0.0, int mode = 1)
      : CEffect(layer, start, mode), log(log), name(std::move(name)) {}
  ~Probe() override {
    // The flag lives outside the probe because the probe itself can't be read once it is gone.
    if (deleted) *deleted = true;
  }
  bool Update(double step) override {
    steps.push_back(step);
    if (log) log->push_back(name);
    // The hook runs inside the pass, after the name is logged, so whatever it makes or resets
    // happens while the table is being walked.
    if (hook) hook(step);
    return !finish;
  }
  bool Draw() override {
    ++draws;
    if (log) log->push_back("draw " + name);
    return true;
  }
  std::vector<std::string>* log;
  std::string name;
  std::vector<double> steps;
  std::function<void(double)> hook;
  bool finish = false;
  bool* deleted = nullptr;
  int draws = 0;
};

// The table, the masks and the cue volume are globals, so each test starts and ends with a reset;
// otherwise leftover effects would shift the slot numbers that the tests expect.
class EffectList : public ::testing::Test {
 protected:
  void SetUp() override { ResetEffects(); }
  void TearDown() override {
    ResetEffects();
    // One test narrows this mask, and it is put back here as well so that later tests update every
    // group.
    g_effectUpdateMask = 0xFFFFFFFFu;
  }
  std::vector<std::string> log;
};

TEST_F(EffectList, EffectsEnterFromTheirConstructorAndReuseTheSlotFreedLast) {
  auto* a = new Probe(5, &log, "a");
  auto* b = new Probe(5, &log, "b");
  auto* c = new Probe(16, &log, "c");
  EXPECT_EQ(a->slot, 0);
  EXPECT_EQ(c->slot, 2);
  EXPECT_EQ(g_effectList.LayerCount(5), 2);
  EXPECT_EQ(a->flags & CEffect::kEntered, CEffect::kEntered);
  // The order matters: slot 0 is freed first and slot 2 second, so the next effect in the default
  // mode takes 2 and leaves 0 free.
  delete a;
  delete c;
  EXPECT_EQ(g_effectList.At(0), nullptr);
  EXPECT_EQ(g_effectList.LayerCount(5), 1);
  auto* d = new Probe(5, &log, "d");
  EXPECT_EQ(d->slot, 2);  // the slot of the one deleted last
  auto* e = new Probe(5, &log, "e", 0.0, 3);
  EXPECT_EQ(e->slot, 3);  // appended, the free slot 0 left alone
  auto* f = new Probe(1, &log, "f", 0.0, 5);
  EXPECT_EQ(f->slot, 4);  // layer 1 appends in mode 5
  // Mode 0 keeps the effect out of the table: it has no slot and no flags, and the test must
  // delete it itself.
  auto* g = new Probe(4, &log, "g", 0.0, 0);
  EXPECT_EQ(g->slot, -1);
  EXPECT_EQ(g->flags, 0u);
  delete g;
  // Count is the extent of the table, not the number of live effects: slots 0 to 4 make five,
  // though slot 0 is empty.
  EXPECT_EQ(g_effectList.Count(), 5);
  (void)b;
}

TEST_F(EffectList, TheFirstUpdateHasStepZeroAndOnlyRunningEffectsDraw) {
  auto* a = new Probe(1, &log, "a");
  // An effect that has not had its first update is not running yet, so the draw pass passes over
  // it.
  DrawEffects(1, 0xFFFFFFFFu);
  EXPECT_EQ(a->draws, 0);
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  // The first 0.1 is replaced by 0, so two updates bring the time to 0.1 and not 0.2.
  EXPECT_EQ(a->steps, (std::vector<double>{0.0, 0.1}));
  EXPECT_DOUBLE_EQ(a->time, 0.1);
  DrawEffects(1, 0xFFFFFFFFu);
  EXPECT_EQ(a->draws, 1);
  DrawEffects(1, 2);  // mask shares no bit with the draw mask 1
  EXPECT_EQ(a->draws, 1);
}

TEST_F(EffectList, ADelayedEffectWaitsThenStartsAtExactlyZeroWithStepZero) {
  // A negative start time is a delay. Steps of 0.125 are exact in binary, so three of them leave
  // -0.125 and the fourth lands on 0 without rounding.
  auto* a = new Probe(1, &log, "a", -0.5);
  for (int i = 0; i < 3; ++i) UpdateEffects(0.125);
  EXPECT_TRUE(a->steps.empty());
  DrawEffects(1, 0xFFFFFFFFu);
  EXPECT_EQ(a->draws, 0);
  UpdateEffects(0.125);  // reaches zero after 0.5 s of steps
  EXPECT_EQ(a->steps, (std::vector<double>{0.0}));
  EXPECT_EQ(a->time, 0.0);
  UpdateEffects(0.125);
  EXPECT_EQ(a->steps, (std::vector<double>{0.0, 0.125}));
}

TEST_F(EffectList, EffectsOutsideThePassMaskKeepTheirTimeButStillUpdate) {
  auto* battle = new Probe(16, &log, "battle");
  auto* scene = new Probe(16, &log, "scene");
  scene->updateMask = CEffect::kSceneObject;
  UpdateEffects(0.1);
  g_effectUpdateMask = CEffect::kSceneObject;  // the scenario's pass
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  g_effectUpdateMask = 0xFFFFFFFFu;
  // The first 0 is the usual first step; the other two come from the passes whose mask leaves this
  // effect out, which still call its update but give it no time.
  EXPECT_EQ(battle->steps, (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(battle->time, 0.0);
  EXPECT_EQ(scene->steps, (std::vector<double>{0.0, 0.1, 0.1}));
}

TEST_F(EffectList, EffectsMadeDuringThePassWaitForTheNextUnlessTheyTakeAFreedSlotAbove) {
  auto* first = new Probe(16, &log, "first");
  auto* gap = new Probe(16, &log, "gap");
  new Probe(16, &log, "third");
  delete gap;  // frees slot 1, above the running index 0
  Probe* reused = nullptr;
  Probe* appended = nullptr;
  first->hook = [&](double) {
    // The hook runs at each update, so this guard makes it spawn only once.
    if (reused) return;
    reused = new Probe(16, &log, "reused");
    appended = new Probe(16, &log, "appended");
  };
  // The pass stands at index 0 when the hook runs. The probe in slot 1 is still ahead and gets
  // updated now, while the one appended in slot 3 lies past the end this pass covers.
  UpdateEffects(0.1);
  EXPECT_EQ(reused->slot, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "reused", "third"}));
  EXPECT_TRUE(appended->steps.empty());
  UpdateEffects(0.1);
  EXPECT_EQ(appended->steps, (std::vector<double>{0.0}));
  EXPECT_EQ(reused->steps, (std::vector<double>{0.0, 0.1}));
}

TEST_F(EffectList, SpawnedEffectsInheritUpdateGroupTwoAndTheCueVolumeOfTheirParent) {
  auto* parent = new Probe(16, &log, "parent");
  parent->updateMask = CEffect::kUpdateGroup2;
  parent->cueVolume = 40;
  Probe* child = nullptr;
  parent->hook = [&](double) {
    if (!child) child = new Probe(16, &log, "child");
  };
  // The child is made during the parent's update, which is when the parent's group and cue volume
  // are lent to new effects.
  UpdateEffects(0.1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->updateMask, unsigned{CEffect::kUpdateGroup2});
  EXPECT_EQ(child->cueVolume, 40);
  // Both globals are back at their defaults after the pass, so effects made outside an update
  // inherit nothing.
  EXPECT_FALSE(g_effectSpawnGroup2);
  EXPECT_EQ(g_effectCueVolume, 100);
}

TEST_F(EffectList, AFinishedEffectIsDeletedUnlessAnOwnerHoldsIt) {
  bool deleted = false, heldDeleted = false;
  auto* a = new Probe(5, &log, "a");
  a->deleted = &deleted;
  a->finish = true;
  CEffectHolder holder;
  auto* held = new Probe(5, &log, "held");
  held->deleted = &heldDeleted;
  held->finish = true;
  holder.Hold(held);
  UpdateEffects(0.1);
  // Both probes end in the same pass. The one without an owner is deleted, while the held one only
  // leaves its slot and layer and stays alive for its holder, still flagged as running.
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(heldDeleted);
  EXPECT_EQ(held->flags & CEffect::kEntered, 0u);
  EXPECT_NE(held->flags & CEffect::kRunning, 0u);
  EXPECT_EQ(g_effectList.LayerCount(5), 0);
  holder.DeleteAll();
  EXPECT_TRUE(heldDeleted);
}

TEST_F(EffectList, AResetDeletesHeldEffectsStillInTheTableAndTheirHolderForgetsThem) {
  CEffectHolder holder;
  auto* held = new Probe(5, &log, "held");
  holder.Hold(held);
  ResetEffects();
  // The reset has deleted the effect, so a pointer left in the holder would dangle and could be
  // deleted a second time.
  EXPECT_TRUE(holder.Effects().empty());
}

TEST_F(EffectList, LayerTwoAndFiveDrawTheLayerThreeEffectsAfterTheirOwn) {
  auto* three = new Probe(3, &log, "three");
  auto* five = new Probe(5, &log, "five");
  UpdateEffects(0.1);
  log.clear();
  DrawEffects(2, 0xFFFFFFFFu);  // nothing on layer 2, one on layer 3
  EXPECT_EQ(log, (std::vector<std::string>{"draw three"}));
  log.clear();
  DrawEffects(5, 0xFFFFFFFFu);
  EXPECT_EQ(log, (std::vector<std::string>{"draw five", "draw three"}));
  // The recorded layer stays the one asked for, even though layer 3 was drawn after it.
  EXPECT_EQ(g_effectDrawLayer, 5);
  log.clear();
  DrawEffects(16, 0xFFFFFFFFu);
  DrawEffects(17, 0xFFFFFFFFu);  // no such layer
  EXPECT_TRUE(log.empty());
  (void)three;
  (void)five;
}

TEST_F(EffectList, AResetAskedDuringAnUpdateRunsWhenThePassEnds) {
  bool deleted = false;
  auto* a = new Probe(16, &log, "a");
  auto* b = new Probe(16, &log, "b");
  b->deleted = &deleted;
  // Carried out at once, the reset would delete this probe while its own Update is still on the
  // stack, so it is put off until the pass is over.
  a->hook = [&](double) { ResetEffects(); };
  UpdateEffects(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));  // b still updated in this pass
  EXPECT_TRUE(deleted);
  EXPECT_EQ(g_effectList.Count(), 0);
}

TEST_F(EffectList, ResetEmptiesTheTableAndRestoresTheCueVolume) {
  for (int i = 0; i < 5; ++i) new Probe(i, &log, "x");
  // This leaves a free slot behind, so the check on FreeCount shows that the reset clears the free
  // slots too.
  delete g_effectList.At(2);
  g_effectCueVolume = 30;
  TryHoldSoundCue("ef073");
  ResetEffects();
  EXPECT_EQ(g_effectList.Count(), 0);
  EXPECT_EQ(g_effectList.FreeCount(), 0u);
  EXPECT_EQ(g_effectCueVolume, 100);
  EXPECT_FALSE(IsSoundCueHeld("ef073"));
  for (int layer = 0; layer < kEffectLayerCount; ++layer) EXPECT_EQ(g_effectList.LayerCount(layer), 0);
}

}  // namespace
