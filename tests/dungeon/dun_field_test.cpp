// The dungeon field: the camera that follows a unit, the shake countdown, the environment
// file, the pass callback inside the field renderer, the blur capture rate and the blur
// overlay's rectangle and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../field/field_map_fixture.h"
#include "core/input/di_application.h"
#include "core/scratch_folder.h"
#include "dungeon/base_field.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "field/field_render_state.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"

namespace {

// Puts back the shared settings record, the live field and the blur clock.
class SharedFieldState {
 public:
  // Only the settings record is reset here; the live field and the blur clock keep their values
  // until a test changes them. Declare this object before any field, because locals are destroyed
  // in reverse order and the globals must be put back after the field is gone.
  SharedFieldState() : info_(g_FieldMapInfo), field_(CurrentField), clock_(g_fieldBlurClock) {
    g_FieldMapInfo = SFieldMapInfo();
  }
  // The see-through point is not saved like the others. It goes back to kFieldFloatMax on each
  // axis, so a point left by a followed unit does not reach the next test.
  ~SharedFieldState() {
    g_FieldMapInfo = info_;
    CurrentField = field_;
    g_fieldBlurClock = clock_;
    GetFieldRenderState().seeThroughTarget = {kFieldFloatMax, kFieldFloatMax, kFieldFloatMax};
  }

 private:
  SFieldMapInfo info_;
  CBaseField* field_;
  double clock_;
};

// A unit that records what the field asks of it.
class RecordingUnit : public CBaseUnit {
 public:
  // With the default null log the unit records nothing, which suits tests that only need something
  // for the camera to follow.
  explicit RecordingUnit(const gamedata::dun_unit_row_t* row, std::vector<std::string>* log = nullptr)
      : CBaseUnit(row), log_(log) {}
  void Update(double) override { Note("update"); }
  void Render(int pass, int layer) override { Note("render" + std::to_string(pass) + "/" + std::to_string(layer)); }
  void DrawIcon() override { Note("icon"); }
  void DrawShadow(bool own) override { Note(own ? "shadow1" : "shadow0"); }

 private:
  void Note(const std::string& what) {
    if (log_) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

// The row starts zeroed, so fields not set here read as 0. Number 150 lies outside the door range
// 201 to 300 and the box range 301 to 400, so the unit counts as neither.
gamedata::dun_unit_row_t Row(std::int32_t kind, float iconHeight) {
  gamedata::dun_unit_row_t row{};
  row.id = 0x20000000u + 150;
  row.motion_kind = kind;
  row.body_height = iconHeight;
  return row;
}

// The expected camera height is the unit's y less 8, held between 0 and 12: 14 gives 6, 5 gives -3
// and so 0, 30 gives 22 and so 12.
TEST(DunField, FollowedUnitHoldsTheCameraHeightAndTheLimits) {
  SharedFieldState restore;
  struct Case {
    float x, y, z;
    float expectX, expectY, expectZ;
  };
  const Case cases[] = {
      {10, 5, -20, 10, 0, -20},   // y − 8 below 0
      {10, 30, -20, 10, 12, -20}, // above 12
      {10, 14, -20, 10, 6, -20},
      {-50, 9, 400, -5, 1, 100},  // the limits clamp x and z
  };
  CDunField field;
  const auto row = Row(1, 6.0f);
  RecordingUnit unit(&row);
  CameraTargetUnit = &unit;
  // Only the lower x limit and the upper z limit are narrowed. They turn the last case's -50 into
  // -5 and its 400 into 100, while the other cases stay inside and pass unchanged.
  g_FieldMapInfo.cameraMin.targetX = -5;
  g_FieldMapInfo.cameraMax.targetZ = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y));
    unit.position[0] = c.x, unit.position[1] = c.y, unit.position[2] = c.z;
    // A single frame must bring the camera all the way to the unit, both in the field's own camera
    // and in the shared record; following does not ease in.
    field.Update(1 / 60.0);
    const SFieldCamera own = field.GetCamera();
    EXPECT_EQ(own.targetX, c.expectX);
    EXPECT_EQ(own.targetY, c.expectY);
    EXPECT_EQ(own.targetZ, c.expectZ);
    const SFieldCamera& shown = g_FieldMapInfo.camera;
    EXPECT_EQ(shown.targetX, c.expectX);
    EXPECT_EQ(shown.targetY, c.expectY);
    // The see-through point follows the unit itself, not the limited camera: in the last case its
    // x is -50 while the camera stands at -5. The added 3 is half the height of 6 given to Row.
    const D3DXVECTOR3 focus = GetFieldRenderState().seeThroughTarget;
    EXPECT_EQ(focus.x, c.x);
    EXPECT_EQ(focus.y, c.y + 3.0f);
  }
  // SharedFieldState does not cover this pointer, so the test clears it itself.
  CameraTargetUnit = nullptr;
}

TEST(DunField, ScriptCameraMovesAreDroppedWhileAUnitIsFollowed) {
  SharedFieldState restore;
  CDunField field;
  const auto row = Row(1, 0);
  RecordingUnit unit(&row);
  unit.position[0] = 20;
  CameraTargetUnit = &unit;
  // All three changes are asked to last 1 second, so after a step of 0.25 none could have
  // finished. A count of 1 therefore means that the two camera changes were discarded, not
  // completed.
  field.SetCameraAt(0, 0, 0, 1.0, 2);
  field.SetCameraDis(200, 1.0, 2);
  field.SetFogFar(50, 1.0, 2);
  field.Update(0.25);
  EXPECT_EQ(field.Tweens().size(), 1u);  // only the fog change is left
  EXPECT_EQ(g_FieldMapInfo.camera.targetX, 20);

  CameraTargetUnit = nullptr;
  // With nobody to follow, the same kind of move runs. Two steps of 0.25 use up its 0.5 seconds
  // exactly, so the target can be compared with 0 without a tolerance.
  field.SetCameraAt(0, 0, 0, 0.5, 2);
  field.Update(0.25);
  field.Update(0.25);
  EXPECT_EQ(g_FieldMapInfo.camera.targetX, 0);
}

TEST(DunField, UnitsUpdateInListOrderAndTheLeaderLeavesThePointers) {
  SharedFieldState restore;
  std::vector<std::string> log;
  CDunField field;
  // The units are built without a row and never added to a list by the test; constructing them is
  // enough for the field's Update to reach them.
  auto first = std::make_unique<RecordingUnit>(nullptr, &log);
  auto second = std::make_unique<RecordingUnit>(nullptr, &log);
  DunLeader = CameraTargetUnit = first.get();
  field.Update(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "update"}));
  // Destroying a unit takes it out of DunUnitList and clears both global pointers to it. Otherwise
  // the next Update would follow a deleted unit.
  first.reset();
  EXPECT_EQ(DunLeader, nullptr);
  EXPECT_EQ(CameraTargetUnit, nullptr);
  EXPECT_EQ(DunUnitList.size(), 1u);
}

TEST(DunField, ShakeHoldsForItsTimeThenDrops) {
  SharedFieldState restore;
  CBaseField field;
  // The amplitude does not fade: it is still the full 2 after 0.25 of the 0.5 seconds, then 0 as
  // soon as the time is used up.
  field.SetShake(2.0f, 0.5);
  field.Update(0.25);
  EXPECT_EQ(field.ShakeAmplitude(), 2.0f);
  EXPECT_EQ(g_FieldMapInfo.cameraShake, 2.0f);
  field.Update(0.25);
  EXPECT_EQ(field.ShakeTimeLeft(), 0.0);
  EXPECT_EQ(field.ShakeAmplitude(), 0.0f);
  EXPECT_EQ(g_FieldMapInfo.cameraShake, 0.0f);
  // A shake of zero duration is already over at the next Update, so its amplitude of 1 is not left
  // in the shared record.
  field.SetShake(1.0f, 0);
  field.Update(0.25);
  EXPECT_EQ(g_FieldMapInfo.cameraShake, 0.0f);
}

TEST(DunField, ModelClockFollowsTheGlobalTimeSpeed) {
  SharedFieldState restore;
  // Both values are kept by hand because SharedFieldState does not hold them. GlobalTimeSpeed()
  // gives access to the variable itself, so a changed speed would stay for later tests.
  const double clock = g_modelClock, speed = GlobalTimeSpeed();
  GlobalTimeSpeed() = 0.5;
  CBaseField field;
  field.Update(0.2);
  // A step of 0.2 seconds at speed 0.5 moves the model clock by 0.1. At speed 0 below, the clock
  // stands still and the difference remains 0.1.
  EXPECT_NEAR(g_modelClock - clock, 0.1, 1e-9);
  // One speed for the whole field: the field renderables and the field map objects scale
  // the clock by the same factor.
  EXPECT_EQ(g_modelClockSpeed, 0.5);
  GlobalTimeSpeed() = 0;
  field.Update(0.2);
  EXPECT_NEAR(g_modelClock - clock, 0.1, 1e-9);
  GlobalTimeSpeed() = speed;
  g_modelClock = clock;
}

TEST(DunField, EnvironmentFileOrDefaults) {
  SharedFieldState restore;
  ScratchFolder folder;
  // The settings file is found from the model's path: floor.x leads to floor_env.txt in the same
  // folder. The model file itself is never created here.
  const std::string model = folder.File("floor.x");
  CBaseField field;
  // No file: the defaults, and the build goes on.
  g_FieldMapInfo.fogEnable = 1;
  // False means that no usable file was read, yet the call still has an effect: the fog switched
  // on just before is off again.
  EXPECT_FALSE(field.LoadEnvironment(model.c_str()));
  EXPECT_EQ(g_FieldMapInfo.fogEnable, 0);
  EXPECT_EQ(field.BaseSettings().camera.distance, SFieldMapInfo().camera.distance);

  ScratchFolder::Write(folder.File("floor_env.txt"), "@fog 60 220 96 112 128\n");
  EXPECT_TRUE(field.LoadEnvironment(model.c_str()));
  EXPECT_EQ(g_FieldMapInfo.fogEnable, 1);
  // A good file reaches three places that must agree: the field's base settings, its target
  // settings and the shared record.
  EXPECT_EQ(field.BaseSettings().fogEnd, g_FieldMapInfo.fogEnd);
  EXPECT_EQ(field.TargetSettings().fogColor, g_FieldMapInfo.fogColor);

  // A faulty file: the defaults again, not what was read before the fault.
  ScratchFolder::Write(folder.File("floor_env.txt"), "@fog 60 220 96 112 128\n@camera x\n");
  // The first line is valid and alone would switch fog on; the fault is in the second. Fog being
  // off shows that nothing of a partly read file is kept.
  EXPECT_FALSE(field.LoadEnvironment(model.c_str()));
  EXPECT_EQ(g_FieldMapInfo.fogEnable, 0);
  EXPECT_EQ(field.TargetSettings().fogEnable, 0);
}

TEST(DunField, DoorBoxAndMoverRules) {
  // Both ends of each range belong to it: doors are 201 to 300 and boxes 301 to 400, counted from
  // 0x20000000. A bare 301 without that base is no box.
  EXPECT_FALSE(IsDoorCode(0x20000000u + 200));
  EXPECT_TRUE(IsDoorCode(0x20000000u + 201));
  EXPECT_TRUE(IsDoorCode(0x20000000u + 300));
  EXPECT_FALSE(IsDoorCode(0x20000000u + 301));
  EXPECT_TRUE(IsBoxCode(0x20000000u + 301));
  EXPECT_TRUE(IsBoxCode(0x20000000u + 400));
  EXPECT_FALSE(IsBoxCode(0x20000000u + 401));
  EXPECT_FALSE(IsBoxCode(301));

  // This is a copy, since auto drops the reference, so clearing the table below does not touch it.
  const auto saved = DunState().MoverTable;
  DunState().MoverTable.clear();
  RecordMoverPosition(7, 1, 2);
  RecordMoverPosition(8, 3, 4);
  // Recording number 7 again overwrites its entry in place: the table stays at two entries and the
  // first changes from (1, 2) to (5, 6).
  RecordMoverPosition(7, 5, 6);
  ASSERT_EQ(DunState().MoverTable.size(), 2u);
  EXPECT_EQ(DunState().MoverTable[0].x, 5);
  EXPECT_EQ(DunState().MoverTable[0].y, 6);
  DunState().MoverTable = saved;
}

TEST(DunField, UnloadDropsEveryPlacedMapWithItsReferences) {
  SharedFieldState restore;
  const std::size_t before = GetFieldRenderState().maps.size();
  CBaseField field;
  auto* twice = new CFieldMap;
  // Each entry in the list owns one reference. The map listed twice needs a second one, or
  // releasing the first entry would delete it while the other still points to it.
  twice->AddRef();
  FieldPieceList = {twice, new CFieldMap, twice};
  // Maps enter the render state when they are constructed, so three list entries add only two
  // maps.
  EXPECT_EQ(GetFieldRenderState().maps.size(), before + 2);
  field.Unload();
  EXPECT_TRUE(FieldPieceList.empty());
  EXPECT_EQ(GetFieldRenderState().maps.size(), before);
}

TEST(DunField, MouseMovesOnBothAxesOnly) {
  DIApplication input;
  DIApplication* saved = g_diApp;
  g_diApp = &input;
  struct Case {
    LONG x, y;
    bool moving;
  };
  // Movement on one axis is not enough: (3, 0) gives false, while (1, -1) gives true.
  for (const Case c : {Case{3, 0, false}, Case{0, -2, false}, Case{0, 0, false}, Case{1, -1, true}}) {
    input.mouse.x = c.x;
    input.mouse.y = c.y;
    EXPECT_EQ(IsMouseMovingXY(), c.moving) << c.x << "," << c.y;
  }
  // Without an input object the answer is false, so callers need not check for one first.
  g_diApp = nullptr;
  EXPECT_FALSE(IsMouseMovingXY());
  g_diApp = saved;
}

TEST(DunField, MapLayerKeepsACopyOfTheGrid) {
  SharedFieldState restore;
  CDunField field;
  std::vector<FieldCell> cells(3);
  cells[2].kind = 2;
  ASSERT_TRUE(field.CreateMapLayer(2, 2, cells));
  ASSERT_NE(DunMapLayer, nullptr);
  EXPECT_EQ(DunMapLayer->cells.size(), 4u);  // the short list padded
  EXPECT_EQ(DunMapLayer->cells[2].kind, 2);
  // The product of these sizes is far beyond a usable grid. The call still returns true, but
  // replaces the earlier layer with an empty one of width 0.
  ASSERT_TRUE(field.CreateMapLayer(0x7FFFFFFF, 0x7FFFFFFF, cells));
  EXPECT_EQ(DunMapLayer->width, 0);
  EXPECT_TRUE(DunMapLayer->cells.empty());
  field.Unload();
  EXPECT_EQ(DunMapLayer, nullptr);
}

TEST(BlurRectangle, EnlargesAboutTheCentre) {
  struct Case {
    float scale, cx, cy;
    float l, t, r, b;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 0.5f, 0, 0, 1000, 500},
      {1.1f, 0.5f, 0.5f, -50, -25, 1050, 525},
      {1.1f, 0.0f, 0.0f, 0, 0, 1100, 550},
      {1.1f, 1.0f, 1.0f, -100, -50, 1000, 500},
      {2.0f, 0.25f, 0.5f, -250, -250, 1750, 750},
      {0.5f, 0.5f, 0.5f, 250, 125, 750, 375},
  };
  // The left edge is width * cx * (1 - scale), and the right edge lies width * scale further on.
  // For scale 2 and cx 0.25 that is 1000 * 0.25 * -1 = -250, then -250 + 2000 = 1750.
  for (const Case& c : cases) {
    float rect[4];
    BlurDestination(1000, 500, c.scale, c.cx, c.cy, rect);
    EXPECT_NEAR(rect[0], c.l, 1e-3) << c.scale << " " << c.cx;
    EXPECT_NEAR(rect[1], c.t, 1e-3);
    EXPECT_NEAR(rect[2], c.r, 1e-3);
    EXPECT_NEAR(rect[3], c.b, 1e-3);
  }
  // The opacity is held to 0..1 and becomes the alpha byte over white. 0.5 * 255 = 127.5 is cut to
  // 127, which is 0x7F.
  EXPECT_EQ(BlurColor(0.5f), 0x7FFFFFFFu);
  EXPECT_EQ(BlurColor(1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(BlurColor(3.0f), 0xFFFFFFFFu);
  EXPECT_EQ(BlurColor(-1.0f), 0x00FFFFFFu);
}

TEST(BlurClock, CapturesAtMostOncePerSixtiethOfASecond) {
  SharedFieldState restore;
  struct Case {
    int fps;
    int captures;  // in one second
  };
  // A frame longer than a sixtieth captures once, not twice, so 30 frames give 30 captures. At 120
  // a frame is half the period, so every second one captures and the pattern is 01 repeated.
  for (const Case c : {Case{30, 30}, Case{60, 60}, Case{120, 60}, Case{144, 60}, Case{1000, 60}}) {
    SCOPED_TRACE(c.fps);
    g_fieldBlurClock = 0;
    std::string pattern;
    for (int i = 0; i < c.fps; ++i) pattern += AdvanceBlurClock(1.0 / c.fps) ? '1' : '0';
    EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '1'), c.captures);
    if (c.fps == 30) {
      EXPECT_EQ(pattern, std::string(30, '1'));
    }
    if (c.fps == 120) {
      std::string alternate;
      for (int i = 0; i < 60; ++i) alternate += "01";
      EXPECT_EQ(pattern, alternate);
    }
  }
  // A clock far from zero keeps the rate.
  g_fieldBlurClock = 86400.0;
  // A day's worth of seconds leaves fewer digits for the fraction of a second. One second of 120
  // frames must still give 60 captures.
  int captured = 0;
  for (int i = 0; i < 120; ++i) captured += AdvanceBlurClock(1.0 / 120);
  EXPECT_EQ(captured, 60);
}

// The field with the device: captures, the overlay's pixels, and the pass callback.
class DunFieldGpuTest : public FieldMapTest {
 protected:
  // The shared state is saved and reset after the base has set up, and TearDown undoes the two in
  // the opposite order.
  void SetUp() override {
    FieldMapTest::SetUp();
    restore_ = std::make_unique<SharedFieldState>();
  }
  void TearDown() override {
    restore_.reset();
    FieldMapTest::TearDown();
  }
  void Fill(D3DCOLOR colour) { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0); }

  std::unique_ptr<SharedFieldState> restore_;
};

TEST_F(DunFieldGpuTest, CaptureCountsFollowGameTimeNotFrames) {
  for (const int fps : {30, 60, 120}) {
    SCOPED_TRACE(fps);
    // Each rate starts from the same clock value, so the counts do not depend on where the
    // previous loop ended.
    g_fieldBlurClock = 0;
    CBaseField field;
    field.SetBlurAlpha(0.5f, 0, 0);
    for (int i = 0; i < fps; ++i) field.Update(1.0 / fps);
    EXPECT_EQ(field.BlurCaptures(), fps == 30 ? 30u : 60u);
    EXPECT_EQ(field.BlurCaptureState(), 1);
    ASSERT_NE(field.BlurTexture(), nullptr);
  }
  // No blur shown: no texture and no capture.
  CBaseField quiet;
  // The blur opacity was never raised on this field, so Update has no reason to create the
  // texture.
  quiet.Update(0.1);
  EXPECT_EQ(quiet.BlurTexture(), nullptr);
  EXPECT_EQ(quiet.BlurCaptures(), 0u);
}

TEST_F(DunFieldGpuTest, FailedBlurTextureTurnsTheBlurOffQuietly) {
  CBaseField field;
  field.SetBlurAlpha(1.0f, 0, 0);
  const D3DFORMAT saved = g_d3dApp->presentParams.BackBufferFormat;
  // A back-buffer format no texture can have makes the creation fail.
  g_d3dApp->presentParams.BackBufferFormat = static_cast<D3DFORMAT>(0x7FFF0001);
  field.Update(0.1);
  // The format goes back before the first check, so the second Update runs with a valid one and
  // still must not create the texture.
  g_d3dApp->presentParams.BackBufferFormat = saved;
  EXPECT_EQ(field.BlurTexture(), nullptr);
  // State 1 is also what a working blur reports, so it tells that creation was tried, not that it
  // succeeded. That is why no second attempt follows.
  EXPECT_EQ(field.BlurCaptureState(), 1);
  field.Update(0.1);
  EXPECT_EQ(field.BlurTexture(), nullptr);  // never tried again
  const RECT whole{0, 0, kWidth, kHeight};
  EXPECT_TRUE(field.Draw(&whole));
}

TEST_F(DunFieldGpuTest, BlurLaysThePreviousFrameOverAtItsAlpha) {
  CBaseField field;
  field.SetBlurScale(1.0f, 0, 0);
  field.SetBlurCenter(0.5f, 0.5f, 0, 0);
  field.SetBlurAlpha(0.5f, 0, 0);
  Fill(0xFFFF0000);
  g_fieldBlurClock = 0;
  // A step of 1/30 is longer than the capture period, so this one Update is sure to capture.
  field.Update(1 / 30.0);  // captures the red frame
  ASSERT_EQ(field.BlurCaptures(), 1u);
  const RECT whole{0, 0, kWidth, kHeight};
  field.Draw(&whole);  // no field map: black, then the red capture at half opacity
  const std::uint32_t p = Pixel(kWidth / 2, kHeight / 2);
  // Red at half opacity over black is 255 * 0.5 = 127.5; the tolerance of 2 allows for rounding by
  // the device.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 127, 2);
  EXPECT_EQ(p & 0xFFFF, 0u);
  // At scale 1 the overlay covers the whole target, so the corner has the same colour as the
  // centre.
  EXPECT_EQ(Pixel(0, 0), p);
}

class PassRecordingField : public CDunField {
 public:
  // The call is noted and then passed on, so the real pass still draws and its return value
  // reaches the renderer.
  int OnRenderPass(int pass, DWORD flags, int value) override {
    passes.push_back({pass, flags});
    return CDunField::OnRenderPass(pass, flags, value);
  }
  std::vector<std::pair<int, DWORD>> passes;
};

TEST_F(DunFieldGpuTest, PassesRunInsideTheFieldRendererAndFlaggedOnesDrawNothing) {
  LoadMap({{0, 0, 0}}, "");
  std::vector<std::string> log;
  PassRecordingField field;
  const auto row = Row(CBaseUnit::kModelSprite, 0);
  RecordingUnit unit(&row, &log);
  const RECT whole{0, 0, kWidth, kHeight};
  field.Draw(&whole);
  std::vector<int> order;
  // Calls with either bit of 0x30000000 draw into another target. They are left out, or a pass
  // number could be counted more than once.
  for (const auto& [pass, flags] : field.passes)
    if (!(flags & 0x30000000)) order.push_back(pass);
  ASSERT_FALSE(order.empty());
  // Every pass the field draws in is called, 1 first of them and 15 after the 3D scene.
  for (const int pass : {1, 9, 13, 14, 15})
    EXPECT_EQ(std::count(order.begin(), order.end(), pass), 1) << pass;
  const std::vector<int> later = {9, 13, 14};
  const auto first = std::find_first_of(order.begin(), order.end(), later.begin(), later.end());
  EXPECT_LT(std::find(order.begin(), order.end(), 1), first);
  EXPECT_EQ(order.back(), 15);
  EXPECT_EQ(log, (std::vector<std::string>{"icon", "shadow0"}));
  EXPECT_EQ(GetFieldRenderState().hook, nullptr);  // the callback goes with the render

  // A pass drawn into another target: nothing drawn, the fog state as it was.
  log.clear();
  // Both fog states are tried, because a callback that always left fog on, or always off, would
  // pass with just one.
  for (const DWORD fog : {DWORD{TRUE}, DWORD{FALSE}}) {
    device->SetRenderState(D3DRS_FOGENABLE, fog);
    EXPECT_EQ(field.OnRenderPass(1, 0x10000000, 0), 1);
    EXPECT_EQ(field.OnRenderPass(14, 0x20000000, 0), 1);
    DWORD now = 99;
    device->GetRenderState(D3DRS_FOGENABLE, &now);
    EXPECT_EQ(now, fog);
  }
  EXPECT_TRUE(log.empty());
  // An ordinary pass switches fog off for its work and puts it back.
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  // Called alone, pass 1 logs only the icon, so the shadow in the full draw above came from a
  // different pass.
  EXPECT_EQ(field.OnRenderPass(1, 0, 0), 1);
  DWORD now = 0;
  device->GetRenderState(D3DRS_FOGENABLE, &now);
  EXPECT_EQ(now, DWORD{TRUE});
  EXPECT_EQ(log, (std::vector<std::string>{"icon"}));
}

// Notes the sprite's colour and the depth test when it is drawn.
class SpriteLeader : public CBaseUnit {
 public:
  using CBaseUnit::CBaseUnit;
  // Colour and depth test are changed only for the length of the draw, so they must be read here;
  // after the pass both are back to their old values.
  void Render(int pass, int layer) override {
    DWORD depth = 99;
    g_d3dApp->device->GetRenderState(D3DRS_ZENABLE, &depth);
    char line[64];
    std::snprintf(line, sizeof line, "%d/%d %08X z%u", pass, layer, Sprite()->colour, static_cast<unsigned>(depth));
    log.push_back(line);
  }
  std::vector<std::string> log;
};

TEST_F(DunFieldGpuTest, LeaderShowsThroughWallsAtHalfAlphaUnlessArriving) {
  CDunField field;
  const auto row = Row(CBaseUnit::kModelSprite, 0);
  SpriteLeader leader(&row);
  std::vector<std::string>& log = leader.log;
  ISprite sprite;
  // Half of the alpha 0xC1, which is 193, is 96.5, cut to 96 or 0x60. The colour part stays
  // FFFFFF, which gives the logged 60FFFFFF.
  sprite.colour = 0xC1FFFFFF;
  leader.model = &sprite;
  DunLeader = &leader;
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  field.OnRenderPass(9, 0, 0);
  // Drawn as the blended pass draws a translucent sprite (both halves): a first-pass draw
  // of a translucent sprite draws nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"1/1000 60FFFFFF z0"}));
  DWORD depth = 0;
  device->GetRenderState(D3DRS_ZENABLE, &depth);
  EXPECT_EQ(depth, DWORD{TRUE});
  EXPECT_EQ(sprite.colour, 0xC1FFFFFFu);  // put back after the draw
  log.clear();
  // During an arrival by warp the pass must not draw the leader at all. The flag is cleared right
  // after the call because SharedFieldState does not restore it.
  DunState().ArriveByWarp = 1;
  field.OnRenderPass(9, 0, 0);
  DunState().ArriveByWarp = 0;
  EXPECT_TRUE(log.empty());
  DunLeader = nullptr;
  leader.model = nullptr;  // the sprite is the test's own
}

}  // namespace
