/*
 * Checks how an articulated model turns elapsed seconds into a playback time, a frame number and a
 * running state. The fixture writes small animation packs and a project, then loads them as one
 * model. Tests look up a pair of pack and animation, hand it to SetAnimation, advance it with
 * Update and read the clock back. The end hook is called from inside Update, so it can change the
 * animation, or drop the model, while a step is under way.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "articulated_fixture.h"

namespace {

using articulated::AnimationPair;
using articulated::CArticulated;

class ArticulatedClock : public ArticulatedFixture {
 protected:
  void SetUp() override {
    ArticulatedFixture::SetUp();
    // Each pack has the same single part, since only the timing of its animations matters here.
    auto pack = [&](const std::string& name, const std::string& animes) {
      Put("articulated/" + name + ".ssae", "<SpriteStudioAnimePack><name>" + name + "</name>" +
                                               Model(Part("a", 0, -1)) + "<animeList>" + animes +
                                               "</animeList></SpriteStudioAnimePack>");
    };
    // An animation lasts frames / fps seconds: "idle" 1 s, "Run" 2 s, "blink" 0.05 s.
    auto anime = [](const std::string& name, int fps, int frames) {
      return "<anime><name>" + name + "</name><settings><fps>" + std::to_string(fps) + "</fps><frameCount>" +
             std::to_string(frames) + "</frameCount></settings><partAnimes>" + PartAnime("a", "") +
             "</partAnimes></anime>";
    };
    // The empty pack is listed first in the project, so the default choice has to skip it. "solo"
    // names both a pack and an animation of main, and "idle" exists in two packs; the name tests
    // depend on both clashes.
    pack("empty", "");
    pack("main", anime("idle", 10, 10) + anime("solo", 10, 10) + anime("Run", 10, 20) + anime("blink", 20, 1));
    pack("solo", anime("jump", 10, 5));
    pack("extra", anime("run2", 10, 10) + anime("idle", 30, 30));
    Put("articulated/clock.sspj", Project({}, {"empty.ssae", "main.ssae", "solo.ssae", "extra.ssae"}));
    model_ = Make("clock");
    ASSERT_TRUE(model_);
  }

  // Case is ignored in the lookup: "run" finds "Run".
  AnimationPair Named(const char* pack, const char* animation) const { return model_->FindAnimation(pack, animation); }

  // The only lasting owner of the model. The test that destroys it from the end hook relies on
  // this, so the fixture must keep no second shared pointer.
  std::shared_ptr<CArticulated> model_;
};

TEST_F(ArticulatedClock, TheFirstUpdateStartsTheFirstAnimationLooping) {
  EXPECT_EQ(model_->CurrentPack()->name, "main");  // "empty" has no animation
  EXPECT_EQ(model_->CurrentAnimation()->name, "idle");
  EXPECT_FALSE(model_->Running());
  // The model stands still until the first Update, which starts it and also spends its whole step:
  // 0.25 s at 10 fps is 2.5, so frame 2.
  model_->Update(0.25);
  EXPECT_TRUE(model_->Running());
  EXPECT_TRUE(model_->Looping());
  EXPECT_DOUBLE_EQ(model_->Time(), 0.25);
  EXPECT_EQ(model_->Frame(), 2);
  model_->Update(0.8);  // wraps: 1.05 s in a 1 s animation
  EXPECT_NEAR(model_->Time(), 0.05, 1e-12);
  EXPECT_EQ(model_->Frame(), 0);
}

TEST_F(ArticulatedClock, NamesResolveByPackThenCurrentPackThenOthers) {
  struct Case {
    const char* name;
    const char* pack;       // null: no pack
    const char* animation;  // null: no animation
  };
  // A known pack with an unknown animation still returns the pack, with a null animation; an
  // unknown pack returns two nulls. Names without a colon are resolved while main is the current
  // pack.
  const Case cases[] = {
      {"main:RUN", "main", "Run"},
      {"MAIN:nothing", "main", nullptr},
      {"nothing:idle", nullptr, nullptr},
      {"solo", "solo", "jump"},  // a pack with one animation wins over main's "solo"
      {"idle", "main", "idle"},  // the current pack before the others
      {"run2", "extra", "run2"},
      {"jump", "solo", "jump"},
      {"missing", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnimationPair pair = model_->ResolveAnimation(c.name);
    EXPECT_EQ(pair.first ? pair.first->name : std::string(), c.pack ? c.pack : "");
    EXPECT_EQ(pair.second ? pair.second->name : std::string(), c.animation ? c.animation : "");
  }
}

TEST_F(ArticulatedClock, SetAnimationWithoutAnAnimationKeepsTheCurrentOne) {
  model_->Update(0.1);
  // This pair has a pack but no animation, so it is refused as a whole: neither the animation nor
  // the running state changes.
  EXPECT_FALSE(model_->SetAnimation(model_->ResolveAnimation("main:nothing"), true, 0));
  EXPECT_EQ(model_->CurrentAnimation()->name, "idle");
  EXPECT_TRUE(model_->Running());
}

TEST_F(ArticulatedClock, StartTimesBeyondTheEndAndBeforeTheStart) {
  // Without looping, a start past the end is already finished, on the last frame and with the time
  // at the full length. With looping it wraps: 5 s in a 2 s animation is 1 s, frame 10.
  ASSERT_TRUE(model_->SetAnimation(Named("main", "run"), false, 5.0));  // 2 s long, not looping
  EXPECT_FALSE(model_->Running());
  EXPECT_EQ(model_->Frame(), 19);
  EXPECT_DOUBLE_EQ(model_->Time(), 2.0);
  ASSERT_TRUE(model_->SetAnimation(Named("main", "run"), true, 5.0));
  EXPECT_DOUBLE_EQ(model_->Time(), 1.0);
  EXPECT_EQ(model_->Frame(), 10);
  // A negative start acts as a delay, with frame 0 shown meanwhile. The time goes from -0.5 to
  // -0.2 and then to 0.2, which is frame 2.
  ASSERT_TRUE(model_->SetAnimation(Named("main", "run"), false, -0.5));
  EXPECT_EQ(model_->Frame(), 0);
  model_->Update(0.3);
  EXPECT_EQ(model_->Frame(), 0);  // still before the start
  model_->Update(0.4);
  EXPECT_EQ(model_->Frame(), 2);
}

TEST_F(ArticulatedClock, ANonLoopingAnimationStopsJustBeforeItsEnd) {
  ASSERT_TRUE(model_->SetAnimation(Named("main", "idle"), false, 0));
  model_->Update(3.0);
  EXPECT_FALSE(model_->Running());
  EXPECT_EQ(model_->Frame(), 9);
  // The time stops at the largest double below 1.0. At exactly 1.0, time * fps would give 10, one
  // past the last frame, 9.
  EXPECT_EQ(model_->Time(), std::nextafter(1.0, 0.0));
  model_->Update(1.0);  // stopped: nothing moves
  EXPECT_EQ(model_->Frame(), 9);
}

TEST_F(ArticulatedClock, NoTimeOrNoSpeedDoesNothing) {
  model_->Update(0.5);
  const double time = model_->Time();
  // Zero and negative steps are ignored rather than run backwards, and a speed of 0 holds the
  // clock. Otherwise speed multiplies the step: 0.1 s at speed 2 moves 0.2 s.
  model_->Update(0);
  model_->Update(-1);
  model_->speed = 0;
  model_->Update(1);
  EXPECT_EQ(model_->Time(), time);
  model_->speed = 2;
  model_->Update(0.1);
  EXPECT_DOUBLE_EQ(model_->Time(), time + 0.2);
}

TEST_F(ArticulatedClock, TheEndHookSeesTheTimeLeftOverAndItsNewAnimationTakesTheRest) {
  // "blink" lasts 1/20 s. Update(0.1) runs a 1/15 s step, which ends it, then a 1/30 s step.
  ASSERT_TRUE(model_->SetAnimation(Named("main", "blink"), false, 0));
  std::vector<double> leftovers;
  // The hook learns how far the step went past the end, about 0.0667 - 0.05 = 0.0167 s. That part
  // is only reported: the new animation starts at the 0 given here and gets just the remaining
  // step of about 0.0333 s.
  model_->endHook = [&](const std::shared_ptr<CArticulated>& self, double leftover) {
    EXPECT_EQ(self, model_);
    leftovers.push_back(leftover);
    self->SetAnimation(self->FindAnimation("main", "idle"), true, 0);
  };
  model_->Update(0.1);
  ASSERT_EQ(leftovers.size(), 1u);
  const double first = 0.06666666666666667;
  // Compared exactly, so the expected value takes whole lengths off the step with the same
  // arithmetic instead of a rounded constant.
  EXPECT_EQ(leftovers[0], first - std::trunc(first / 0.05) * 0.05);
  EXPECT_EQ(model_->CurrentAnimation()->name, "idle");
  EXPECT_DOUBLE_EQ(model_->Time(), 0.1 - first);
  EXPECT_TRUE(model_->Running());
}

TEST_F(ArticulatedClock, AnEndHookThatDropsTheLastOwnerStopsTheUpdate) {
  ASSERT_TRUE(model_->SetAnimation(Named("main", "blink"), false, 0));
  int calls = 0;
  // A weak pointer watches the model without owning it, so it cannot keep it alive.
  std::weak_ptr<CArticulated> watch = model_;
  model_->endHook = [&](const std::shared_ptr<CArticulated>& self, double) {
    ++calls;
    self->SetAnimation(self->FindAnimation("main", "blink"), false, 0);  // would end again next slice
    // From here on only references held by the running Update keep the model alive. It must end
    // its loop instead of taking the next slice, in which the restarted "blink" would call the
    // hook a second time.
    model_.reset();
  };
  // Calling through a raw pointer adds no owner on the test's side, so the model can be gone once
  // Update returns.
  CArticulated* raw = model_.get();
  raw->Update(0.3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(watch.expired());
}

TEST_F(ArticulatedClock, WithoutAHookALongStepIsOneStep) {
  ASSERT_TRUE(model_->SetAnimation(Named("main", "blink"), false, 0));
  // The step is six times the length of "blink", yet without a hook it simply ends the animation
  // on its only frame, 0.
  model_->Update(0.3);
  EXPECT_FALSE(model_->Running());
  EXPECT_EQ(model_->Frame(), 0);
  EXPECT_EQ(model_->LastFrame(), 0);
}

}  // namespace
