// Party members changing: levels and experience, HP and MP, poison, equipment with its
// stock moves and hole fitting, skill lists and skill effects, on the demo's tables.
#include <gtest/gtest.h>

#include <climits>

#include "gamedata/bt_tables.h"
#include "gamedata/party_fixture.h"

namespace {

using namespace velmora;

using UnitGrowth = PartyFixture;

TEST_F(UnitGrowth, LevelsClampAndKeepHpInProportion) {
  auto alto = Member(1);
  struct Case {
    std::int32_t set, level, change;
  } cases[] = {{150, 99, 98}, {0, 1, -98}, {1, 1, 0}, {5, 5, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(alto->set_level(c.set), c.change) << c.set;
    EXPECT_EQ(alto->level(), c.level);
    EXPECT_GE(alto->exp(), get_exp_for_level(c.level));
  }
  // Half HP stays half of the new maximum; a fallen member stays fallen.
  alto->set_hp(alto->max_hp_mp().hp / 2);
  const float half = alto->hp() / alto->max_hp_mp().hp;
  alto->set_level(20);
  EXPECT_NEAR(alto->hp() / alto->max_hp_mp().hp, half, 1e-5);
  alto->set_hp_mp(0.0f, 0.0f);
  alto->set_level(30);
  EXPECT_EQ(alto->hp(), 0.0f);
  EXPECT_EQ(alto->mp(), 0.0f);
}

TEST_F(UnitGrowth, ExperienceStopsAtTheCapAndAtTheLastLevel) {
  auto alto = Member(1);
  set_level_cap(3);
  alto->set_level(3);
  const std::int32_t exp = alto->exp();
  EXPECT_EQ(alto->add_exp(100), 0);
  EXPECT_EQ(alto->exp(), exp);
  EXPECT_EQ(alto->next_exp(false), 0);
  EXPECT_EQ(alto->add_exp(-1000000), -2);
  EXPECT_EQ(alto->exp(), 0);
  EXPECT_EQ(alto->level(), 1);
  // One gain may carry the level past the cap.
  EXPECT_EQ(alto->add_exp(get_exp_for_level(6)), 5);
  set_level_cap(99);
  alto->add_exp(INT_MAX);
  EXPECT_EQ(alto->level(), 99);
  EXPECT_EQ(alto->exp(), get_exp_for_level(99));
  EXPECT_EQ(alto->next_exp(true), 0);
  alto->set_level(10);
  EXPECT_EQ(alto->next_exp(true), get_exp_for_level(11) - alto->exp());
}

TEST_F(UnitGrowth, HpSettersAndPoison) {
  auto alto = Member(1);  // max HP 30.49
  const float max = alto->max_hp_mp().hp;
  ASSERT_FLOAT_EQ(max, 30.49f);
  EXPECT_TRUE(alto->set_hp(0.0f));
  EXPECT_EQ(alto->hp(), 1.0f);
  EXPECT_TRUE(alto->set_mp(-5.0f));
  EXPECT_EQ(alto->mp(), 0.0f);
  alto->set_hp(10000.0f);
  EXPECT_EQ(alto->hp(), max);
  EXPECT_EQ(alto->get_status().hp, 30);

  struct Case {
    float hp;
    double rate, taken;
    float left;
  } cases[] = {{2.0f, 0.1, 1.0, 1.0f}, {1.0f, 0.1, 0.0, 1.0f}, {30.0f, 0.1, 3.0, 27.0f}, {30.0f, 0.0, 1.0, 29.0f},
               {12.5f, 0.05, 2.0, 10.0f}};  // 0.05 * 30.49 = 1.52 rounds to 2; 12.5 counts as 12
  for (const Case& c : cases) {
    alto->set_hp_mp(c.hp, 0.0f);
    EXPECT_EQ(alto->set_poison_damage(c.rate), c.taken) << c.hp << " " << c.rate;
    EXPECT_EQ(alto->hp(), c.left);
  }
  alto->administer_poison();
  EXPECT_TRUE(Store().IsPoison(1));
  alto->reset_status(false);
  EXPECT_TRUE(alto->is_poison());
  Store().ResetStatus(0, true);
  EXPECT_FALSE(alto->is_poison());
  EXPECT_EQ(alto->hp(), max);
}

TEST_F(UnitGrowth, WeaponsFitTheirLapisToTheirHoles) {
  auto mina = Member(2);  // staff with four holes: power, guard, empty, empty
  Store().AddItemCount(kLongSword, 1);
  ASSERT_TRUE(mina->set_lapis(1, 0));
  ASSERT_TRUE(mina->set_lapis(2, kGuardStone));  // slots 0 and 2 hold lapis
  ASSERT_TRUE(Store().SetWeapon(2, kLongSword));  // two holes: the empty slots go first
  EXPECT_EQ(mina->lapis(), (lapis_list_t{kPowerStone, kGuardStone}));
  EXPECT_EQ(Store().GetItemCount(kStaff, false), 1);
  EXPECT_EQ(Store().GetItemCount(kLongSword, false), 0);

  ASSERT_TRUE(mina->set_weapon(kStaff));
  Store().AddItemCount(kQuietStone, 1);
  Store().AddItemCount(kHealStone, 1);
  ASSERT_TRUE(mina->set_lapis(2, kQuietStone));
  ASSERT_TRUE(mina->set_lapis(3, kHealStone));
  ASSERT_TRUE(mina->set_weapon(kLongSword));  // all four full: the last two return to the stock
  EXPECT_EQ(mina->lapis(), (lapis_list_t{kPowerStone, kGuardStone}));
  EXPECT_EQ(Store().GetItemCount(kQuietStone, false), 1);
  EXPECT_EQ(Store().GetItemCount(kHealStone, false), 1);

  ASSERT_TRUE(mina->set_weapon(0));  // no weapon: everything back, no slots
  EXPECT_TRUE(mina->lapis().empty());
  EXPECT_EQ(Store().GetItemCount(kLongSword, false), 1);
  EXPECT_EQ(Store().GetItemCount(kPowerStone, false), 1);

  EXPECT_FALSE(mina->set_lapis(0, kPowerStone));      // no slot
  EXPECT_FALSE(mina->set_weapon(kSword));             // none in stock
  EXPECT_TRUE(mina->set_weapon(kStaff));
  EXPECT_FALSE(Member(1)->set_weapon(kStaff));        // another member's weapon
  EXPECT_FALSE(mina->set_lapis(0, kScrap));           // not a lapis
  EXPECT_EQ(Store().GetEquipCount(0, kStaff), 1);
}

TEST_F(UnitGrowth, PreviewsLeaveTheMemberAndStockAsTheyWere) {
  auto mina = Member(2);
  Store().AddItemCount(kLongSword, 1);
  Store().AddItemCount(kLifeStone, 1);
  mina->set_hp(mina->max_hp_mp().hp / 2);
  const unit_status_t before = mina->get_status();
  unit_status_t preview;
  Store().GetStatusWithWeapon(preview, 2, kLongSword);
  EXPECT_EQ(preview.weapon, kLongSword);
  EXPECT_EQ(preview.lapis[2], 0u);
  Store().GetStatusWithLapis(preview, 2, 2, kLifeStone);
  EXPECT_EQ(preview.lapis[2], kLifeStone);
  EXPECT_GT(preview.max_hp, before.max_hp);
  EXPECT_NEAR(preview.hp, preview.max_hp / 2, 1.0);
  Store().GetStatusWithLapis(preview, 2, 4, kLifeStone);  // beyond the slots: the own status
  EXPECT_EQ(preview.max_hp, before.max_hp);
  const unit_status_t after = mina->get_status();
  EXPECT_EQ(after.weapon, before.weapon);
  EXPECT_EQ(after.hp, before.hp);
  EXPECT_EQ(mina->lapis().size(), 4u);
  EXPECT_EQ(Store().GetItemCount(kLongSword, false), 1);
  EXPECT_EQ(Store().GetItemCount(kLifeStone, false), 1);
}

TEST_F(UnitGrowth, SkillListsAndEffects) {
  auto alto = Member(1);
  std::vector<std::int32_t> ids;
  alto->collect_skill_ids(ids, 3);
  // The heal, then the demo's battle skills of Ari (thrust, glare, smoke screen) in the table's order.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kHeal, 0x06000060, 0x06000064, 0x06000068}));
  std::vector<const skill_row_t*> rows;
  alto->collect_skills(rows, 1, false, false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]->level, 1);
  alto->set_level(12);
  alto->collect_skills(rows, 1, false, false);
  EXPECT_EQ(rows[0]->level, 10);  // the highest rank reached replaces the lower ones

  auto mina = Member(2);
  Store().AddItemCount(kHealStone, 1);
  mina->set_lapis(2, kHealStone);
  Store().GetMasterSkill(ids, 2, 3);
  // Mina's own (the shear hit, then slash, wind, sealing smoke) and the stone's cure, in the
  // table's order.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kFire, kCure, 0x06000061, 0x06000065, 0x06000069}));
  Store().GetMasterSkill(ids, 0, 3);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kHeal, kFire, kCure, 0x06000060, 0x06000061, 0x06000064, 0x06000065,
                                            0x06000068, 0x06000069}));

  // Heal (party-wide at rank 10, power 80): the fallen stay down but the use counts.
  alto->set_hp_mp(5.0f, 50.0f);
  mina->set_hp_mp(0.0f, 50.0f);
  EXPECT_TRUE(Store().ApplySkill(2, 1, kHeal));
  EXPECT_EQ(mina->hp(), 0.0f);
  EXPECT_EQ(alto->hp(), 85.0f);
  EXPECT_TRUE(Store().ApplySkill(1, 1, kHeal));
  EXPECT_EQ(alto->hp(), alto->max_hp_mp().hp);  // never above the maximum
  EXPECT_TRUE(Store().ConsumeSkill(1, kHeal));
  EXPECT_FLOAT_EQ(alto->mp(), std::min(50.0f, alto->max_hp_mp().mp) - 9.0f);

  mina->set_hp(10.0f);
  mina->administer_poison();
  Store().AddItemCount(kAntidote, 1);
  EXPECT_EQ(Store().can_item(kAntidote), 1);
  EXPECT_TRUE(Store().ApplyItem(2, kAntidote));
  EXPECT_FALSE(mina->is_poison());
  EXPECT_TRUE(Store().IsHealItem(kPotion));
  EXPECT_TRUE(Store().IsCureItem(kAntidote));  // its mask names the battle's poison (condition 10)
  EXPECT_TRUE(Store().IsCurePoisonItem(kAntidote));
  EXPECT_EQ(Store().can_skill(1, kHeal), 2);
  EXPECT_EQ(Store().can_skill(2, kFire), 0);  // not usable outside battle
}

TEST_F(UnitGrowth, RecordsForMenus) {
  gamedata::skill_info_t skill;
  Store().GetSkillInfo(skill, kFire, 8);
  EXPECT_EQ(skill.flags & 0x38u, 0x28u);  // one target, magic effect
  EXPECT_EQ(skill.power, 30);
  EXPECT_EQ(skill.mp_cost, 8.0);
  EXPECT_DOUBLE_EQ(skill.parameters[4], 8.0);
  EXPECT_DOUBLE_EQ(skill.factors[4], 1.6);
  EXPECT_EQ(skill.rate, 1.0);
  EXPECT_STREQ(skill.note, "\x8d\x55\x8c\x82\x96\x82\x96\x40");  // 攻撃魔法
  std::string name;
  EXPECT_EQ(Store().GetSkillName(name, kFire, 8).size(), 10u);  // ファイア+1
  Member(1)->set_level(5);
  EXPECT_EQ(Store().get_skill_owner_level(kHeal), 5);

  gamedata::item_info_t item;
  Store().GetItemInfo(item, kSword);
  EXPECT_EQ(item.values[2], 99);
  EXPECT_DOUBLE_EQ(item.element_offense[1], 0.1f);
  EXPECT_DOUBLE_EQ(item.stat_addends[2], 3.0);
  EXPECT_DOUBLE_EQ(item.stat_rates[2], 0.1f);
  Store().GetItemInfo(item, kPotion);
  EXPECT_EQ(item.flags, 1u | 4u | 8u);  // usable, sold at the shop, needs a target
  EXPECT_EQ(Store().GetItemSkill(kHealStone), kCure);
  EXPECT_EQ(Store().GetItemSkill(kPotion), static_cast<std::int32_t>(kPotion));
  EXPECT_EQ(Store().GetItemSkill(kScrap), 0);
  EXPECT_EQ(Store().GetItemIcon(kPotion), 5);
}

}  // namespace
