// A frame of the status drawers at view scale 0.625: two party panels along the bottom (the
// second hurt, poisoned and commanded) and an enemy plate with its condition row at the
// lower right. Compared with a golden picture and with the places the drawers take.
#include <gtest/gtest.h>

#include "battle/bare_unit.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "core/view.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;

class StatusFrame : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    ResizeBackBuffer(kW, kH);
    UpdateView(kW, kH);
  }
  void TearDown() override {
    UpdateView(kReferenceWidth, kReferenceHeight);  // later tests lay out on the reference view
    PresentationTest::TearDown();
  }
  static std::shared_ptr<unit_t> Party(int race, float hp, float max_hp, float mp, float max_mp) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    unit->group = 1;
    unit->race_id = race;
    unit->info.character = race;
    unit->points[0] = hp, unit->max_points[0] = max_hp, unit->points[1] = mp, unit->max_points[1] = max_mp;
    return unit;
  }
  static constexpr int kW = 640, kH = 360;
  static constexpr std::uint32_t kBackground = 0xFF304050u;
};

TEST_F(StatusFrame, PartyPanelsAndAnEnemyPlate) {
  auto first = Party(1, 30, 30, 10, 10);
  auto second = Party(2, 4, 22, 7, 24);
  second->conditions.add(1);
  auto enemy = std::make_shared<::velmora::battle::testing::bare_unit_t>();
  enemy->group = 2;
  enemy->info.character = 101;
  enemy->points[0] = 12, enemy->max_points[0] = 20, enemy->activity = 1;
  enemy->conditions.add(3);
  enemy->conditions.add(2);
  {
    pc_status_drawer_t a(*first, 1), b(*second, 2);
    a.set_place(0, 2);
    b.set_place(1, 2);
    en_status_drawer_t plate(*enemy);
    plate.world = D3DXVECTOR3(0, 0, 0.5f);  // the middle of the reference viewport: (512, 288)
    auto panels = status_drawer_t::notify_all(1);
    auto plates = status_drawer_t::notify_all(2);
    a.notify(1);
    b.notify(1);
    plate.notify(2);
    auto commanded = b.face_marker();
    for (int i = 0; i < 120; ++i) {
      Advance(a, 1.0 / 60.0);
      Advance(b, 1.0 / 60.0);
      Advance(plate, 1.0 / 60.0);
      plate.prepare();
    }
    ASSERT_EQ(a.current, D3DXVECTOR2(111, 335));  // (176 + 2) x 0.625, 360 - 40 x 0.625
    ASSERT_EQ(b.current, D3DXVECTOR2(222, 335));
    ASSERT_TRUE(b.icons);
    ASSERT_TRUE(plate.icons);
    EXPECT_EQ(plate.icons->icons.size(), 2u);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    a.draw();
    b.draw();
    plate.draw();
    ExpectGolden("battle_status");
  }
  // The panels stand on the bottom edge, the first from x 1 to 111; nothing right of the
  // second; the plate's gauge left of the view's middle.
  EXPECT_NE(Region(50, 350, 1, 1)[0], kBackground);
  EXPECT_NE(Region(200, 350, 1, 1)[0], kBackground);
  EXPECT_EQ(Region(300, 350, 1, 1)[0], kBackground);
  EXPECT_EQ(Region(50, 300, 1, 1)[0], kBackground);
  int plate_pixels = 0;
  for (std::uint32_t p : Region(440, 270, 100, 30)) plate_pixels += p != kBackground;
  EXPECT_GT(plate_pixels, 100);
}

}  // namespace
