// The demo battle's ground, "field01", drawn by the field scene through the field render
// passes with its environment file's camera, light, fog and background colour, against a
// stored golden frame.
#include <gtest/gtest.h>

#include "field/field_renderables.h"
#include "field/field_scene_fixture.h"
#include "graphics/golden_image.h"

namespace {

class DemoGround : public FieldSceneTest {};

TEST_F(DemoGround, TheDemoGroundThroughThePasses) {
  ResizeBackBuffer(256, 144);
  velmora::field::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr)) << LogText();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  scene.draw();
  const auto frame = Region(0, 0, 256, 144);
  // The sky above the horizon is the background colour; the ground below it is green (lit
  // grass, neither black nor the sky), and the fog greys the far ground.
  EXPECT_EQ(frame[2 * 256 + 128], 0xFF607080u);
  const std::uint32_t near = frame[140 * 256 + 128];
  const int r = (near >> 16) & 0xFF, g = (near >> 8) & 0xFF, b = near & 0xFF;
  EXPECT_GT(g, r) << std::hex << near;
  EXPECT_GT(g, b) << std::hex << near;
  EXPECT_GT(g, 0x40) << std::hex << near;
  ExpectGoldenImage(frame, 256, 144, "tests/field/golden", "field_demo_ground.png");
}

}  // namespace
