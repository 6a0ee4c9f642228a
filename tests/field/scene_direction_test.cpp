// Scene directions: tweens replayed from the snapshot at each evaluation (tables of clock to
// channel values), out-and-back curves, NaN components, one-shot commands at their start,
// end, backup and restore, the open direction, and the easing by table, by name and by a
// script function.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "field/camera_object.h"
#include "field/field_map_info.h"
#include "field/object_list.h"
#include "field/scene_direction.h"
#include "framework/effect/easing.h"
#include "script/script_stack_fixture.h"

namespace brosselt {
namespace {

// Passed as a tween component, it means that this component is left as it is.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Notes the calls the one-shot commands make.
class Probe : public CObject {
 public:
  void ClearAnime() override { calls.push_back("clear"); }
  void SetAnime(const char* name, bool loop, double time) override {
    calls.push_back(std::string("anime ") + name + (loop ? " loop " : " once ") + std::to_string(time));
  }
  // Backup and Restore only record the call and save or change nothing, so a restore on a Probe
  // leaves the object's present values in place.
  void Backup() override { calls.push_back("backup"); }
  void Restore() override { calls.push_back("restore"); }

  std::vector<std::string> calls;
};

class SceneDirectionTest : public ::testing::Test {
 protected:
  // Directions and objects live in lists outside the fixture, so both are emptied or they would
  // leak into the next test.
  void TearDown() override {
    ClearSceneDirections();
    ClearObjects();
  }

  // The object list and the caller share ownership, so an object dies only after ClearObjects and
  // the release of the test's own pointer.
  template <class T = Probe>
  std::shared_ptr<T> Add(std::int32_t id = 1) {
    auto o = std::make_shared<T>();
    o->id = id;
    AddObject(o);
    return o;
  }
  // Steps the object's clock to each of the times and notes component `at` of the position.
  static std::vector<float> PositionsAt(CObject& o, const std::vector<double>& clocks, int at = 0) {
    std::vector<float> out;
    double clock = 0.0;
    for (double c : clocks) {
      // The clocks are absolute while Update takes a step, so the difference is passed: {0.5, 1,
      // 2} becomes steps of 0.5, 0.5 and 1. The times must rise, since a zero or negative step
      // does not move a direction's clock.
      o.Update(c - clock);
      clock = c;
      const D3DXVECTOR3& p = o.GetPos();
      out.push_back(at == 0 ? p.x : at == 1 ? p.y : p.z);
    }
    return out;
  }
  static void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected, const std::string& what) {
    // Differing lengths stop the helper here, before the loop could index past the end of the
    // shorter vector.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-4f) << what << " at " << i;
  }
};

// Progress is (clock - start) / duration, eased and then blended from the value the earlier
// commands left. For "chained" at clock 6 the second tween is at (6 - 5) / 2 = 0.5 and starts from
// 10, giving 10 + (20 - 10) x 0.5 = 15. After an out-and-back tween the next one starts from the
// original value again, so clock 3 gives 0 + 4 x 0.5 = 2.
TEST_F(SceneDirectionTest, TweenTablesOfClockToPosition) {
  struct Tween {
    double start, duration;
    const char* easing;
    float x;
  };
  struct Case {
    const char* what;
    std::vector<Tween> tweens;
    std::vector<double> clocks;
    std::vector<float> xs;
  } cases[] = {
      {"lerp", {{1, 2, "t_lerp", 10}}, {0.5, 1, 2, 3, 4}, {0, 0, 5, 10, 10}},
      {"out and back", {{1, 2, "t_rlerp", 10}}, {1, 1.5, 2, 2.5, 3, 6}, {0, 5, 10, 5, 0, 0}},
      {"chained", {{1, 2, "t_lerp", 10}, {5, 2, "t_lerp", 20}}, {3, 5, 6, 7, 9}, {10, 10, 15, 20, 20}},
      {"chained after out and back", {{0, 2, "t_rsin", 10}, {2, 2, "t_lerp", 4}}, {1, 2, 3, 4}, {10, 0, 2, 4}},
      {"no duration jumps", {{1, 0, "t_lerp", 10}}, {1, 1.25, 3}, {0, 10, 10}},
      {"empty name is linear", {{0, 4, "", 8}}, {1, 2, 4}, {2, 4, 8}},
      {"unknown name is linear", {{0, 4, "no_such_curve", 8}}, {1, 3, 5}, {2, 6, 8}},
      {"case matters", {{0, 4, "T_SIN", 8}}, {1, 2}, {2, 4}},
      {"squared", {{0, 2, "t_pow2", 8}}, {1, 2}, {2, 8}},
      {"sine", {{0, 2, "t_sin", 10}}, {1, 2}, {7.0710678f, 10}},
      {"bounce twice", {{0, 2, "t_pi2", 10}}, {0.5, 1, 1.5, 2}, {10, 0, 10, 0}},
  };
  for (const Case& c : cases) {
    auto o = Add();
    ASSERT_TRUE(BeginSceneDirection(o));
    for (const Tween& t : c.tweens) AddSceneCommand(SceneTween(kScenePosition, t.start, t.duration, t.easing, t.x, 0, 0));
    // The end lies far behind the last clock of the table, so the direction is still running at
    // each reading.
    EndSceneDirection(100);
    ExpectNear(PositionsAt(*o, c.clocks), c.xs, c.what);
    ClearSceneDirections();
    ClearObjects();
  }
}

// Clock 1 is halfway through the first six tweens, so each channel must show the middle between
// its snapshot and its target: y of the position is 2 + (12 - 2) x 0.5 = 7, and the scale goes
// from its initial 1 to 2.
TEST_F(SceneDirectionTest, EveryChannelTweensAndNaNLeavesAComponent) {
  auto o = Add();
  o->SetPos(1, 2, 3);
  o->SetColor(0, 0, 0, 0);
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kScenePosition, 0, 2, "t_lerp", kNaN, 12, kNaN));
  AddSceneCommand(SceneTween(kSceneOffset, 0, 2, "t_lerp", 2, 4, 6));
  AddSceneCommand(SceneTween(kSceneScale, 0, 2, "t_lerp", 3, 3, 3));
  AddSceneCommand(SceneTween(kSceneCenter, 0, 2, "t_lerp", -2, -4, -6));
  AddSceneCommand(SceneTween(kSceneAngle, 0, 2, "t_lerp", 0.5f, 1.0f, 1.5f));  // pitch, yaw, roll
  AddSceneCommand(SceneTween(kSceneColor, 0, 2, "t_lerp", 1, 0.5f, 0.25f, 1));
  // A later NaN tween leaves what the earlier one reached.
  AddSceneCommand(SceneTween(kScenePosition, 3, 1, "t_lerp", 0, kNaN, kNaN));
  EndSceneDirection(10);
  o->Update(1);
  EXPECT_EQ(o->GetPos(), D3DXVECTOR3(1, 7, 3));
  EXPECT_EQ(o->GetOffset(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(o->GetScale(), D3DXVECTOR3(2, 2, 2));
  EXPECT_EQ(o->GetCenter(), D3DXVECTOR3(-1, -2, -3));
  EXPECT_EQ(o->GetAngle(), D3DXVECTOR3(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(o->GetYaw(), 0.5f);
  const D3DXCOLOR c = o->GetColor();
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.25f);
  EXPECT_FLOAT_EQ(c.b, 0.125f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  // This brings the clock to 4, where the second position tween is complete: x reaches 0, while y
  // keeps the 12 of the first tween and z the 3 of the snapshot.
  o->Update(3);
  EXPECT_EQ(o->GetPos(), D3DXVECTOR3(0, 12, 3));
}

TEST_F(SceneDirectionTest, ChangesFromOutsideAreOverwrittenWhileADirectionRuns) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kSceneOffset, 0, 1, "t_lerp", 1, 1, 1));
  EndSceneDirection(5);
  // Set after the snapshot was taken at the begin, so the next evaluation writes the old position
  // back.
  o->SetPos(9, 9, 9);
  o->Update(0.5);
  EXPECT_EQ(o->GetPos(), D3DXVECTOR3(0, 0, 0));  // the snapshot, as no command touches it
}

// A start must be strictly behind the clock before its command acts. Landing exactly on 1 changes
// nothing; the small step to 1.001 triggers both the jump and the flag.
TEST_F(SceneDirectionTest, ACommandStartingAtTheNewClockWaitsForTheNextStep) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kScenePosition, 1, 0, "t_lerp", 10, 0, 0));
  AddSceneCommand(SceneFlag(kSceneVisible, 1, false));
  EndSceneDirection(5);
  o->Update(1);
  EXPECT_EQ(o->GetPos().x, 0.0f);
  EXPECT_TRUE(o->HasFlag(CObject::kVisible));
  o->Update(0.001);
  EXPECT_EQ(o->GetPos().x, 10.0f);
  EXPECT_FALSE(o->HasFlag(CObject::kVisible));
}

// Each one-shot acts in the step that carries the clock past its start. The clock runs 0.25, 0.75,
// 1.25 and 1.75, so each step passes another group of commands.
TEST_F(SceneDirectionTest, OneShotCommandsActOnceWhenTheirStartIsPassed) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneParam(0, 3, 42));
  AddSceneCommand(SceneFlag(kSceneVisible, 0, false));
  AddSceneCommand(SceneTimeRate(0.5, 9, "t_sin", 2.0));
  AddSceneCommand(SceneAnime(0.5, 1, "RUN", true));
  AddSceneCommand(SceneMark(kSceneBackup, 0.5));
  AddSceneCommand(SceneFlag(kSceneVisible, 1, true));
  AddSceneCommand(SceneFlag(kSceneRemove, 1.5, true));
  AddSceneCommand(SceneParam(0, -1, 5));  // refused without harm
  EndSceneDirection(10);

  o->Update(0.25);
  // Writing index 3 of an empty list grows it to four entries, the new ones before it being zero.
  EXPECT_EQ(o->params, (std::vector<std::int32_t>{0, 0, 0, 42}));
  EXPECT_FALSE(o->HasFlag(CObject::kVisible));
  EXPECT_TRUE(o->calls.empty());
  o->params[3] = 1;  // a one-shot does not act again
  o->Update(0.5);    // clock 0.75
  EXPECT_EQ(o->params[3], 1);
  // The rate jumps straight to 2 although the command carries a duration of 9 and a curve. It
  // counts from the next update on, which is why this step still ended at 0.75.
  EXPECT_EQ(o->GetTimeRate(), 2.0);
  // The animation is given the time already elapsed since its start, 0.75 - 0.5 = 0.25, so a
  // coarse step does not delay it. The calls follow the order in which the commands were added.
  EXPECT_EQ(o->calls, (std::vector<std::string>{"clear", "anime RUN loop 0.250000", "backup"}));
  o->Update(0.25);  // step 0.5 at the new rate: clock 1.25
  EXPECT_TRUE(o->HasFlag(CObject::kVisible));
  EXPECT_FALSE(o->HasFlag(CObject::kRemove));
  EXPECT_EQ(o->calls.size(), 3u);
  o->Update(0.25);  // clock 1.75
  EXPECT_TRUE(o->HasFlag(CObject::kRemove));
  EXPECT_NEAR(FindSceneDirection(o.get())->clock, 1.75, 1e-12);
}

// The step that switches the object off is still evaluated in full, so the tween reaches 4 x 1 / 4
// = 1. Later updates leave the clock at 1 until the flag is set again from outside.
TEST_F(SceneDirectionTest, DeactivatingItsObjectStopsTheDirectionsClock) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneFlag(kSceneActive, 0, false));
  AddSceneCommand(SceneTween(kScenePosition, 0, 4, "t_lerp", 4, 0, 0));
  EndSceneDirection(10);
  o->Update(1);
  EXPECT_FALSE(o->HasFlag(CObject::kActive));
  EXPECT_EQ(o->GetPos().x, 1.0f);
  o->Update(1);
  // One more second has passed for the caller, but the clock of the inactive object stays where it
  // was.
  EXPECT_EQ(FindSceneDirection(o.get())->clock, 1.0);
  o->SetFlag(CObject::kActive, true);
  o->Update(1);  // the clock goes on; the one-shot lies behind it
  EXPECT_TRUE(o->HasFlag(CObject::kActive));
  EXPECT_EQ(o->GetPos().x, 2.0f);
  // Zero and negative steps do not move the clock either.
  o->Update(0);
  o->Update(-1);
  EXPECT_EQ(FindSceneDirection(o.get())->clock, 2.0);
}

// The end is not a limit for the clock: the last step runs from 3 to 5, and the tween is evaluated
// at 5, not cut to the end at 4. The direction is removed after that, so the object keeps x = 5
// and later changes from outside hold.
TEST_F(SceneDirectionTest, TheEndAppliesEverythingOnceMoreAndLetsTheObjectKeepIt) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kScenePosition, 0, 8, "t_lerp", 8, 0, 0));
  AddSceneCommand(SceneFlag(kSceneVisible, 4, false));
  EndSceneDirection(4);
  o->Update(3);
  EXPECT_EQ(o->GetPos().x, 3.0f);
  EXPECT_NE(FindSceneDirection(o.get()), nullptr);
  o->Update(2);  // passes 4: applied, then gone
  EXPECT_EQ(o->GetPos().x, 5.0f);
  EXPECT_FALSE(o->HasFlag(CObject::kVisible));
  EXPECT_EQ(FindSceneDirection(o.get()), nullptr);
  o->SetPos(6, 0, 0);
  o->Update(1);
  EXPECT_EQ(o->GetPos().x, 6.0f);
  // A new direction starts from the present values.
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kScenePosition, 0, 2, "t_lerp", 8, 0, 0));
  EndSceneDirection(5);
  // The snapshot now holds the 6 set from outside, so halfway to 8 gives 7.
  o->Update(1);
  EXPECT_EQ(o->GetPos().x, 7.0f);
}

// A restore that has been passed is repeated at each evaluation and makes the object's present
// values the new base. Clock 1 gives 0 + 10 x 0.25 = 2.5; clock 2 starts from that and gives 2.5 +
// (10 - 2.5) x 0.5 = 6.25, where a plain tween would show 5.
TEST_F(SceneDirectionTest, ARestoreRebasesEveryEvaluationSoTweensCompound) {
  auto o = Add();
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneMark(kSceneRestore, 0));
  AddSceneCommand(SceneTween(kScenePosition, 0, 4, "t_lerp", 10, 0, 0));
  EndSceneDirection(10);
  ExpectNear(PositionsAt(*o, {1, 2}), {2.5f, 6.25f}, "compounding");
  EXPECT_EQ(o->calls, (std::vector<std::string>{"restore", "restore"}));
}

TEST_F(SceneDirectionTest, TheCameraTweensThroughItsChannels) {
  // The camera object writes into the global map settings, so they are copied here and put back at
  // the end of the test.
  const SFieldMapInfo saved = g_FieldMapInfo;
  auto camera = Add<CCameraObj>(7);
  camera->SetAt(0, 0, 0);
  camera->SetEye(0, 0, -10);
  camera->SetScale(3, 4, 10);
  camera->SetSpeed(1, 1, 1, 1);
  ASSERT_TRUE(BeginSceneDirection(camera));
  EXPECT_EQ(FindSceneDirection(camera.get())->position, D3DXVECTOR3(0, 0, -10));  // the computed eye
  AddSceneCommand(SceneTween(kSceneScale, 0, 2, "t_lerp", 1, 1, 20));  // a zoom tween
  AddSceneCommand(SceneTween(kSceneCenter, 0, 2, "t_lerp", 4, 0, 0));
  EndSceneDirection(3);
  camera->Update(1);
  // Halfway values: (3 + 1) / 2, (4 + 1) / 2 and (10 + 20) / 2. The third component of the scale
  // is the camera's distance, as the field camera shows below.
  EXPECT_EQ(camera->GetScale(), D3DXVECTOR3(2, 2.5f, 15));
  EXPECT_EQ(camera->GetAt(), D3DXVECTOR3(2, 0, 0));
  // The field camera follows at once with speeds of 1.
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.distance, 15);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.targetX, 2);

  // A backup at the start and a restore later bring back the field camera of that moment.
  ASSERT_TRUE(BeginSceneDirection(camera));
  AddSceneCommand(SceneMark(kSceneBackup, 0));
  AddSceneCommand(SceneTween(kSceneCenter, 0, 1, "t_lerp", 50, 0, 0));
  AddSceneCommand(SceneMark(kSceneRestore, 2));
  EndSceneDirection(5);
  camera->Update(1);
  EXPECT_EQ(camera->GetAt().x, 50.0f);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.targetX, 50);
  // The clock goes to 3 and passes the restore at 2. The finished tween to 50 stands before the
  // restore in the list, so the restored camera has the last word.
  camera->Update(2);
  EXPECT_EQ(camera->GetAt().x, 2.0f);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.targetX, 2);
  g_FieldMapInfo = saved;
}

// At most one direction is open at a time, and commands go to that one. Beginning another object's
// direction moves the opening there, and ending it does not hand it back to the earlier one, which
// still keeps its commands.
TEST_F(SceneDirectionTest, TheOpenDirectionCollectsCommandsUntilItsEnd) {
  auto a = Add(3);
  auto b = Add(4);
  // An id of 0 stands for no open direction.
  EXPECT_EQ(OpenSceneObjectId(), 0);
  AddSceneCommand(SceneTween(kScenePosition, 0, 1, "", 1, 1, 1));  // dropped: nothing open
  EXPECT_FALSE(EndSceneDirection(1));
  EXPECT_FALSE(BeginSceneDirection(nullptr));

  ASSERT_TRUE(BeginSceneDirection(a));
  EXPECT_EQ(OpenSceneObjectId(), 3);
  EXPECT_FALSE(BeginSceneDirection(nullptr));  // the open one stays open
  EXPECT_EQ(OpenSceneObjectId(), 3);
  // An update before any command arrives keeps the open direction for its commands.
  a->Update(0.5);
  ASSERT_NE(FindSceneDirection(a.get()), nullptr);
  AddSceneCommand(SceneTween(kScenePosition, 0, 1, "t_lerp", 10, 0, 0));
  // Directions of other objects come and go meanwhile.
  ASSERT_TRUE(BeginSceneDirection(b));
  EXPECT_EQ(OpenSceneObjectId(), 4);
  // Closes the direction of b with an end at 0, so the first update of b finishes it. The one of a
  // was never closed, yet nothing is open now.
  EndSceneDirection(0);
  EXPECT_EQ(OpenSceneObjectId(), 0);
  b->Update(1);
  EXPECT_EQ(FindSceneDirection(b.get()), nullptr);
  EXPECT_EQ(FindSceneDirection(a.get())->commands.size(), 1u);

  // A second begin for the same object replaces its direction.
  ASSERT_TRUE(BeginSceneDirection(a));
  EXPECT_EQ(FindSceneDirection(a.get())->commands.size(), 0u);
  EXPECT_TRUE(EndSceneDirection(2));
  EXPECT_EQ(SceneDirectionCount(), 1u);
  // A closed direction without commands is dropped at its object's next update.
  ASSERT_TRUE(BeginSceneDirection(b));
  FindSceneDirection(b.get())->commands.clear();
  EndSceneDirection(1);
  FindSceneDirection(b.get())->commands.clear();
  // Called directly rather than through Update to see the result: false says that no direction is
  // left running for the object.
  EXPECT_FALSE(AdvanceSceneDirection(b, 1));
  EXPECT_EQ(FindSceneDirection(b.get()), nullptr);
}

// A direction must not keep its object alive. Once the test and the list have let go, the open
// direction reports id 0 and cannot be found, but it still counts as open, so it can be ended
// once.
TEST_F(SceneDirectionTest, ADirectionWhoseObjectIsGoneIsInert) {
  auto o = Add(5);
  ASSERT_TRUE(BeginSceneDirection(o));
  // Only the address is kept, to look the direction up after the object has been destroyed.
  const CObject* raw = o.get();
  o.reset();
  ClearObjects();
  EXPECT_EQ(OpenSceneObjectId(), 0);
  EXPECT_EQ(FindSceneDirection(raw), nullptr);
  EXPECT_TRUE(EndSceneDirection(1));
  auto other = Add(6);
  // Beginning a direction also sweeps out those whose object no longer exists, which leaves just
  // the new one in the count.
  ASSERT_TRUE(BeginSceneDirection(other));
  EXPECT_EQ(SceneDirectionCount(), 1u);  // the inert one was cleared away
}

// Names are copied into fixed arrays and must stay terminated after the cut: 40 characters of an
// easing name become 35, and a motion name keeps its first 15.
TEST_F(SceneDirectionTest, LongNamesAreCutToTheirFields) {
  const std::string easing(40, 'e');
  const SSceneCommand tween = SceneTween(kScenePosition, 0, 1, easing.c_str(), 1, 1, 1);
  EXPECT_EQ(std::string(tween.easing), std::string(35, 'e'));
  // A name that matches no built-in curve leaves the pointer null; such a name is tried as a
  // script function when the command is eased.
  EXPECT_EQ(tween.curve, nullptr);
  const SSceneCommand anime = SceneAnime(0, 0, "A_VERY_LONG_MOTION_NAME", false);
  EXPECT_EQ(std::string(anime.anime), "A_VERY_LONG_MOT");
  const SSceneCommand rate = SceneTimeRate(0, 1, "t_cos", 0.5);
  // Compares pointers, so the command must refer to the shared curve itself and not to a copy with
  // the same shape.
  EXPECT_EQ(rate.curve, velmora::easing::find_curve("t_cos"));
  EXPECT_EQ(std::string(rate.easing), "t_cos");
}

// The first loop proves that commands use the shared table, which would also pass if a curve in it
// were wrong. The second table therefore fixes values by number: "t_rsqrt" at 0.125 is the root of
// 2 x 0.125 = 0.25, so 0.5, and "t_pi4" at 0.125 is the sine of half a turn's half, so 1.
TEST_F(SceneDirectionTest, TheTwentySevenEasingsAreTheSharedCurves) {
  const velmora::easing::named_curve_t* table = velmora::easing::curve_table();
  for (int i = 0; i < velmora::easing::kCurveCount; ++i) {
    const SSceneCommand c = SceneTween(kScenePosition, 0, 1, table[i].name, 1, 1, 1);
    ASSERT_NE(c.curve, nullptr) << table[i].name;
    for (double p : {0.0, 0.3, 0.5, 1.0}) EXPECT_EQ(EaseSceneCommand(c, p), table[i].curve(p)) << table[i].name;
  }
  struct Case {
    const char* name;
    double p;
    float value;
  } cases[] = {
      {"t_none", 0.3, 0.3f},  {"t_lerp", 0.3, 0.3f},    {"t_cos", 0.5, 0.5f},   {"t_sqrt", 0.25, 0.5f},
      {"t_sqrt2", 0.0625, 0.5f}, {"t_pow3", 0.5, 0.125f}, {"t_pow4", 0.5, 0.0625f}, {"t_rlerp", 0.25, 0.5f},
      {"t_rsin", 0.5, 1.0f},  {"t_rcos", 1.0, 0.0f},    {"t_rpow2", 0.25, 0.25f}, {"t_rsqrt", 0.125, 0.5f},
      {"t_pi", 0.5, 1.0f},    {"t_pi3", 0.5, 1.0f},     {"t_pi4", 0.125, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EaseSceneCommand(SceneTween(kScenePosition, 0, 1, c.name, 1, 1, 1), c.p), c.value, 1e-6f) << c.name;
}

// Needs the script fixture because easing names that are no built-in curve are looked up as script
// functions.
class SceneScriptEasingTest : public ScriptStackTest {
 protected:
  void TearDown() override {
    ClearSceneDirections();
    ClearObjects();
    ScriptStackTest::TearDown();
  }
};

// Two kinds of failure are told apart. A call that cannot be made or raises an error falls back to
// linear, 0.5 at p = 0.5; a call that succeeds without returning a number counts as 0. The
// function "half" answers 0.5 x 0.5 = 0.25.
TEST_F(SceneScriptEasingTest, AScriptFunctionEasesByNameAndAFailedCallIsLinear) {
  EXPECT_EQ(EaseSceneCommand(SceneTween(kScenePosition, 0, 1, "half", 1, 1, 1), 0.5), 0.5f);  // no script yet
  ASSERT_TRUE(InitScript());
  const char* code =
      "function half(p) return p * 0.5 end\n"
      "function words(p) return 'far' end\n"
      "function nothing(p) end\n"
      "function broken(p) error('no') end\n";
  ASSERT_TRUE(Stack().lua.DoBuffer(code, std::strlen(code), "easings"));
  struct Case {
    const char* name;
    float value;  // at p = 0.5
  } cases[] = {{"half", 0.25f}, {"words", 0.0f}, {"nothing", 0.0f}, {"broken", 0.5f}, {"missing", 0.5f}};
  for (const Case& c : cases)
    EXPECT_EQ(EaseSceneCommand(SceneTween(kScenePosition, 0, 1, c.name, 1, 1, 1), 0.5), c.value) << c.name;

  // A tween eased by a function that answers a text stays at its base value.
  auto o = std::make_shared<CObject>();
  o->id = 1;
  AddObject(o);
  o->SetPos(3, 0, 0);
  ASSERT_TRUE(BeginSceneDirection(o));
  AddSceneCommand(SceneTween(kScenePosition, 0, 2, "words", 10, 0, 0));
  AddSceneCommand(SceneTween(kSceneOffset, 0, 2, "half", 8, 0, 0));
  EndSceneDirection(5);
  o->Update(1);
  // The easing is 0 here, so the blend gives 3 + (10 - 3) x 0 = 3.
  EXPECT_EQ(o->GetPos().x, 3.0f);
  // Progress 1 / 2 goes through "half" to 0.25, and 8 x 0.25 = 2.
  EXPECT_EQ(o->GetOffset().x, 2.0f);
  // The error raised on purpose by "broken" must not stay in the count for later tests.
  ScriptErrorCount = 0;
}

}  // namespace
}  // namespace brosselt
