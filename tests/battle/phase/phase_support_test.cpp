// Phase support routines: the edged text's 14 draws with the device's alpha test and the
// font's flags restored, the battle font by size, help texts of rows, the unit scans and
// the random double.
#include <gtest/gtest.h>

#include "battle/phase/phase_support.h"
#include "battle/phase/unit_scans.h"
#include "core/random.h"
#include "core/value/binary_value_writer.h"
#include "framework/graphic/device_access.h"
#include "gamedata/bt_text.h"
#include "graphics/graphics_fixture.h"
#include "phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::voice_recorder_t;

// Checks the phase support routines and the unit scans on small hand-made inputs: a hooked text
// draw, a text document written in memory, a generator with a chosen state and a unit manager
// filled by hand. The draw hook, the loaded texts and g_Random are shared by the whole process, so
// the tests that use them remove the hook, clear the texts and put the generator back when done.
class BattleEdgedText : public GraphicsTest {};

TEST_F(BattleEdgedText, FourteenDrawsWithTheStateRestored) {
  auto font = get_font(20);
  ASSERT_TRUE(font);
  EXPECT_EQ(font, get_font(20.0f));
  // The starting value is not zero, so a reset to 0 in place of a restore would show. The first
  // two draws are expected to add 0x300: 0x10400 | 0x300 = 0x10700.
  font->flags = 0x10400;
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);

  struct draw_t {
    UINT count;
    D3DCOLOR colour;
    DWORD flags;
    DWORD alpha_test;
    float first_x, first_y;
  };
  std::vector<draw_t> draws;
  // Notes the state at the moment of each call, since it is put back afterwards, then passes the
  // draw on to the font. The start value 0xDEAD fails the check for 0 below if the device leaves
  // the variable unwritten.
  set_text_draw([&](D3DFont* f, int x, int y, const D3DXVECTOR2* offsets, UINT count, const char* text) {
    DWORD alpha = 0xDEAD;
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha);
    draws.push_back({count, f->colour, f->flags, alpha, offsets[0].x, offsets[0].y});
    return f->Draw(x, y, offsets, count, text);
  });
  draw_edged_text(font.get(), 10, 20, "edge テスト");
  // The hook captures locals of this test by reference, so it must go before they do.
  set_text_draw(nullptr);

  ASSERT_EQ(draws.size(), 3u);
  UINT total = 0;
  for (const auto& d : draws) {
    total += d.count;
    EXPECT_EQ(d.alpha_test, 0u);
  }
  EXPECT_EQ(total, 14u);
  EXPECT_EQ(draws[0].count, 12u);
  EXPECT_EQ(draws[0].colour, 0xFF000000u);
  EXPECT_EQ(draws[0].flags, 0x10700u);
  EXPECT_EQ(draws[0].first_x, -2.0f);
  // The two later calls share the other 14 - 12 = 2 offsets: white at alpha 0x7F, then opaque
  // white with the font's own flags.
  EXPECT_EQ(draws[1].colour, 0x7FFFFFFFu);
  EXPECT_EQ(draws[1].flags, 0x10700u);
  EXPECT_EQ(draws[2].colour, 0xFFFFFFFFu);
  EXPECT_EQ(draws[2].flags, 0x10400u);
  EXPECT_EQ(draws[2].first_x, 0.0f);
  EXPECT_EQ(font->flags, 0x10400u);
  DWORD alpha = 0;
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha);
  EXPECT_EQ(alpha, static_cast<DWORD>(TRUE));
}

TEST(BattlePhaseSupport, RowDescriptions) {
  binary_value::writer_t w(true);
  {
    auto group = w.begin_member_object("1");
    auto list = [&](const char* key, std::vector<const char*> texts) {
      auto a = group.begin_member_array(key);
      for (const char* t : texts) a.write_string(t);
    };
    list("3000001", {"Potion", "comment", "long help"});
    list("3000002", {"Ether", "only comment"});
    list("101711872", {"Attack", "hit", "generic help"});  // 0x6100000
  }
  std::vector<std::uint8_t> doc = w.finish();
  velmora::clear_bt_text();
  velmora::read_bt_text(doc.data(), doc.size());
  velmora::item_row_t item{};
  item.id = 3000001;
  EXPECT_STREQ(item_description(item).c_str(), "long help");
  item.id = 3000002;
  EXPECT_STREQ(item_description(item).c_str(), "only comment");
  velmora::skill_row_t skill{};
  skill.id = 1234;
  // Id 1234 has no list in the document, so the expected text can only come from the shared row
  // 0x6100000.
  skill.flags_b = 0x2000;
  EXPECT_STREQ(skill_description(skill).c_str(), "generic help");
  velmora::clear_bt_text();
}

TEST(BattlePhaseSupport, RandomDoubleStaysBelowOne) {
  const Xorshift128 saved = g_Random;
  g_Random = Xorshift128(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
  for (int i = 0; i < 10000; ++i) {
    const double v = random_unit_double();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  g_Random = saved;
}

TEST(BattleUnitScans, LivingSidesAndColumns) {
  battle_holder_t h;
  unit_manager_t units;
  auto add = [&](int side, int race, int x0, int x1, float hp, int level) {
    auto u = h.make_unit(side);
    u->race_id = race;
    u->cell_box = {x0, 0, x1, 0};
    u->points[0] = hp;
    u->level = level;
    units.add(u);
    return u;
  };
  auto pc = add(1, 10, -2, -2, 30, 5);
  add(1, 11, -3, -3, 0, 7);  // fallen
  auto e1 = add(2, 20, 3, 4, 10, 2);
  add(2, 21, 2, 2, 0.5f, 9);  // fallen: below 1 HP
  // Exactly 1 HP still counts as living, unlike the 0.5 above.
  auto e3 = add(2, 20, 6, 7, 1, 3);

  EXPECT_EQ(enemy_max_x1(units, 5), 7);
  EXPECT_EQ(enemy_max_x1(units, 9), 9);
  // The fallen enemy stands at column 2, so a scan that counted it would give 2.
  EXPECT_EQ(enemy_min_x0(units, INT_MAX), 3);
  EXPECT_EQ(living_enemies(units), (unit_list_t{e1, e3}));
  EXPECT_EQ(living_enemies_with_race(units, 20).size(), 2u);
  EXPECT_EQ(first_unit_with_race(units, 21)->level, 9);
  EXPECT_EQ(non_party_units(units).size(), 3u);
  escape_sums_t sums = escape_sums(units);
  // Fallen enemies count in these sums, 2 + 9 + 3 = 14, but the fallen party member's 7 levels do
  // not.
  EXPECT_EQ(sums.enemy_levels, 14);
  EXPECT_EQ(sums.enemy_count, 3);
  EXPECT_EQ(sums.party_levels, 5);
  EXPECT_EQ(sums.party_count, 1);

  EXPECT_TRUE(all_settled(units));
  EXPECT_FALSE(first_busy_party_unit(units));
  auto busy = e1->push_job<velmora::battle::testing::held_job_t>();
  EXPECT_FALSE(all_settled(units));
  EXPECT_FALSE(all_enemies_settled(units));
  EXPECT_TRUE(all_party_settled(units));
  // The lock alone makes the member busy; it has no job.
  pc->action_lock = true;
  EXPECT_EQ(first_busy_party_unit(units), pc);
  EXPECT_FALSE(all_ready_for_turn(units));

  // A unit added during a walk joins when the walk ends.
  int seen = 0;
  units.walk([&](const std::shared_ptr<unit_t>&) {
    if (seen++ == 0) units.add(h.make_unit(2));
    return true;
  });
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(units.units().size(), 6u);
}

TEST(BattleUnitScans, SpeakerIsAUnitWithAVoice) {
  voice_recorder_t voices;  // voice files play, the starred unit's sound "v" does not
  battle_holder_t h;
  auto silent = h.make_unit();
  auto starred = h.make_unit();
  starred->voice_prefix = "*v";
  auto voiced = h.make_unit();
  voiced->voice_prefix = "v01";
  // Only the last unit can be heard, so the result does not depend on the order in which the units
  // are tried.
  EXPECT_EQ(speak_from_list({silent, starred, voiced}, 103), voiced);
  EXPECT_EQ(voiced->last_situation, 103);
  EXPECT_FALSE(speak_from_list({silent, starred}, 91));
}

}  // namespace
