// The OBJ_ and SCD_ script functions on live field objects: the channels by id, the camera's
// eye as its position, the parameters, and scene directions built from a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "field/camera_object.h"
#include "field/field_map_info.h"
#include "field/object_list.h"
#include "field/scene_direction.h"
#include "script/script_fixture.h"

namespace brosselt {
namespace {

// Runs Lua snippets against a live object with id 1 and a live camera with id 2, then checks the
// C++ objects for the effect. The fixture puts both in the object list, where the script functions
// find them by id. Commands given between SCD_Begin and SCD_End form a direction, which plays as
// the test calls Update on its object. A camera's Update also writes to the global g_FieldMapInfo,
// so the fixture saves that before a test and restores it afterwards.
class FieldSceneScriptTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    saved_ = g_FieldMapInfo;
    object_ = std::make_shared<CObject>();
    // The scripts name the ids 1 and 2 as literals; 99 must stay unused, since it stands for a
    // missing object.
    object_->id = 1;
    AddObject(object_);
    camera_ = std::make_shared<CCameraObj>();
    camera_->id = 2;
    AddObject(camera_);
  }
  void TearDown() override {
    ClearSceneDirections();
    ClearObjects();
    g_FieldMapInfo = saved_;
    LuaHostTest::TearDown();
  }

  SFieldMapInfo saved_;
  std::shared_ptr<CObject> object_;
  std::shared_ptr<CCameraObj> camera_;
};

TEST_F(FieldSceneScriptTest, ObjectFunctionsReadAndWriteByIdAndAnswerZeroWithoutAnObject) {
  ASSERT_TRUE(Run(R"(
    OBJ_SetPos(1, 1, 2, 3)
    OBJ_SetOffset(1, 4, 5, 6)
    OBJ_SetScale(1, 7, 8, 9)
    OBJ_SetCenter(1, -1, -2, -3)
    OBJ_SetAngle(1, 1, 0, 0.5)
    OBJ_SetColor(1, 0.25, 0.5, 0.75, 1)
    assert(OBJ_GetPosX(1) == 1 and OBJ_GetPosY(1) == 2 and OBJ_GetPosZ(1) == 3)
    assert(OBJ_GetOffsetX(1) == 4 and OBJ_GetOffsetY(1) == 5 and OBJ_GetOffsetZ(1) == 6)
    assert(OBJ_GetScaleX(1) == 7 and OBJ_GetScaleY(1) == 8 and OBJ_GetScaleZ(1) == 9)
    assert(OBJ_GetCenterX(1) == -1 and OBJ_GetCenterY(1) == -2 and OBJ_GetCenterZ(1) == -3)
    assert(OBJ_GetYaw(1) == 1 and OBJ_GetPitch(1) == 0 and OBJ_GetRoll(1) == 0.5)
    assert(OBJ_GetColorR(1) == 0.25 and OBJ_GetColorG(1) == 0.5 and OBJ_GetColorB(1) == 0.75)
    assert(OBJ_GetColorA(1) == 1)
    OBJ_SetDirID(1, 10)
    assert(OBJ_GetDirID(1) == 2)
    OBJ_SetParam(1, 1, 9)
    OBJ_SetParam(1, 5, 7)
    OBJ_SetParam(1, -1, 3)
    OBJ_SetParam(1, 2e9, 3)
    assert(OBJ_GetParam(1, 5) == 7 and OBJ_GetParam(1, 1) == 9 and OBJ_GetParam(1, 2) == 0)
    assert(OBJ_GetParam(1, 6) == 0 and OBJ_GetParam(1, -1) == 0)
    OBJ_SetTimeRate(1, 0.5)
    assert(OBJ_GetTimeRate(1) == 0.5)
    OBJ_SetActive(1, false)
    OBJ_SetVisible(1, nil)
    OBJ_SetAnime(1, 'STAND', true)
    assert(OBJ_GetAnimeTime(1, nil) == 0)
    OBJ_Backup(1)
    OBJ_Restore(1)

    OBJ_SetPos(99, 1, 1, 1)
    assert(OBJ_GetPosX(99) == 0 and OBJ_GetParam(99, 0) == 0 and OBJ_GetTimeRate(99) == 0)
    assert(OBJ_GetDirID(99) == -1)
  )")) << LogText();
  // Writing index 5 grew the list to six entries and filled the gap with zeros. The writes at -1
  // and 2e9 were dropped, and reading index 6 gave 0 without growing the list.
  EXPECT_EQ(object_->params, (std::vector<std::int32_t>{0, 9, 0, 0, 0, 7}));
  // A new object has the active and visible bits set; false cleared one and nil, which counts as
  // false, the other.
  EXPECT_EQ(object_->flags, 0);
  EXPECT_FALSE(Run("OBJ_SetPos(1, 'x', 2, 3)"));
  EXPECT_NE(LogText().find("OBJ_SetPos"), std::string::npos);
  // A surplus argument is an error too, not silently ignored.
  EXPECT_FALSE(Run("OBJ_GetPosX(1, 2)"));
}

TEST_F(FieldSceneScriptTest, TheCamerasPositionIsItsEye) {
  // The eye is kept as angles and a distance around the centre, hence the tolerances. From centre
  // (1, 0, 0), an eye at (1, 0, -10) gives distance 10, read as scale z; an eye at (1, 10, 0) is
  // straight above, so the pitch is a quarter turn.
  ASSERT_TRUE(Run(R"(
    OBJ_SetCenter(2, 1, 0, 0)
    OBJ_SetPos(2, 1, 0, -10)
    assert(math.abs(OBJ_GetScaleZ(2) - 10) < 1e-4)
    assert(math.abs(OBJ_GetPosZ(2) + 10) < 1e-4 and math.abs(OBJ_GetPosX(2) - 1) < 1e-4)
    OBJ_SetPos(2, 1, 10, 0)
    assert(math.abs(OBJ_GetPitch(2) - math.pi / 2) < 1e-4)
  )")) << LogText();
  // The restored centre y of 4 can only come from this record: the camera object itself held 0
  // there before the backup and after the script's change.
  g_FieldMapInfo.camera = SFieldCamera{3, 4, 5, 0.1f, 0.2f, 30};
  ASSERT_TRUE(Run("OBJ_Backup(2) OBJ_SetCenter(2, 0, 0, 0) OBJ_Restore(2) assert(OBJ_GetCenterY(2) == 4)")) << LogText();
}

TEST_F(FieldSceneScriptTest, AScriptBuildsADirectionThatTheObjectPlays) {
  object_->SetPos(0, 3, 0);
  ASSERT_TRUE(Run(R"(
    assert(SCD_GetTag() == 0)
    SCD_SetPos(0, 1, nil, 5, 5, 5)  -- nothing open: dropped
    SCD_Begin(99)                   -- no such object
    assert(SCD_GetTag() == 0)
    SCD_Begin(1)
    assert(SCD_GetTag() == 1)
    SCD_SetPos(0, 2, nil, 10, QuietNaN, 0)
    SCD_SetAngle(0, 2, 't_lerp', 1, 0.5, 0)
    SCD_SetColor(0, 2, 't_rlerp', 0, 0, 0, 0)
    SCD_SetParam(0, 2, 4)
    SCD_SetVisible(1, false)
    SCD_SetTimeRate(3, 0, '', 2)
    SCD_End(4)
    assert(SCD_GetTag() == 0)
  )")) << LogText();
  object_->Update(1);
  // Clock 1 is halfway through the moves from 0 to 2, so x is 5 of 10. The NaN target leaves y at
  // 3, and a nil curve name moves linearly.
  EXPECT_EQ(object_->GetPos(), D3DXVECTOR3(5, 3, 0));
  // The script gives yaw before pitch, but the vector holds pitch in x and yaw in y.
  EXPECT_EQ(object_->GetAngle(), D3DXVECTOR3(0.25f, 0.5f, 0));
  // t_rlerp goes to its target and back: 0 at half time, then the starting 1 again at clock 2.
  EXPECT_FLOAT_EQ(object_->GetColor().r, 0.0f);
  EXPECT_EQ(object_->GetParam(2), 4);
  // A command due at 1 has not run when the clock stands exactly at 1; the clock must pass its
  // time.
  EXPECT_TRUE(object_->HasFlag(CObject::kVisible));
  object_->Update(1);
  EXPECT_FALSE(object_->HasFlag(CObject::kVisible));
  EXPECT_FLOAT_EQ(object_->GetColor().r, 1.0f);
  object_->Update(1.5);
  // The clock is at 3.5, past the change at 3. From here the rate doubles each step, so 0.25 adds
  // 0.5.
  EXPECT_EQ(object_->GetTimeRate(), 2.0);
  object_->Update(0.25);  // clock 4: the end waits
  ASSERT_NE(FindSceneDirection(object_.get()), nullptr);
  object_->Update(0.25);
  EXPECT_EQ(FindSceneDirection(object_.get()), nullptr);
}

TEST_F(FieldSceneScriptTest, CameraCommandsAreChannelCommandsUnderCameraNames) {
  camera_->SetScale(3, 3, 10);
  ASSERT_TRUE(Run(R"(
    SCD_Begin(2)
    SCD_SetCameraZoom(0, 2, 't_lerp', 20)
    SCD_SetCameraAt(0, 2, 't_lerp', 4, 0, 0)
    SCD_SetCameraAngle(0, 2, 't_lerp', 1, 0.5, 0)
    SCD_SetCameraSpeed(0, 0, '', 1, 1, 1, 1)
    SCD_SetCameraLock(0, 7)
    SCD_End(3)
  )")) << LogText();
  camera_->Update(1);
  // Zoom drives the whole scale towards (1, 1, 20): halfway from (3, 3, 10) is (2, 2, 15).
  EXPECT_EQ(camera_->GetScale(), D3DXVECTOR3(2, 2, 15));
  EXPECT_EQ(camera_->GetAt(), D3DXVECTOR3(2, 0, 0));
  EXPECT_EQ(camera_->GetAngle(), D3DXVECTOR3(0.25f, 0.5f, 0));
  EXPECT_EQ(camera_->GetLock(), 7);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.distance, 15);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.yaw, 0.5f);
}

TEST_F(FieldSceneScriptTest, ArgumentErrorsNameTheFunctionAndChangeNothing) {
  struct Case {
    const char* call;
    std::string message;
  };
  // Numbers and strings convert into each other as usual in Lua, so the last two calls pass; a
  // boolean parameter takes no number or string.
  const Case cases[] = {
      {"OBJ_SetPos(1, 'x', 2, 3)", ArgumentError("OBJ_SetPos", 2, "string", "number")},
      {"OBJ_SetPos(1, 2, 3)", ArgumentError("OBJ_SetPos", 4, "no value", "number")},
      {"OBJ_SetActive(1, 1)", ArgumentError("OBJ_SetActive", 2, "number", "boolean")},
      {"OBJ_SetAnime(1, {}, true)", ArgumentError("OBJ_SetAnime", 2, "table", "string")},
      {"OBJ_GetDirID(1, 2)", ArgumentError("OBJ_GetDirID", 2, "number", "[no object]")},
      {"OBJ_GetColorA()", ArgumentError("OBJ_GetColorA", 1, "no value", "number")},
      {"SCD_Begin('a')", ArgumentError("SCD_Begin", 1, "string", "number")},
      {"SCD_GetTag(1)", ArgumentError("SCD_GetTag", 1, "number", "[no object]")},
      {"SCD_SetPos(0, 1, {}, 1, 2, 3)", ArgumentError("SCD_SetPos", 3, "table", "string")},
      {"SCD_SetVisible(0, 'no')", ArgumentError("SCD_SetVisible", 2, "string", "boolean")},
      {"SCD_SetCameraZoom(0, 1, '', 2, 3)", ArgumentError("SCD_SetCameraZoom", 5, "number", "[no object]")},
      {"SCD_SetCameraSpeed(0, 1, '', 2, 3, 4)", ArgumentError("SCD_SetCameraSpeed", 7, "no value", "number")},
      {"OBJ_SetPos('1', '4', 5, 6)", "(no error)"},
      {"SCD_SetPos(0, 1, 5, 1, 2, 3)", "(no error)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(L, c.call), c.message) << c.call;
  // This position comes from the accepted call with numeric strings, the last OBJ_SetPos in the
  // table.
  EXPECT_EQ(object_->GetPos(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(object_->flags, CObject::kActive | CObject::kVisible);
  ScriptErrorCount = 0;
}

}  // namespace
}  // namespace brosselt
