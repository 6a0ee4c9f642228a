/*
 * Drives sprites through short command texts and checks what time does to them: the pattern shown,
 * movement, events, sounds, callbacks and sprite lifetime. A test builds a sprite, installs
 * callbacks, starts an animation with SetAnimation and then advances it with StepAnimation, or
 * with StepAllSprites for the pass over all sprites. Callbacks receive their test's local state
 * through a void pointer, so that state has to outlive the stepping. Several callbacks delete or
 * reload sprites in the middle of a step, and there the sprite count and StepAnimation's result
 * show what survived.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/settings.h"
#include "sprite_fixture.h"

namespace {

class SpriteStep : public SpriteFixture {};

constexpr std::uint32_t kPlay = kSpriteVisible | kSpritePlaying;
constexpr std::uint32_t kPlayLoop = kPlay | kSpriteLoop;

// In the first case the time runs 0, 0.15, 0.30, 0.45 over four frames of 0.1 s. At 0.30 frame 3
// still shows, and 0.45 passes the end at 0.4, so the loop wraps to 0.05 and pattern 1. Without
// the loop flag the last pattern stays and the playing flag is cleared.
TEST_F(SpriteStep, PatternsFollowTheFrameDurationsAndWrapOrStopAtTheEnd) {
  struct Case {
    const char* text;
    std::uint32_t flags;
    double start;
    double step;
    std::vector<std::uint32_t> patterns;  // after SetAnimation, then after each step
    bool playingAtEnd;
  } cases[] = {
      {"s100 p1-4", kPlayLoop, 0, 0.15, {1, 2, 3, 1}, true},
      {"s100 p1-4", kPlay, 0, 0.15, {1, 2, 3, 4}, false},
      {"s100 p1-4", kPlay, 0.25, 0.1, {3, 4, 4}, false},
      // A list ends only once its time is strictly exceeded.
      {"s50 p1 s100 p2,3", kPlayLoop, 0, 0.05, {1, 1, 2, 2, 3, 3}, true},
      {"p7", kPlayLoop, 0, 0.03, {7, 7, 7}, true},
      {"s100 p1-4", kSpriteVisible, 0, 0.15, {0xFFFFFFFF, 0xFFFFFFFF}, false},
  };
  for (const Case& c : cases) {
    ISprite* s = Make(c.text);
    ASSERT_TRUE(s->SetAnimation("a", c.flags, c.start)) << c.text;
    // SetAnimation already picks the pattern for the start time, so a start of 0.25 shows pattern
    // 3 before any step.
    std::vector<std::uint32_t> got = {s->pattern};
    for (std::size_t i = 1; i < c.patterns.size(); ++i) {
      EXPECT_TRUE(s->StepAnimation(c.step));
      got.push_back(s->pattern);
    }
    EXPECT_EQ(got, c.patterns) << c.text << " flags " << c.flags << " start " << c.start;
    EXPECT_EQ((s->flags & kSpritePlaying) != 0, c.playingAtEnd) << c.text;
    delete s;
  }
}

std::int32_t CountEnds(ISprite*, double, void* count) {
  ++*static_cast<int*>(count);
  return 1;
}

// Frames last 20 ms when the text sets no duration, so a pass takes 0.08 s. A step of 1.0 s holds
// 12 whole passes (0.96 s) and leaves 0.04 s in the current one. The animation is found as both
// "A" and "a".
TEST_F(SpriteStep, ALongStepRunsTheEndOncePerWholePass) {
  ISprite* s = Make("p1-4");
  int ends = 0;
  s->endCallback = CountEnds;
  s->endArgument = &ends;
  ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
  EXPECT_TRUE(s->StepAnimation(1.0));
  EXPECT_EQ(ends, 12);
  EXPECT_NEAR(s->elapsed, 0.04, 1e-9);
  EXPECT_NEAR(s->listTime, 0.04, 1e-9);
  EXPECT_DOUBLE_EQ(s->GetAnimationLength(nullptr), 0.08);
  EXPECT_DOUBLE_EQ(s->GetAnimationLength("a"), 0.08);
}

// A movement is divided among the frames listed before it: m8,0 after p1-4 adds 2 per frame, and a
// second pass continues from 8 to 16. Mirroring negates the SPA offsets, so -8 in y becomes +2 per
// frame and 16 after eight. The SPX case keeps its sign under the mirror flag and its fractions
// are not truncated.
TEST_F(SpriteStep, MovementIsSpreadOverTheFramesAndFollowsMirroring) {
  struct Case {
    const char* text;
    const char* magic;
    std::uint32_t mirror;
    std::vector<float> xs;  // offset x (SPA) or position x (SPX) in the middle of each 20 ms frame
    float last;             // offset y (SPA) or position z (SPX) at the end
  } cases[] = {
      {"p1-4 m8,0", "SPA4", 0, {2, 4, 6, 8, 10, 12, 14, 16}, 0},
      {"p1-4 m8,0", "SPA4", kSpriteMirrorX, {-2, -4, -6, -8, -10, -12, -14, -16}, 0},
      // Each frame's share is truncated on its own: 1.25 moves by 1 at a time.
      {"p1-4 m5,-8", "SPA4", kSpriteMirrorY, {1, 2, 3, 4, 5, 6, 7, 8}, 16},
      {"p1-4 m1,0,2", "SPX4", kSpriteMirrorX, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2}, 4},
      // Without frames to spread over, the movement is dropped.
      {"m8,8 p1-4", "SPA4", 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ISprite* s = Make(c.text, c.magic);
    // Starting at 0.01 and stepping by 0.02 samples the middle of the 20 ms frames, away from
    // their boundaries, where rounding could pick either neighbour.
    ASSERT_TRUE(s->SetAnimation("A", kPlayLoop | c.mirror, 0.01));
    const float* x = s->data->spx ? s->position : s->offset;
    std::vector<float> got = {x[0]};
    while (got.size() < c.xs.size()) {
      s->StepAnimation(0.02);
      got.push_back(x[0]);
    }
    EXPECT_EQ(got, c.xs) << c.text << " mirror " << c.mirror;
    EXPECT_EQ(s->data->spx ? s->position[2] : s->offset[1], c.last) << c.text;
    delete s;
  }
}

TEST_F(SpriteStep, SpeedScalesTimeAndAZeroStepDoesNothing) {
  ISprite* s = Make("s100 p1-4");
  ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
  // At half speed a step of 0.15 counts as 0.075, still within the first 0.1 s frame; the second
  // brings elapsed to 0.15 and pattern 2.
  s->speed = 0.5f;
  EXPECT_TRUE(s->StepAnimation(0.15));
  EXPECT_EQ(s->pattern, 1u);
  EXPECT_TRUE(s->StepAnimation(0.15));
  EXPECT_EQ(s->pattern, 2u);
  EXPECT_DOUBLE_EQ(s->elapsed, 0.15);
  s->drawn = 1;
  EXPECT_TRUE(s->StepAnimation(0));
  EXPECT_EQ(s->pattern, 2u);
  EXPECT_DOUBLE_EQ(s->elapsed, 0.15);
  // Even a step of zero clears the drawn mark.
  EXPECT_EQ(s->drawn, 0);
  // An unknown name changes nothing.
  EXPECT_FALSE(s->SetAnimation("nope", kPlay, 0));
  EXPECT_EQ(s->animationName, "A");
  EXPECT_EQ(s->flags, kPlayLoop);
  EXPECT_DOUBLE_EQ(s->speed, 0.5);
}

struct Log {
  std::vector<std::pair<std::int32_t, std::uint32_t>> events;  // (event, pattern then)
  std::int32_t answer = 1;
};

// The answer decides the sprite's fate: 1 lets the step go on, 0 has the sprite deleted. The
// pattern is stored because an event fires before the next frame's pattern is set.
std::int32_t RecordEvent(ISprite* s, std::int32_t event, void* log) {
  static_cast<Log*>(log)->events.emplace_back(event, s->pattern);
  return static_cast<Log*>(log)->answer;
}

TEST_F(SpriteStep, EventsAndSoundsFireOnTheirFrames) {
  const int savedLevel = g_SoundEffectLevel;
  g_SoundEffectLevel = 8000;
  ISprite* s = Make("s100 p1 a (se001) 2 3 c(se002)");
  Log log;
  s->eventCallback = RecordEvent;
  s->eventArgument = &log;
  ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(resources_.plays.empty());
  s->StepAnimation(0.11);  // frame 2: the event and sound before it fire first
  EXPECT_EQ(log.events, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, 1}}));
  EXPECT_EQ(resources_.plays, (std::vector<std::string>{"se001"}));
  EXPECT_EQ(resources_.volumes, (std::vector<LONG>{-2000}));
  s->StepAnimation(0.1);  // frame 3
  s->StepAnimation(0.1);  // the list's time is up: the trailing event fires while finishing
  EXPECT_EQ(log.events, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, 1}, {2, 3}}));
  // Sounds are not played while catching up.
  EXPECT_EQ(resources_.plays, (std::vector<std::string>{"se001"}));
  // A long step catches up over the next pass: its events fire, its sounds do not.
  s->StepAnimation(0.35);
  // The last step began at 0.01 and ran to 0.36, past the end at 0.3. That pass adds events 0 and
  // 2, and the remaining 0.06 lies in frame 1, before event 0 is due again.
  EXPECT_EQ(log.events.size(), 4u);
  EXPECT_EQ(resources_.plays.size(), 1u);
  g_SoundEffectLevel = savedLevel;
}

TEST_F(SpriteStep, AnEventAnsweredWithZeroDeletesTheSprite) {
  ISprite* s = Make("s100 p1 a 2");
  Log log;
  log.answer = 0;
  s->eventCallback = RecordEvent;
  s->eventArgument = &log;
  ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
  EXPECT_EQ(SpriteCount(), 1u);
  EXPECT_FALSE(s->StepAnimation(0.11));
  EXPECT_EQ(SpriteCount(), 0u);
  EXPECT_EQ(log.events.size(), 1u);
  // The same during the first step of SetAnimation.
  s = Make("p a 1");
  s->eventCallback = RecordEvent;
  s->eventArgument = &log;
  // The event stands before the first frame, so it fires inside SetAnimation. The result is still
  // true although the sprite is gone, so it cannot tell a caller whether the pointer is still
  // usable.
  EXPECT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
  EXPECT_EQ(SpriteCount(), 0u);
}

// Returns 1 on purpose: the step has to notice the deletion itself instead of relying on the
// answer.
std::int32_t DeleteSelfKeepGoing(ISprite* s, double, void*) {
  delete s;
  return 1;
}

TEST_F(SpriteStep, CallbacksThatDeleteTheirSpriteStopTheStep) {
  for (int which = 0; which < 2; ++which) {
    ISprite* s = Make("s100 p1-4");
    if (which == 0) {
      s->stepCallback = DeleteSelfKeepGoing;
    } else {
      s->endCallback = DeleteSelfKeepGoing;
    }
    ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0));
    // A step of 0.5 passes the end at 0.4, so the end callback is reached as well as the step
    // callback. False tells the caller that the sprite no longer exists.
    EXPECT_FALSE(s->StepAnimation(0.5));
    EXPECT_EQ(SpriteCount(), 0u);
  }
}

std::int32_t ChainToLoop(ISprite* s, double, void*) {
  s->SetAnimation("LOOP", kPlayLoop, 0);
  return 1;
}

std::int32_t ReloadOther(ISprite* s, std::int32_t, void*) {
  s->Load("other");
  return 1;
}

TEST_F(SpriteStep, ACallbackThatStartsAnotherAnimationEndsTheStepThatCalledIt) {
  // The enter cursor's way: a one-shot animation whose end starts the loop.
  PutSprite("chain", SimpleSprite("SPA4", {{"ONCE", "s100 p1-2 a"}, {"LOOP", "s100 p5-6"}}));
  ISprite* s = ISprite::Create("chain");
  ASSERT_NE(s, nullptr);
  s->endCallback = ChainToLoop;
  Log log;
  s->eventCallback = RecordEvent;
  s->eventArgument = &log;
  ASSERT_TRUE(s->SetAnimation("ONCE", kPlay, 0));
  EXPECT_TRUE(s->StepAnimation(0.25));
  EXPECT_EQ(s->animationName, "LOOP");
  EXPECT_EQ(s->pattern, 5u);
  // The playing flag belongs to the new loop; finishing the one-shot must not clear it after the
  // callback returns.
  EXPECT_EQ(s->flags, kPlayLoop);
  EXPECT_EQ(log.events.size(), 1u);
  EXPECT_TRUE(s->StepAnimation(0.11));
  EXPECT_EQ(s->pattern, 6u);

  // Loading another file from an event leaves the old words alone.
  PutSprite("other", SimpleSprite("SPA4", {{"B", "p3"}}));
  ISprite* r = Make("s100 p1 a 2 3");
  r->eventCallback = ReloadOther;
  ASSERT_TRUE(r->SetAnimation("A", kPlayLoop, 0));
  EXPECT_TRUE(r->StepAnimation(1.0));
  // Load leaves no current animation, so the rest of the 1.0 s step has no commands to run until
  // SetAnimation picks one from the new file.
  EXPECT_EQ(r->commandStart, nullptr);
  EXPECT_TRUE(r->SetAnimation("B", kPlay, 0));
  EXPECT_EQ(r->pattern, 3u);
}

// A looping pass of zero length uses up none of the step's time, so repeating until the time is
// spent would never finish.
TEST_F(SpriteStep, AnimationsThatTakeNoTimeDoNotHangALoop) {
  for (const char* text : {"pa", "#", "s0 p1-3 a", "m1,1"}) {
    ISprite* s = Make(text);
    Log log;
    s->eventCallback = RecordEvent;
    s->eventArgument = &log;
    ASSERT_TRUE(s->SetAnimation("A", kPlayLoop, 0)) << text;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s->StepAnimation(0.1)) << text;
    EXPECT_LE(log.events.size(), 6u) << text;
    // Sharing a movement over zero frames or zero time could otherwise yield infinity or NaN.
    EXPECT_TRUE(std::isfinite(s->offset[0]) && std::isfinite(s->offset[1])) << text;
    delete s;
  }
}

struct Victims {
  ISprite* other = nullptr;
  int steps = 0;
};

// Clearing the pointer makes a repeated event harmless, since deleting null does nothing.
std::int32_t DeleteOther(ISprite*, std::int32_t, void* v) {
  auto* victims = static_cast<Victims*>(v);
  delete victims->other;
  victims->other = nullptr;
  return 1;
}

std::int32_t CountSteps(ISprite*, double, void* v) {
  ++static_cast<Victims*>(v)->steps;
  return 1;
}

// A step of 0.11 takes the killer and self past frame 1, where their event fires. The killer
// deletes the sprite created right after it, and self is deleted through its answer of 0, so the
// pass must survive losing both the current sprite and one still to come. Five sprites become
// three.
TEST_F(SpriteStep, TheFramePassStepsScreenSpritesAndSkipsThoseDeletedDuringIt) {
  ISprite* killer = Make("s100 p1 a 2");
  ISprite* victim = Make("s100 p1-4");
  ISprite* dungeon = Make("s100 p1-4");
  ISprite* self = Make("s100 p1 a 2");
  ISprite* survivor = Make("s100 p1-4");
  Victims v{victim};
  // Shared by the victim and the survivor, so a step taken by the victim would raise the count to
  // 2.
  Victims counted;
  Log deleting;
  deleting.answer = 0;
  killer->eventCallback = DeleteOther;
  killer->eventArgument = &v;
  victim->stepCallback = CountSteps;
  victim->stepArgument = &counted;
  self->eventCallback = RecordEvent;
  self->eventArgument = &deleting;
  dungeon->mode = kSpriteModeDungeon;
  survivor->stepCallback = CountSteps;
  survivor->stepArgument = &counted;
  for (ISprite* s : {killer, victim, dungeon, self, survivor}) s->SetAnimation("A", kPlayLoop, 0);

  StepAllSprites(0.11);
  EXPECT_EQ(v.other, nullptr);
  EXPECT_EQ(counted.steps, 1);  // the survivor only: the victim went before its turn
  EXPECT_EQ(SpriteCount(), 3u);
  EXPECT_EQ(dungeon->pattern, 1u);
  EXPECT_EQ(survivor->pattern, 2u);

  survivor->drawn = dungeon->drawn = 1;
  // The dungeon sprite's animation is not advanced by this pass, yet its drawn mark is cleared
  // along with the survivor's.
  StepAllSprites(0);
  EXPECT_EQ(survivor->pattern, 2u);
  EXPECT_EQ(survivor->drawn, 0);
  EXPECT_EQ(dungeon->drawn, 0);
}

}  // namespace
