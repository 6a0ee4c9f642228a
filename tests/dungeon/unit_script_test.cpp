// The UNIT_ and FLD_ script functions as scripts call them: the argument errors of all 41,
// and what they do to the units and the live field.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "../script/script_fixture.h"
#include "dun_unit_fixture.h"
#include "dungeon/base_field.h"

namespace {

// The record that most units here are built from. Scripts pick its units by the negated value, so
// it must stay equal to the -0x20000065 written out in the Lua snippets.
constexpr std::uint32_t kRecord = 0x20000065u;

// Joins the Lua state of one base with the unit list of the other, so that a snippet run through
// ErrorOf acts on units the test holds by pointer.
class UnitScriptTest : public LuaHostTest, public DunUnitWorld {
 protected:
  // The global field info outlives a test, so the saved copy goes back before the Lua side is torn
  // down; otherwise changed settings would leak into the next test.
  void TearDown() override {
    g_FieldMapInfo = info_;
    LuaHostTest::TearDown();
  }
  // Copied while the fixture is constructed, before any test body runs. gtest builds a new fixture
  // for each test, so each one saves and restores its own starting state.
  SFieldMapInfo info_ = g_FieldMapInfo;

  // Turns the free function's "(no error)" into an empty string, so a clean run compares with "".
  // The member hides the free function of the same name, hence the leading :: in the call.
  std::string ErrorOf(const std::string& code) {
    const std::string message = ::ErrorOf(L, code);
    return message == "(no error)" ? "" : message;
  }
};

// Each call breaks the argument rules and must be refused before it touches anything. The unit
// exists to show a call that acted in spite of its error.
TEST_F(UnitScriptTest, ArgumentErrors) {
  CDunUnit* unit = Unit(Record(kRecord));
  // Makes selector 1, which many of the rows use, pick this unit; with no match a call that
  // wrongly ran would leave no trace.
  unit->eventNo = 1;
  struct Case {
    const char* code;
    std::string message;
  };
  // The expected message names the function, the position of the argument, what was found and what
  // was wanted. With several arguments missing, the first is named: _UNIT_SetAnime(1, 'JUMP')
  // reports 3. One argument too many is reported at its own position with "[no object]" as the
  // wanted type. A missing argument ("no value") is not the same as an explicit nil, which later
  // tests pass for booleans and motion names.
  const Case cases[] = {
      {"UNIT_SetEventNo(1)", ArgumentError("UNIT_SetEventNo", 2, "no value", "number")},
      {"UNIT_SetEventNo(1, 2, 3)", ArgumentError("UNIT_SetEventNo", 3, "number", "[no object]")},
      {"UNIT_GetEventNoCount('x')", ArgumentError("UNIT_GetEventNoCount", 1, "string", "number")},
      {"UNIT_SetEventEnable(3)", ArgumentError("UNIT_SetEventEnable", 2, "no value", "boolean")},
      {"UNIT_SetEventEnable(3, 1)", ArgumentError("UNIT_SetEventEnable", 2, "number", "boolean")},
      {"UNIT_GetEventEnableCount(3, 'yes')", ArgumentError("UNIT_GetEventEnableCount", 2, "string", "boolean")},
      {"UNIT_Release()", ArgumentError("UNIT_Release", 1, "no value", "number")},
      {"UNIT_Release(true)", ArgumentError("UNIT_Release", 1, "boolean", "number")},
      {"UNIT_SetWait(1, nil)", ArgumentError("UNIT_SetWait", 2, "nil", "number")},
      {"_UNIT_SetPos(1, 0, 0, 0, 1)", ArgumentError("_UNIT_SetPos", 6, "no value", "number")},
      {"_UNIT_SetPos(1, 0, 0, 0, 1, 0, 0)", ArgumentError("_UNIT_SetPos", 7, "number", "[no object]")},
      {"UNIT_GetPosX({})", ArgumentError("UNIT_GetPosX", 1, "table", "number")},
      {"UNIT_GetPosY(1, 2)", ArgumentError("UNIT_GetPosY", 2, "number", "[no object]")},
      {"UNIT_GetPosZ()", ArgumentError("UNIT_GetPosZ", 1, "no value", "number")},
      {"_UNIT_SetOffset(1, 0, 'y', 0, 1, 0)", ArgumentError("_UNIT_SetOffset", 3, "string", "number")},
      {"_UNIT_SetScale(1, 1, 1, 1, 1)", ArgumentError("_UNIT_SetScale", 6, "no value", "number")},
      {"_UNIT_SetDir(1, 0, 0)", ArgumentError("_UNIT_SetDir", 4, "no value", "number")},
      {"_UNIT_SetDirID(1, 2)", ArgumentError("_UNIT_SetDirID", 3, "no value", "number")},
      {"UNIT_GetDirID(false)", ArgumentError("UNIT_GetDirID", 1, "boolean", "number")},
      {"_UNIT_SetColor(1, 255, 0, 0, 0, 0)", ArgumentError("_UNIT_SetColor", 7, "no value", "number")},
      {"_UNIT_SetAlpha(1, 128, 0, 0, 0)", ArgumentError("_UNIT_SetAlpha", 5, "number", "[no object]")},
      {"_UNIT_SetAnime(1, {}, true, 0)", ArgumentError("_UNIT_SetAnime", 2, "table", "string")},
      {"_UNIT_SetAnime(1, 'JUMP', 1, 0)", ArgumentError("_UNIT_SetAnime", 3, "number", "boolean")},
      {"_UNIT_SetAnime(1, 'JUMP')", ArgumentError("_UNIT_SetAnime", 3, "no value", "boolean")},
      {"UNIT_SetMotion(1)", ArgumentError("UNIT_SetMotion", 2, "no value", "string")},
      {"UNIT_SetMotion(1, true)", ArgumentError("UNIT_SetMotion", 2, "boolean", "string")},
      {"FLD_SetWait()", ArgumentError("FLD_SetWait", 1, "no value", "number")},
      {"FLD_SetWait('soon')", ArgumentError("FLD_SetWait", 1, "string", "number")},
      {"FLD_SetWait(1, 2)", ArgumentError("FLD_SetWait", 2, "number", "[no object]")},
      {"FLD_IsWait(1)", ArgumentError("FLD_IsWait", 1, "number", "[no object]")},
      {"FLD_SetCameraShake(1)", ArgumentError("FLD_SetCameraShake", 2, "no value", "number")},
      {"_FLD_SetCameraMoveSpeed(1, 1)", ArgumentError("_FLD_SetCameraMoveSpeed", 3, "no value", "number")},
      {"_FLD_SetCameraRotateSpeed(1, 1, 1, 1)", ArgumentError("_FLD_SetCameraRotateSpeed", 4, "number", "[no object]")},
      {"_FLD_SetCameraZoomSpeed(nil, 1, 1)", ArgumentError("_FLD_SetCameraZoomSpeed", 1, "nil", "number")},
      {"_FLD_SetCameraEye(0, 0, 0, 1)", ArgumentError("_FLD_SetCameraEye", 5, "no value", "number")},
      {"_FLD_SetCameraAt(0, 0, true, 1, 1)", ArgumentError("_FLD_SetCameraAt", 3, "boolean", "number")},
      {"_FLD_MoveCameraAt(0, 0, 0, 1, 1, 1)", ArgumentError("_FLD_MoveCameraAt", 6, "number", "[no object]")},
      {"_FLD_SetCameraAxis(1.5, 0)", ArgumentError("_FLD_SetCameraAxis", 3, "no value", "number")},
      {"_FLD_SetCameraAngle()", ArgumentError("_FLD_SetCameraAngle", 1, "no value", "number")},
      {"_FLD_SetCameraDis(1, 'x', 1)", ArgumentError("_FLD_SetCameraDis", 2, "string", "number")},
      {"FLD_KeepCamera(0)", ArgumentError("FLD_KeepCamera", 1, "number", "[no object]")},
      {"_FLD_RestoreCamera(1)", ArgumentError("_FLD_RestoreCamera", 2, "no value", "number")},
      {"FLD_SetCameraTarget()", ArgumentError("FLD_SetCameraTarget", 1, "no value", "number")},
      {"FLD_SetFogEnable()", ArgumentError("FLD_SetFogEnable", 1, "no value", "boolean")},
      {"FLD_SetFogEnable(1)", ArgumentError("FLD_SetFogEnable", 1, "number", "boolean")},
      {"_FLD_SetFogColor(1, 2, 3, 4)", ArgumentError("_FLD_SetFogColor", 5, "no value", "number")},
      {"_FLD_SetFogNear(1, 1, {})", ArgumentError("_FLD_SetFogNear", 3, "table", "number")},
      {"_FLD_SetFogFar(1, 1, 1, 1)", ArgumentError("_FLD_SetFogFar", 4, "number", "[no object]")},
      {"_FLD_SetBlurScale()", ArgumentError("_FLD_SetBlurScale", 1, "no value", "number")},
      {"_FLD_SetBlurAlpha(0.5, 1)", ArgumentError("_FLD_SetBlurAlpha", 3, "no value", "number")},
      {"_FLD_SetBlurCenter(0.5, 0.5, 1)", ArgumentError("_FLD_SetBlurCenter", 4, "no value", "number")},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.code), c.message) << c.code;
  // Nothing ran: the unit is as it was.
  ASSERT_EQ(DunUnitList.size(), 1u);
  // This would be 2 if UNIT_SetEventNo(1, 2, 3) had acted before its third argument was refused.
  EXPECT_EQ(unit->eventNo, 1);
  // A wait or a timed change that got through, such as the _UNIT_SetPos row with one argument too
  // many, would have left an entry here.
  EXPECT_TRUE(unit->tweens.empty());
  EXPECT_EQ(unit->motionRequested, "");
}

// A selector is an event number or a negated record number; as the first line of the script shows,
// a small negative number also finds the units with that event number.
TEST_F(UnitScriptTest, EventNumbersAndSelectors) {
  const auto* row = Record(kRecord);
  CDunUnit* a = Unit(row);
  CDunUnit* b = Unit(row, 2, 3);
  CDunUnit* c = Unit(Record(0x20000066u));
  a->eventNo = b->eventNo = 5;
  c->eventNo = 3;
  // Starts switched on, so that UNIT_SetEventEnable(3, nil) has something to switch off: nil
  // counts as false.
  c->eventActive = 1;
  // A failed Lua assert comes back as error text, so the empty result covers every check in the
  // script. Changes whose last two arguments are 0 can be read back at once. Direction numbers
  // wrap at 8, so -2 reads as 6, and an angle of pi is four eighths of a turn, number 4. A
  // selector that matches nobody reads as position 0 and direction 2.
  ASSERT_EQ(ErrorOf(R"(
    UNIT_SetEventNo(-5, 7)
    assert(UNIT_GetEventNoCount(7) == 2 and UNIT_GetEventNoCount(5) == 0)
    UNIT_SetEventEnable(7, true)
    assert(UNIT_GetEventEnableCount(7, true) == 2)
    UNIT_SetEventEnable(3, nil)
    assert(UNIT_GetEventEnableCount(3, false) == 1 and UNIT_GetEventEnableCount(3, true) == 0)
    assert(UNIT_GetPosX(-0x20000065) == 0 and UNIT_GetPosZ(-0x20000065) == 0)
    assert(UNIT_GetPosX(7) == 0)
    _UNIT_SetPos(-0x20000066, 4, 2, -6, 0, 0)
    assert(UNIT_GetPosX(3) == 4 and UNIT_GetPosY(3) == 2 and UNIT_GetPosZ(3) == -6)
    assert(UNIT_GetPosX(99) == 0 and UNIT_GetDirID(99) == 2)
    _UNIT_SetDirID(-0x20000066, -2, 0)
    assert(UNIT_GetDirID(3) == 6)
    _UNIT_SetDir(3, 3.1415927, 0, 0)
    assert(UNIT_GetDirID(3) == 4)
  )"),
            "");
  EXPECT_EQ(a->eventNo, 7);
  EXPECT_EQ(c->eventActive, 0);
  // The selector −r picks every unit of record r; the search starts again after each deletion.
  ASSERT_EQ(ErrorOf("UNIT_Release(-0x20000065)"), "");
  ASSERT_EQ(DunUnitList.size(), 1u);
  // Only c may still be used here; the pointers a and b no longer belong to listed units.
  EXPECT_EQ(DunUnitList[0], c);
}

TEST_F(UnitScriptTest, QueuedChangesColoursAndMotions) {
  CDunUnit* a = Unit(Record(kRecord, CBaseUnit::kModelSprite));
  CDunUnit* b = Unit(Record(kRecord, CBaseUnit::kModelSprite));
  a->eventNo = b->eventNo = 4;
  // A tint other than white shows that _UNIT_SetAlpha replaces the top byte alone: 0xFF102030
  // becomes 0x80102030.
  b->color = 0xFF102030u;
  ASSERT_EQ(ErrorOf(R"(
    _UNIT_SetPos(4, 10, 0, 0, 1, 1)
    UNIT_SetWait(4, -0.5)
    _UNIT_SetOffset(4, 0, 2, 0, 1, 1)
    _UNIT_SetScale(4, 2, 2, 2, 0, 0)
    _UNIT_SetAlpha(4, 0x80, 0, 0)
  )"),
            "");
  // The position, the wait and the offset are queued. The scale and the alpha have zero times, so
  // they take effect without an update and leave no entry, even with a wait already in the queue.
  EXPECT_EQ(a->tweens.size(), 3u);
  EXPECT_EQ(a->scale[0], 2.0f);
  EXPECT_EQ(a->color, 0x80FFFFFFu);
  EXPECT_EQ(b->color, 0x80102030u);  // each unit keeps its own tint
  ASSERT_EQ(ErrorOf("_UNIT_SetColor(4, 0x1FF, 0x100, 0x180, 0x2A, 0, 0)"), "");
  // Alpha, red, green and blue come in that order, and each keeps its low eight bits: 0x1FF gives
  // FF, 0x100 gives 00, 0x180 gives 80 and 0x2A stays.
  EXPECT_EQ(b->color, 0xFF00802Au);

  // A script motion locks the unit until the next UNIT_SetMotion.
  ASSERT_EQ(ErrorOf("_UNIT_SetAnime(4, 'WAVE', true, 0)"), "");
  EXPECT_EQ(a->motionRequested, "WAVE");
  EXPECT_EQ(a->motionLocked, 1);
  // An update must not replace the script's motion while the lock is on.
  a->Update(0.1);
  EXPECT_EQ(a->motionRequested, "WAVE");
  ASSERT_EQ(ErrorOf("UNIT_SetMotion(4, nil)"), "");
  EXPECT_EQ(a->motionLocked, 0);
  // Giving nil hands the motion back to the unit. The request is held as a pattern, with its %d
  // not yet filled in.
  EXPECT_EQ(a->motionRequested, "STAND%d");
  // Timed: a channel-10 entry; a nil name is refused with a log line.
  ASSERT_EQ(ErrorOf("_UNIT_SetAnime(4, 'BOW', false, -1) _UNIT_SetAnime(4, nil, false, 0)"), "");
  // The entry for BOW is still the last one after the refused call, which must add nothing.
  EXPECT_EQ(a->tweens.back().channel, kUnitMotion);
  EXPECT_STREQ(a->tweens.back().motion, "BOW");
  EXPECT_NE(LogText().find("_UNIT_SetAnime: no motion name"), std::string::npos);
}

// A field's or a unit's wait keeps its seconds as the script gave them, however long: only a
// time that is no number of seconds is said in the log, naming the call (NaN waits no time;
// an infinite one becomes the longest a double holds, of its sign: a negative wait is a
// parallel one).
TEST_F(UnitScriptTest, AWaitKeepsItsTimeAndOnlyNoNumberIsSaid) {
  struct Case {
    // Lua source text, not a number: 1/0, -1/0 and 0/0 are evaluated by Lua and reach the function
    // as infinities and NaN.
    const char* time;
    double kept;
    bool said;
  } cases[] = {
      {"0.001", 0.001, false},
      {"7200", 7200.0, false},
      {"1e308", 1e308, false},
      {"-7200", -7200.0, false},
      {"1/0", DBL_MAX, true},
      {"-1/0", -DBL_MAX, true},
      {"0/0", 0.0, true},
  };
  CDunUnit* a = Unit(Record(kRecord, CBaseUnit::kModelSprite));
  a->eventNo = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    // The log and the queue are emptied for each case, or a message or wait from an earlier one
    // would be counted again.
    ClearLog();
    a->tweens.clear();
    ASSERT_EQ(ErrorOf(std::string("UNIT_SetWait(4, ") + c.time + ")"), "");
    ASSERT_EQ(a->tweens.size(), 1u);
    // Compared exactly on purpose: passing through a float would alter 0.001 and overflow on
    // 1e308.
    EXPECT_EQ(a->tweens[0].duration, c.kept);
    EXPECT_EQ(LogText().find("UNIT_SetWait: ") != std::string::npos, c.said) << LogText();
    {
      // A field of its own for each case, gone at the end of the block, so no wait carries over to
      // the next.
      CBaseField field;
      ASSERT_EQ(ErrorOf(std::string("FLD_SetWait(") + c.time + ")"), "");
      EXPECT_EQ(LogText().find("FLD_SetWait: ") != std::string::npos, c.said) << LogText();
    }
  }
}

// Two hours of frames of 1/60 s: a field's and a unit's wait of 7200 seconds hold as long,
// and end on the frame that reaches them.
TEST_F(UnitScriptTest, AWaitOfTwoHoursLastsTwoHours) {
  CBaseField field;
  CDunUnit* a = Unit(Record(kRecord, CBaseUnit::kModelSprite));
  a->eventNo = 4;
  ASSERT_EQ(ErrorOf("FLD_SetWait(7200) UNIT_SetWait(4, 7200)"), "");
  constexpr double kStep = 1.0 / 60;
  double elapsed = 0;
  // The limit of 8000 s ends the loop if the wait never does; the check on the elapsed time then
  // fails instead of the test hanging.
  while (field.IsBusy() && elapsed < 8000) {
    field.UpdateTweens(kStep);
    a->UpdateTweens(kStep);
    elapsed += kStep;
    // 1/60 has no exact binary form, and the sum runs over some 432000 steps. The small margin
    // keeps rounding near 7200 from failing the checks inside.
    if (elapsed < 7200 - 1e-6) {
      ASSERT_TRUE(field.IsBusy()) << elapsed;
      ASSERT_EQ(a->tweens.size(), 1u) << elapsed;
    }
  }
  EXPECT_NEAR(elapsed, 7200, kStep);
  // The unit gets the same step as the field before the loop looks again, so its wait must have
  // ended by the same frame.
  EXPECT_TRUE(a->tweens.empty());
  EXPECT_EQ(LogText().find("SetWait"), std::string::npos) << LogText();
}

TEST_F(UnitScriptTest, FieldFunctionsActOnTheLiveField) {
  // No field exists yet: the wait query answers false and the setters pass without an error.
  ASSERT_EQ(ErrorOf("assert(FLD_IsWait() == false) FLD_SetWait(1) _FLD_SetCameraAxis(1, 0, 0)"), "");
  CBaseField field;
  CDunUnit* leader = Unit(Record(kRecord));
  CDunUnit* other = Unit(Record(0x20000066u));
  other->eventNo = 6;
  // Target -1 means the leader, so it has to be set before the script runs.
  DunLeader = leader;
  ASSERT_EQ(ErrorOf(R"(
    FLD_SetWait(1)
    assert(FLD_IsWait() == true)
    FLD_SetCameraTarget(-1)
  )"),
            "");
  EXPECT_EQ(CameraTargetUnit, leader);
  // Just over the one second asked for, so the wait is finished by this single step.
  field.UpdateTweens(1.01);
  ASSERT_EQ(ErrorOf("assert(FLD_IsWait() == false)"), "");
  ASSERT_EQ(ErrorOf("FLD_SetCameraTarget(6)"), "");
  EXPECT_EQ(CameraTargetUnit, other);
  ASSERT_EQ(ErrorOf("FLD_SetCameraTarget(-2)"), "");
  // Selector -2 leaves the target as it was, unlike 5 below, which matches no unit and clears it.
  EXPECT_EQ(CameraTargetUnit, other);
  ASSERT_EQ(ErrorOf("FLD_SetCameraTarget(5)"), "");
  EXPECT_EQ(CameraTargetUnit, nullptr);
  ASSERT_EQ(ErrorOf("FLD_SetCameraTarget(-0x20000065)"), "");
  EXPECT_EQ(CameraTargetUnit, leader);
  ASSERT_EQ(ErrorOf("FLD_SetCameraTarget(0)"), "");
  EXPECT_EQ(CameraTargetUnit, nullptr);

  ASSERT_EQ(ErrorOf("FLD_SetFogEnable(true)"), "");
  EXPECT_EQ(CurrentFieldInfo().fogEnable, 1);
  ASSERT_EQ(ErrorOf("FLD_SetFogEnable(nil)"), "");
  EXPECT_EQ(CurrentFieldInfo().fogEnable, 0);
  ASSERT_EQ(ErrorOf("_FLD_SetFogColor(300, 0, 0, 0, 0) _FLD_SetCameraAxis(1.5, 0, 0) FLD_SetCameraShake(2, 0.5)"), "");
  // Red sits in bits 16 to 23 and keeps its low eight bits: 300 - 256 = 44.
  EXPECT_EQ((CurrentFieldInfo().fogColor >> 16) & 0xFF, 44u);
  EXPECT_FLOAT_EQ(CurrentFieldInfo().camera.yaw, 1.5f);
  EXPECT_EQ(field.ShakeAmplitude(), 2.0f);
  ASSERT_EQ(ErrorOf("_FLD_MoveCameraAt(1, 2, 3, 0, 0)"), "");
  EXPECT_FLOAT_EQ(CurrentFieldInfo().camera.targetX, 1.0f);
  ASSERT_EQ(ErrorOf("_FLD_SetCameraAxis(0, 2, 3)"), "");
  // Only the last camera turn has a time and is queued. The changes with zero times were applied
  // directly, and the wait from the start has run out.
  EXPECT_EQ(field.Tweens().size(), 1u);
}

}  // namespace
