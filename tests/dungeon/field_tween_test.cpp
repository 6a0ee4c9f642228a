// The field's queue of eased camera, fog and blur changes: lanes side by side, entries of a
// lane one after another, sequential and parallel waits, the left-over time of a finished
// entry, the speed mode of the camera kinds and the fog colour.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dungeon/base_field.h"
#include "dungeon/field_tween.h"

namespace {

// A field over a fresh shared settings record; the record and the live field go back after.
class FieldTweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_FieldMapInfo;
    savedField_ = CurrentField;
    g_FieldMapInfo = SFieldMapInfo();
    field_ = std::make_unique<CBaseField>();
  }
  void TearDown() override {
    // The field goes first, so whatever its end does to the two globals is overwritten by the
    // restore.
    field_.reset();
    g_FieldMapInfo = saved_;
    CurrentField = savedField_;
  }
  void Run(int updates, double dt) {
    for (int i = 0; i < updates; ++i) field_->UpdateTweens(dt);
  }
  SFieldMapInfo& Info() { return g_FieldMapInfo; }

  std::unique_ptr<CBaseField> field_;
  SFieldMapInfo saved_;
  CBaseField* savedField_ = nullptr;
};

// Stages build on each other: the updates of a stage go on from where the one before stopped, on
// the same field.
struct TweenStage {
  int updates;  // updates of dt before the check
  std::function<void(CBaseField&, SFieldMapInfo&)> check;
};

// One case of the table. The setup queues the changes on a fresh field and may check what takes
// effect at once; the stages then run in order with steps of dt seconds. Without stages the setup
// is the whole test.
struct TweenScenario {
  std::string name;
  double dt;
  std::function<void(CBaseField&, SFieldMapInfo&)> setup;
  std::vector<TweenStage> stages;
};

// Counts the queued entries of one kind, running or still waiting.
int CountKind(const CBaseField& f, std::int32_t kind) {
  int n = 0;
  for (const FieldTween& t : f.Tweens()) n += t.kind == kind;
  return n;
}

// Setter arguments end with the time in seconds and a curve number. Curve 1 is linear, which makes
// the values in between easy to work out; number 0 means no curve and gives a jump or, for camera
// kinds with a time, the speed mode.
std::vector<TweenScenario> Scenarios() {
  constexpr double k60 = 1.0 / 60.0;
  return {
      {"axis at once drops the queued axis entries", 0.25,
       [](CBaseField& f, SFieldMapInfo& i) {
         f.SetCameraAxis(3.0f, 1.0, 2);
         f.SetCameraAxis(2.0f, 1.0, 2);
         f.SetFogNear(5.0f, 1.0, 1);
         // Time 0 without a curve takes effect in the call. The two queued axis entries must go,
         // or they would pull the yaw away from 1 again; the fog entry is of another kind and
         // stays, still running after 0.25 of its 1 s.
         f.SetCameraAxis(1.0f, 0, 0);
         EXPECT_EQ(CountKind(f, kFieldTweenAxis), 0);
         EXPECT_FLOAT_EQ(i.camera.yaw, 1.0f);
       },
       {{1, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.camera.yaw, 1.0f);
           EXPECT_EQ(f.Tweens().size(), 1u);
         }}}},
      {"axis with a curve and time 0 waits its turn in a busy queue", 0.25,
       [](CBaseField& f, SFieldMapInfo& i) {
         f.SetCameraAxis(0.5f, 0.5, 2);
         // The curve number is what makes this 0-s change queue up behind the first entry instead
         // of jumping.
         f.SetCameraAxis(1.0f, 0, 2);
         EXPECT_EQ(CountKind(f, kFieldTweenAxis), 2);
         EXPECT_FLOAT_EQ(i.camera.yaw, 0.0f);
       },
       {{1, [](CBaseField&, SFieldMapInfo& i) { EXPECT_LT(i.camera.yaw, 0.5f); }},
        {1,
         [](CBaseField& f, SFieldMapInfo& i) {
           // The first entry used the whole step: nothing was left for the 0-s entry.
           EXPECT_FLOAT_EQ(i.camera.yaw, 0.5f);
           EXPECT_TRUE(f.IsBusy());
         }},
        {1, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.camera.yaw, 1.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"axis in speed mode halves the way per 1/60 s and lands after one second", k60,
       [](CBaseField& f, SFieldMapInfo& i) {
         // At speed 1 each 1/60 s takes half of the way that is left: 0.5, then 0.75. The approach
         // alone never quite arrives, so the entry stays in the queue for its full second and the
         // 60th update writes the exact value.
         f.SetCameraRotateSpeed(1.0f, 0, 0);
         f.SetCameraAxis(1.0f, 1.0, 0);
       },
       {{1, [](CBaseField&, SFieldMapInfo& i) { EXPECT_FLOAT_EQ(i.camera.yaw, 0.5f); }},
        {1, [](CBaseField&, SFieldMapInfo& i) { EXPECT_FLOAT_EQ(i.camera.yaw, 0.75f); }},
        {57, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_NEAR(i.camera.yaw, 1.0f, 1e-6);  // 2^-59 of the way is left
           EXPECT_TRUE(f.IsBusy());
         }},
        {1, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_EQ(i.camera.yaw, 1.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"speed mode at 30 updates a second covers the same way per second", 2 * k60,
       [](CBaseField& f, SFieldMapInfo&) {
         // One step of 2/60 s takes 2/3 of the way at speed 1, where two steps of 1/60 s reach
         // 3/4.
         f.SetCameraRotateSpeed(1.0f, 0, 0);
         f.SetCameraAxis(1.0f, 1.0, 0);
       },
       {{1, [](CBaseField&, SFieldMapInfo& i) { EXPECT_NEAR(i.camera.yaw, 2.0f / 3.0f, 1e-6); }}}},
      {"target with a negative time gets the approach duration of ten halvings", k60,
       [](CBaseField& f, SFieldMapInfo& i) {
         // The duration follows from the distance: 10 halved ten times is 0.0098, the first value
         // not above the 0.01 that counts as arrived. Ten frames are 10/60 s, and the tenth update
         // writes the target exactly.
         f.SetCameraMoveSpeed(1.0f, 0, 0);
         f.SetCameraAt(10.0f, 0, 0, -1, 0);
       },
       {{1,
         [](CBaseField& f, SFieldMapInfo& i) {
           ASSERT_EQ(f.Tweens().size(), 1u);
           EXPECT_DOUBLE_EQ(f.Tweens()[0].duration, 10 / 60.0);
           EXPECT_FLOAT_EQ(i.camera.targetX, 5.0f);
         }},
        {9, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.camera.targetX, 10.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"two blur alphas take two seconds; a fog start between them runs beside the first", 0.25,
       [](CBaseField& f, SFieldMapInfo&) {
         // Blur alpha and fog start are separate lanes. The fade back to 0 has to wait for the
         // fade to 1, while the fog start, queued between them, begins at once: after 0.5 s it is
         // at 20 of 40.
         f.SetBlurAlpha(1.0f, 1.0, 1);
         f.SetFogNear(40.0f, 1.0, 1);
         f.SetBlurAlpha(0.0f, 1.0, 1);
       },
       {{2,
         [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(f.Blur().alpha, 0.5f);
           EXPECT_FLOAT_EQ(i.fogStart, 20.0f);
         }},
        {2,
         [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(f.Blur().alpha, 1.0f);
           EXPECT_FLOAT_EQ(i.fogStart, 40.0f);
           ASSERT_EQ(f.Tweens().size(), 1u);
         }},
        {2, [](CBaseField& f, SFieldMapInfo&) { EXPECT_FLOAT_EQ(f.Blur().alpha, 0.5f); }},
        {2, [](CBaseField& f, SFieldMapInfo&) {
           EXPECT_FLOAT_EQ(f.Blur().alpha, 0.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"a sequential wait starts after the move and holds the rest for its time", 0.25,
       [](CBaseField& f, SFieldMapInfo&) {
         f.SetCameraOffset(0, 4.0f, 0, 1.0, 1);
         // A positive wait holds back what was queued after it and itself waits for what came
         // before: the offset ends at 1.0 s and the wait at 1.5 s. The fog still gets the whole
         // 0.25 s of the update in which the wait ends, so it is done at 1.5 s, not at 1.75 s.
         f.PushWait(0.5);
         f.SetFogFar(100.0f, 0.25, 1);
       },
       {{4,
         [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.cameraOffset[1], 4.0f);
           EXPECT_FLOAT_EQ(i.fogEnd, 0.0f);
           EXPECT_TRUE(f.IsBusy());
         }},
        {1,
         [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.fogEnd, 0.0f);
           EXPECT_TRUE(f.IsBusy());
         }},
        {1, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.fogEnd, 100.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"a parallel wait lets the move go on and releases the rest after its time", 0.25,
       [](CBaseField& f, SFieldMapInfo&) {
         f.SetCameraOffset(0, 4.0f, 0, 1.0, 1);
         // The minus sign makes the wait run beside the offset. It ends in the second update, and
         // the fog change behind it finishes in that same update while the offset is only half
         // way, at 2 of 4.
         f.PushWait(-0.5);
         f.SetFogFar(100.0f, 0.25, 1);
       },
       {{1, [](CBaseField&, SFieldMapInfo& i) { EXPECT_FLOAT_EQ(i.fogEnd, 0.0f); }},
        {1,
         [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.fogEnd, 100.0f);
           EXPECT_FLOAT_EQ(i.cameraOffset[1], 2.0f);
           EXPECT_TRUE(f.IsBusy());
         }},
        {2, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.cameraOffset[1], 4.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"a sequential wait starts with the least time any lane has left", 0.1,
       [](CBaseField& f, SFieldMapInfo&) {
         f.SetBlurScale(1.0f, 0.25, 1);  // ends 0.05 s into the third update
         f.PushWait(0.02);
         f.SetFogFar(100.0f, 1.0, 1);
       },
       {{3, [](CBaseField& f, SFieldMapInfo& i) {
           // The wait began with the 0.05 s the scale left over and ended at once; the fog
           // far then ran for the 0.05 s every lane was given.
           EXPECT_FLOAT_EQ(f.Blur().scale, 1.0f);
           // 100 x 0.05 = 5. Had the 0.02 s of the wait been taken off the step, the fog would
           // stand at 3.
           EXPECT_NEAR(i.fogEnd, 5.0f, 1e-3);
         }}}},
      {"a 0.25-s entry at 10 updates a second ends on the third and hands on 0.05 s", 0.1,
       [](CBaseField& f, SFieldMapInfo&) {
         // Two updates cover 0.2 of 0.25 s, so the scale is 0.8. The third needs 0.05 s to finish
         // and passes the other 0.05 s to the second entry, which moves from 1 to 1.05; without
         // the hand-over each change would lose part of an update.
         f.SetBlurScale(1.0f, 0.25, 1);
         f.SetBlurScale(2.0f, 1.0, 1);
       },
       {{2, [](CBaseField& f, SFieldMapInfo&) { EXPECT_FLOAT_EQ(f.Blur().scale, 0.8f); }},
        {1, [](CBaseField& f, SFieldMapInfo&) {
           EXPECT_NEAR(f.Blur().scale, 1.05f, 1e-5);
           ASSERT_EQ(f.Tweens().size(), 1u);
           EXPECT_NEAR(f.Tweens()[0].elapsed, 0.05, 1e-9);
         }}}},
      {"fog colour fades from black through dark red to opaque red in one second", 0.25,
       [](CBaseField& f, SFieldMapInfo& i) {
         // Starts from 0, so the alpha byte rises together with the red one; half way, 127.5
         // rounds up to 0x80 in both. The target settings show the final colour as soon as the
         // change is queued.
         i.fogColor = 0;
         f.SetFogColor(255, 0, 0, 1.0, 1);
         EXPECT_EQ(f.TargetSettings().fogColor, 0xFFFF0000u);
       },
       {{2, [](CBaseField&, SFieldMapInfo& i) { EXPECT_EQ(i.fogColor, 0x80800000u); }},
        {2, [](CBaseField& f, SFieldMapInfo& i) {
           EXPECT_EQ(i.fogColor, 0xFFFF0000u);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"fog colour at once packs the channels and keeps only the low 8 bits", 0.25,
       [](CBaseField& f, SFieldMapInfo& i) {
         // 0x1FF is cut to 0xFF and 0x100 to 0, and alpha is always full: 0xFFFF8000. Nothing is
         // queued, so there are no stages to run.
         f.SetFogColor(0x1FF, 0x80, 0x100, 0, 0);
         EXPECT_EQ(i.fogColor, 0xFFFF8000u);
       },
       {}},
      {"rotate speed writes both speeds and keeps the axis speed as its start", 0.5,
       [](CBaseField& f, SFieldMapInfo& i) { f.SetCameraRotateSpeed(3.0f, 1.0, 1); },
       {{1, [](CBaseField&, SFieldMapInfo& i) {
           EXPECT_FLOAT_EQ(i.cameraSpeed.yaw, 2.0f);
           EXPECT_FLOAT_EQ(i.cameraSpeed.pitch, 2.0f);
         }}}},
      {"a curve that runs out and back ends on its start even past the end", 0.3,
       [](CBaseField& f, SFieldMapInfo&) { f.SetBlurCenter(1.0f, 0.5f, 0.5, 12); },
       {{2, [](CBaseField& f, SFieldMapInfo&) {
           EXPECT_FLOAT_EQ(f.Blur().centerX, 0.0f);
           EXPECT_FLOAT_EQ(f.Blur().centerY, 0.0f);
           EXPECT_FALSE(f.IsBusy());
         }}}},
      {"a negative time on a fog change reaches its value at once and hands on the step", 0.25,
       [](CBaseField& f, SFieldMapInfo&) {
         // A time below 0 counts as none here. The second change then starts from 10 and covers a
         // quarter of the 10 up to 20, which gives 12.5.
         f.SetFogNear(10.0f, -5.0, 1);
         f.SetFogNear(20.0f, 1.0, 1);
       },
       {{1, [](CBaseField& f, SFieldMapInfo& i) {
           // The second entry got 0.25 s, not 5.25 s.
           EXPECT_FLOAT_EQ(i.fogStart, 12.5f);
           EXPECT_TRUE(f.IsBusy());
         }}}},
  };
}

TEST_F(FieldTweenTest, Scenarios) {
  for (const TweenScenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    // The old field goes before the record is reset, and the new one is built on the reset record,
    // so nothing carries over from one scenario to the next.
    field_.reset();
    g_FieldMapInfo = SFieldMapInfo();
    field_ = std::make_unique<CBaseField>();
    s.setup(*field_, Info());
    int done = 0;
    for (const TweenStage& stage : s.stages) {
      Run(stage.updates, s.dt);
      done += stage.updates;
      SCOPED_TRACE("after update " + std::to_string(done));
      // A failed ASSERT inside a check leaves only that check; the later stages still run, and the
      // trace names the total number of updates so far.
      stage.check(*field_, Info());
    }
  }
}

TEST_F(FieldTweenTest, CameraAllAtOnceDropsQueuedCameraMoves) {
  field_->SetCameraAt(5, 5, 5, 1.0, 2);
  field_->SetCameraDis(100, 1.0, 2);
  field_->SetFogFar(9, 1.0, 2);
  // The values are the target x, y and z, yaw, pitch and distance. Setting them at once drops the
  // queued target and distance moves, which would otherwise pull the camera away again; the fog
  // entry is no camera move and stays.
  field_->SetCameraAll({1, 2, 3, 0.5f, 0.4f, 90}, 0);
  EXPECT_EQ(field_->Tweens().size(), 1u);
  EXPECT_EQ(field_->Tweens()[0].kind, kFieldTweenFogEnd);
  const SFieldCamera& c = Info().camera;
  EXPECT_EQ(c.targetX, 1);
  EXPECT_EQ(c.targetZ, 3);
  EXPECT_EQ(c.yaw, 0.5f);
  EXPECT_EQ(c.distance, 90);
}

TEST_F(FieldTweenTest, EyeAboveTheTargetSetsTheOrbitAtOnceThenEasesBack) {
  Info().camera = {0, 0, 0, 0.3f, 0.35f, 80};
  field_->SetCameraAll(Info().camera, 0);
  // The eye is 10 straight above the target: distance 10, pitch a quarter turn, and a yaw of 0 as
  // there is no sideways part. These apply in the call itself; the one second is then spent easing
  // back to the orbit held before.
  field_->SetCameraEye(0, 10, 0, 1.0, 2);
  const SFieldCamera& c = Info().camera;
  EXPECT_FLOAT_EQ(c.distance, 10.0f);
  EXPECT_FLOAT_EQ(c.yaw, 0.0f);
  EXPECT_FLOAT_EQ(c.pitch, static_cast<float>(M_PI / 2));
  Run(4, 0.25);
  EXPECT_FLOAT_EQ(c.distance, 80.0f);
  EXPECT_FLOAT_EQ(c.yaw, 0.3f);
  EXPECT_FLOAT_EQ(c.pitch, 0.35f);
}

TEST_F(FieldTweenTest, EyeOnTheTargetKeepsAxisAndAngle) {
  Info().camera = {1, 2, 3, 0.3f, 0.35f, 80};
  // With no distance between eye and target there is no direction to work out angles from, so yaw
  // and pitch stay as they were and must not turn into NaN.
  field_->SetCameraEye(1, 2, 3, 1.0, 2);
  const SFieldCamera& c = Info().camera;
  EXPECT_EQ(c.distance, 0.0f);
  EXPECT_EQ(c.yaw, 0.3f);
  EXPECT_EQ(c.pitch, 0.35f);
  EXPECT_FALSE(std::isnan(c.yaw) || std::isnan(c.pitch));
}

TEST_F(FieldTweenTest, KeepAndRestoreCamera) {
  field_->SetCameraOffset(0, 3, 0, 0, 0);
  field_->SetCameraAll({10, 0, -10, 1.0f, 0.5f, 120}, 0);
  // Keeps the camera together with its offset. Both are overwritten next, so the values reached
  // after the 0.5 s can only come from what was kept.
  field_->KeepCamera();
  field_->SetCameraAll({0, 0, 0, 0, 0.4f, 80}, 0);
  field_->SetCameraOffset(0, 0, 0, 0, 0);
  field_->RestoreCamera(0.5, 2);
  Run(2, 0.25);
  const SFieldCamera& c = Info().camera;
  EXPECT_FLOAT_EQ(c.targetX, 10);
  EXPECT_FLOAT_EQ(c.targetZ, -10);
  EXPECT_FLOAT_EQ(c.distance, 120);
  EXPECT_FLOAT_EQ(Info().cameraOffset[1], 3);
}

TEST_F(FieldTweenTest, EaseNumbersOutsideTheTableMeanNoCurve) {
  for (const int number : {-1, 23, 1000}) {
    // No updates run in this loop, so from the second round on the fog entry of the round before
    // is still queued.
    field_->SetBlurAlpha(0.5f, 0, number);  // no curve: at once, even with a busy queue
    EXPECT_EQ(field_->Blur().alpha, 0.5f);
    field_->SetFogNear(1.0f, 1.0, number);
    ASSERT_FALSE(field_->Tweens().empty());
    // With a time but no usable curve the change is queued as a linear one, so the entry holds a
    // curve that can be called. The lookup itself returns null for number 0.
    EXPECT_EQ(field_->Tweens().back().curve, velmora::easing::t_lerp);
  }
  EXPECT_EQ(FieldTweenCurve(0), nullptr);
  EXPECT_EQ(FieldTweenCurve(1), velmora::easing::t_lerp);
}

// Speeds that would make the step loop for ever (or a very long time) give bounded counts.
TEST(FieldTweenMath, ApproachFramesAreBoundedForAnySpeed) {
  struct Case {
    double distance, speed;
    std::int32_t frames;
  };
  // The count is how many frames it takes to bring the distance to 0.01 or less when each takes 1
  // / (speed + 1) of the rest. At speed 3 a frame keeps 3/4, which takes 25 frames from 10. At -3
  // the rest would grow and at 1e30 it would not shrink, so these give 1 and the maximum; a NaN
  // distance gives 0.
  const Case cases[] = {
      {10, 1, 10},       {-10, 1, 10},     {0.01, 1, 0},      {0.02, 1, 1},         {10, 0, 1},
      {10, -0.5, 1},     {10, -1, 1},      {10, -3, 1},       {0, -3, 0},           {1e30, 1, 107},
      {10, 1e30, kMaxApproachFrames},      {10, 1e6, kMaxApproachFrames},          {10, 3, 25},
      {NAN, 1, 0},       {10, NAN, 1},     {INFINITY, 1, kMaxApproachFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " at speed " + std::to_string(c.speed));
    EXPECT_EQ(CountApproachFrames(c.distance, c.speed), c.frames);
  }
  // The count is the iteration's own, also next to the boundaries of the closed form.
  for (double speed : {0.5, 1.0, 2.0, 7.0, 19.0}) {
    for (double d : {0.0101, 0.02, 0.04, 1.0, 10.0, 333.0}) {
      // The plain loop serves as the reference: 0.04 at speed 1 goes to 0.02 and 0.01 and stops
      // after 2 frames, since 0.01 itself counts as arrived.
      std::int32_t n = 0;
      for (double left = d; left > 0.01; left -= left / (speed + 1)) ++n;
      EXPECT_EQ(CountApproachFrames(d, speed), n) << d << " " << speed;
    }
  }
}

TEST(FieldTweenMath, ApproachFactorStaysBetweenZeroAndOne) {
  EXPECT_DOUBLE_EQ(ApproachFactor(1, 1 / 60.0), 0.5);
  EXPECT_DOUBLE_EQ(ApproachFactor(0, 1 / 60.0), 1.0);
  // Unclamped, a negative speed could give a factor above 1 and carry the value past its target;
  // the limit makes it land there instead. A step of no time moves nothing.
  EXPECT_DOUBLE_EQ(ApproachFactor(-0.5, 1 / 60.0), 1.0);
  EXPECT_DOUBLE_EQ(ApproachFactor(1, 0), 0.0);
  EXPECT_GE(ApproachFactor(1e30, 1 / 60.0), 0.0);
  EXPECT_LE(ApproachFactor(1e-30, 1 / 60.0), 1.0);
}

TEST(FieldTweenMath, FogChannelsRoundAndClamp) {
  // Arguments are red, green, blue and alpha, while alpha ends up in the top byte. 0.5 x 255 =
  // 127.5 rounds up to 0x80, and an alpha of 2 is held at 0xFF.
  EXPECT_EQ(PackFogColor(1.0f, 0.5f, 0.0f, 2.0f), 0xFFFF8000u);
  // The rounding boundary: 0.0019 x 255 is 0.48 and gives 0, 0.002 x 255 is 0.51 and gives 1.
  EXPECT_EQ(PackFogColor(-1.0f, 0.0019f, 0.002f, 0.0f), 0x00000001u);
  EXPECT_EQ(FogChannel(NAN), 0u);
}

}  // namespace
