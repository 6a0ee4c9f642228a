// The field map object on the demo's field: loading with mirrored copies, rendering into a
// viewport (an offset one cleared first, the 2D state left set), nothing while invisible,
// the after-image's texture made only when its alpha is above 0, and the effect test's scene
// with a model character.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "field/camera_object.h"
#include "field/effect_test.h"
#include "field/field_map.h"
#include "field/field_map_object.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/field_scene_fixture.h"
#include "field/model_object.h"
#include "field/object_list.h"
#include "field/scene_direction.h"

namespace brosselt {
namespace {

class FieldMapObjectTest : public FieldSceneTest {
 protected:
  void TearDown() override {
    ClearSceneDirections();
    ClearObjects();
    FieldSceneTest::TearDown();
  }
};

TEST_F(FieldMapObjectTest, RendersIntoItsViewportAndLeavesThe2DState) {
  ResizeBackBuffer(256, 144);
  auto field = std::make_shared<CFieldObj>();
  ASSERT_TRUE(LoadFieldEnvironment("map\\field01")) << LogText();
  ASSERT_TRUE(field->Load("map\\field01")) << LogText();
  D3DXMATRIX mirror;
  D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
  auto copy = field->AddMap("map\\field01", mirror);
  ASSERT_TRUE(copy);
  EXPECT_EQ(field->Maps().size(), 2u);
  EXPECT_FALSE(field->Load("map\\missing"));
  EXPECT_TRUE(field->Maps().empty());
  ASSERT_TRUE(field->Load("map\\field01"));
  AddObject(field);

  // Invisible: nothing drawn, not even the clear.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  field->SetFlag(CObject::kVisible, false);
  field->RenderScene(nullptr, nullptr);
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(128, 140), 0xFFFF0000u);

  // An offset viewport: outside it stays, inside the sky is the environment's background.
  field->SetFlag(CObject::kVisible, true);
  const RECT view{64, 36, 192, 108};
  field->RenderScene(&view, nullptr);
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(250, 140), 0xFFFF0000u);
  EXPECT_EQ(Pixel(128, 38), 0xFF607080u);
  DWORD value = 0;
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  EXPECT_EQ(GetFieldRenderState().hookContext, field.get());

  // The after-image's texture only with an alpha above 0.
  field->Update(1.0 / 60.0);
  EXPECT_EQ(field->CaptureTexture(), nullptr);
  field->afterImageAlpha = 0.5f;
  field->Update(1.0 / 60.0);
  ASSERT_NE(field->CaptureTexture(), nullptr);
  EXPECT_TRUE(field->renderFlags & CFieldObj::kCaptured);
  field->RenderScene(nullptr, nullptr);
  EXPECT_FALSE(field->renderFlags & CFieldObj::kCaptured);  // shown once
  field.reset();
  ClearObjects();
  EXPECT_EQ(GetFieldRenderState().hookContext, nullptr);
}

TEST_F(FieldMapObjectTest, TheEffectTestBuildsItsSceneWithAModelCharacter) {
  ResizeBackBuffer(256, 144);
  const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
  std::filesystem::copy_file(stage / "mesh/apprentice.x", folder_.path() / "game/mesh/apprentice.x");
  CEffTest test;
  test.isTop = [] { return false; };
  ASSERT_TRUE(test.Create("map\\field01", "apprentice")) << LogText();
  ASSERT_TRUE(test.field);
  EXPECT_EQ(test.field->Maps().size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) EXPECT_TRUE(test.field->Maps()[i]->model->IsMirrored());
  const auto* model = dynamic_cast<CModelObj*>(test.character.get());
  ASSERT_NE(model, nullptr);
  // The demo's model has the motions the scene plays by name: it stands from the start.
  EXPECT_EQ(model->CurrentAnime(), "STAND");
  for (const auto& [name, seconds] :
       {std::pair{"STAND", 2.0}, {"RUN", 20 / 30.0}, {"JUMP_b", 8 / 30.0}, {"JUMP_d", 12 / 30.0}})
    EXPECT_NEAR(test.character->GetAnimeTime(name), seconds, 1e-6) << name;
  EXPECT_EQ(FindObject(CEffTest::kCharacterId), test.character.get());
  EXPECT_EQ(FindObject(CEffTest::kFieldId), static_cast<CObject*>(test.field.get()));
  EXPECT_EQ(FindObject(CEffTest::kCameraId), static_cast<CObject*>(test.camera.get()));
  EXPECT_EQ(test.character->GetPos().y, 2.0f);
  EXPECT_EQ(test.character->GetDirID(), 2);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  test.Draw();
  EXPECT_EQ(Pixel(128, 2), 0xFF607080u);  // the field's sky over the whole screen

  CEffTest missing;
  missing.isTop = [] { return false; };
  EXPECT_FALSE(missing.Create("map\\field01", "nobody"));
  EXPECT_NE(LogText().find("error: is not 3d-data."), std::string::npos);
}

}  // namespace
}  // namespace brosselt
