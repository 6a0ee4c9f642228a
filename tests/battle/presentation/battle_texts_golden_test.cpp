// A frame of the battle's on-screen texts at view scale 0.625: the caption slid in at the
// top, a two-line message in its balloon above the bottom, the log's short view in the
// lower-left corner, the dear gauge at the top right with
// the hit counter below it. Compared with a golden picture and with the places the drawers
// are given.
#include <gtest/gtest.h>

#include "battle/log_drawer.h"
#include "battle/presentation/comment_drawer.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/dear_drawer.h"
#include "core/settings.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;

class BattleTexts : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    saved_ = g_Settings;
    g_Settings.BtlLogVisible = 1;
    ResizeBackBuffer(kW, kH);
    UpdateView(kW, kH);
  }
  void TearDown() override {
    g_Settings = saved_;
    PresentationTest::TearDown();
  }
  static int Brightness(std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); }
  static constexpr int kW = 640, kH = 360;
  static constexpr std::uint32_t kBackground = 0xFF304050u;
  Settings saved_;
};

TEST_F(BattleTexts, CaptionLogGaugeAndCounterInOneFrame) {
  {
    system_t::comment_drawer_t caption;
    system_t::comment2_drawer_t message;
    log_drawer_t log;
    system_t::dear_drawer_t gauge;
    system_t::hit_drawer_t hits;
    std::shared_ptr<system_t::comment_base_drawer_t::text_t> text = caption.push("Slash");
    std::shared_ptr<system_t::comment_base_drawer_t::text_t> lines =
        message.push(comment_line_breaks("The slime gathers its strength./It will strike next turn."));
    for (const char* line : {"Party turn 1", "Ari attacks", "The slime takes 12 damage", "Enemy turn 1"})
      log.push(line);
    gauge.show();
    gauge.set_value(45);
    hits.show(12);
    for (int i = 0; i < 120; ++i) {
      Advance(caption, 1.0 / 60.0);
      Advance(message, 1.0 / 60.0);
      Advance(log, 1.0 / 60.0);
      Advance(gauge, 1.0 / 60.0);
      Advance(hits, 1.0 / 60.0);
    }
    ASSERT_EQ(caption.position_rounded, 6);  // 10 x 0.625 below the view's top, rounded to even
    ASSERT_EQ(gauge.position.x, 640.0f);
    ASSERT_EQ(message.position_rounded, 315);  // 72 x 0.625 above the view's bottom

    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    caption.draw();
    message.draw();
    hits.draw();
    gauge.draw();
    log.draw();
    ExpectGolden("battle_texts");
  }

  // The caption's frame: 400 x 0.625 wide, centred on the view.
  EXPECT_NE(Region(200, 10, 1, 1)[0], kBackground);
  EXPECT_EQ(Region(190, 10, 1, 1)[0], kBackground);
  EXPECT_EQ(Region(450, 10, 1, 1)[0], kBackground);
  // The log's background darkens the corner up to 72 x 0.625 above the bottom; the lines
  // are white, the newest lowest.
  EXPECT_LT(Brightness(Region(280, 350, 1, 1)[0]), Brightness(kBackground));
  EXPECT_EQ(Region(60, 300, 1, 1)[0], kBackground);
  // The message's balloon, centred on the view, stands over the bottom.
  EXPECT_GT(Brightness(Region(320, 300, 1, 1)[0]), 3 * 0xE0);
  EXPECT_EQ(Region(320, 240, 1, 1)[0], kBackground);
  int white = 0;
  for (std::uint32_t p : Region(7, 310, 200, 50)) white += Brightness(p) > 3 * 0xE0;
  EXPECT_GT(white, 40);
  // The gauge's frame reaches the right edge, 96 x 0.625 down; the counter stands below it.
  const std::uint32_t edge = Region(638, 30, 1, 1)[0];
  EXPECT_GT((edge >> 16) & 0xFF, 0xC0u);
  EXPECT_EQ(Region(600, 62, 1, 1)[0], kBackground);
  int counter = 0;
  for (std::uint32_t p : Region(540, 59, 100, 25)) counter += p != kBackground;
  EXPECT_GT(counter, 50);
}

}  // namespace
