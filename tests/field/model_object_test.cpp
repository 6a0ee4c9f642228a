// The model object: loading into a field map of its own, the blend into a newly requested
// animation (none for the first one or after ClearAnime), the play mode and the placement.
#include <gtest/gtest.h>

#include <cmath>

#include "field/field_map.h"
#include "field/field_model_fixture.h"
#include "field/model_object.h"

namespace brosselt {
namespace {

class ModelObjectTest : public FieldModelTest {};

// Whether the track the model left is still fading out.
bool Fading(const D3DObject& mesh) {
  d3dx::TrackDesc desc;
  mesh.controller->GetTrackDesc(static_cast<UINT>(mesh.currentTrack ^ 1), &desc);
  return desc.Enable != FALSE;
}

TEST_F(ModelObjectTest, AMissingModelLeavesTheObjectEmpty) {
  CModelObj o;
  EXPECT_FALSE(o.Load("no_such_model"));
  EXPECT_FALSE(o.Load(""));
  EXPECT_EQ(o.Map(), nullptr);
  o.SetAnime("Walk", true, 0.0);
  o.Update(0.1);
  EXPECT_EQ(o.GetAnimeTime(nullptr), 0.0);
  EXPECT_TRUE(o.CurrentAnime().empty());
}

TEST_F(ModelObjectTest, AnimationsBlendExceptTheFirstAndARestartedOne) {
  CModelObj o;
  ASSERT_TRUE(o.Load(ModelDataPath("character.x").c_str())) << Log();
  CModel* model = o.Map()->model;
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->flags & CModel::kAnimated, 0u);
  D3DObject* mesh = model->object;
  ASSERT_TRUE(mesh && mesh->controller);

  o.SetAnime("Walk", false, 0.0);
  EXPECT_EQ(o.CurrentAnime(), "Walk");
  EXPECT_EQ(mesh->flags >> 28, 1u);
  EXPECT_FALSE(Fading(*mesh));
  EXPECT_GT(o.GetAnimeTime("Walk"), 0.0);

  o.Update(0.1);
  const int track = mesh->currentTrack;
  o.SetAnime("Walk", true, 0.0);  // the same name: nothing restarts
  EXPECT_EQ(mesh->currentTrack, track);
  EXPECT_EQ(mesh->flags >> 28, 0u);

  o.SetAnime("Jump", true, 0.0);
  EXPECT_EQ(o.CurrentAnime(), "Jump");
  EXPECT_NE(mesh->currentTrack, track);
  EXPECT_TRUE(Fading(*mesh));

  o.ClearAnime();
  o.SetAnime("Jump", true, 0.0);
  EXPECT_FALSE(Fading(*mesh));
}

// A direction pattern is played under the first direction's name; a name with any other "%"
// is played as it is, never used as a format.
TEST(ModelAnimationName, APatternPlaysTheFirstDirectionsName) {
  const struct {
    const char* requested;
    const char* played;
  } cases[] = {{"ATTACK0_%d", "ATTACK0_1"}, {"BASIC_%d", "BASIC_1"}, {"STAND", "STAND"}, {"%d", "1"},
               {"%s_%d", "%s_%d"},         {"RUN_%d%d", "RUN_%d%d"}, {"Walk%", "Walk%"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(ModelAnimationName(c.requested), c.played) << c.requested;
  EXPECT_EQ(ModelAnimationName(nullptr), "");
}

TEST_F(ModelObjectTest, TheWorldMatrixScalesTurnsAboutTheCentreAndMoves) {
  CModelObj o;
  o.definition.sizeFactor = 0.5f;
  o.definition.heightOffset = 1.0f;
  o.SetScale(2, 2, 2);
  o.SetPos(1, 2, 3);
  o.SetOffset(1, 0, 0);
  o.SetAngle(1.5707964f, 0.0f, 0.0f);  // a quarter turn of yaw
  struct Case {
    D3DXVECTOR3 centre, point, expected;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {2, 3, 2}},
      {{1, 0, 0}, {1, 0, 0}, {3, 3, 3}},
      {{0, 0, 0}, {0, 4, 0}, {2, 7, 3}},
  };
  for (const Case& c : cases) {
    o.SetCenter(c.centre);
    const D3DXMATRIX m = o.WorldMatrix();
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &c.point, &m);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
  }

  ASSERT_TRUE(o.Load(ModelDataPath("prop.x").c_str())) << Log();
  o.Update(0.0);
  EXPECT_TRUE(o.Map()->model->modelMatrix == o.WorldMatrix());
}

}  // namespace
}  // namespace brosselt
