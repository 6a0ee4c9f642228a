// The command screens' rules without a screen: where an action may go (valid targets,
// accepted targets, affected units), the list labels byte for byte, the help text's power
// line, and which verbs are grey.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/bare_unit.h"
#include "battle/command/command_labels.h"
#include "battle/command/target_rules.h"
#include "battle/unit/unit_manager.h"
#include "core/text_convert.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/game_tables_fixture.h"

namespace velmora::battle {
namespace {

std::string J(const char16_t* text) { return WStringToMultiByte(text); }

std::shared_ptr<unit_t> Put(unit_manager_t& units, int side, box_t box, float hp) {
  auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
  unit->group = side;
  unit->cell_box = box;
  unit->points[0] = hp;
  unit->max_points[0] = 100;
  units.add(unit);
  return unit;
}

// Party: a living subject at (-1,1), a living ally at (-2,2), a fallen ally at (-1,3).
// Enemies: living at (1,1) and a size-2 box (2..3, 2..3), a fallen one at (1,3).
class TargetRules : public ::testing::Test {
 protected:
  void SetUp() override {
    subject = Put(units, 1, {-1, 1, -1, 1}, 50);
    ally = Put(units, 1, {-2, 2, -2, 2}, 50);
    fallen = Put(units, 1, {-1, 3, -1, 3}, 0);
    enemy = Put(units, 2, {1, 1, 1, 1}, 40);
    big = Put(units, 2, {2, 2, 3, 3}, 40);
    dead_enemy = Put(units, 2, {1, 3, 1, 3}, 0);
  }
  unit_manager_t units;
  std::shared_ptr<unit_t> subject, ally, fallen, enemy, big, dead_enemy;
};

TEST_F(TargetRules, ValidAndAcceptedCellsByActionKind) {
  const std::uint32_t kHeal = kTargetPartySide;
  const std::uint32_t kRevive = kTargetPartySide | kTargetFallen;
  const std::uint32_t kSelf = kTargetPartySide | kTargetSelf;
  const std::uint32_t kOthers = kTargetPartySide | kTargetOthers;
  const struct {
    const char* what;
    std::uint32_t flags;
    int reach;
    grid_t cell;
    bool valid, accepted;
  } cases[] = {
      // Enemy side: the first enemy column (1) plus the reach.
      {"attack reach 0, first column", 0, 0, {1, 2}, true, true},
      {"attack reach 0, second column", 0, 0, {2, 2}, false, false},
      {"attack reach 2, third column", 0, 2, {3, 1}, true, true},
      {"attack reach 2, fourth column", 0, 2, {4, 1}, false, false},
      {"attack on the party side", 0, 5, {-1, 1}, false, false},
      {"attack on no cell", 0, 5, {0, 1}, false, false},
      // Party side: what stands on the cell decides.
      {"heal a living ally", kHeal, 0, {-2, 2}, true, true},
      {"heal the subject", kHeal, 0, {-1, 1}, true, true},
      {"heal a fallen ally", kHeal, 0, {-1, 3}, false, false},
      {"heal an empty cell", kHeal, 0, {-3, 1}, false, false},
      {"heal an enemy cell", kHeal, 0, {1, 1}, false, false},
      {"revive a fallen ally", kRevive, 0, {-1, 3}, true, true},
      {"revive a living ally", kRevive, 0, {-2, 2}, false, false},
      {"self on the subject", kSelf, 0, {-1, 1}, true, true},
      {"self on an ally", kSelf, 0, {-2, 2}, false, false},
      {"others on an ally", kOthers, 0, {-2, 2}, true, true},
      {"others on the subject", kOthers, 0, {-1, 1}, false, false},
  };
  for (const auto& c : cases) {
    const target_rule_t rule{c.flags, c.reach, 1, subject.get()};
    EXPECT_EQ(is_valid_target_at(rule, c.cell, units), c.valid) << c.what;
    unit_ref_list_t at;
    if (rule.party_side())
      for (const auto& u : units.units())
        if (u->contains(c.cell)) at.push_back(u);
    EXPECT_EQ(accepts(rule, c.cell, at), c.accepted) << c.what;
  }
}

TEST_F(TargetRules, AnAttackWhoseAreaHitsALivingMemberIsRefused) {
  const target_rule_t attack{0, 3, 1, subject.get()};
  EXPECT_TRUE(accepts(attack, {1, 1}, {enemy}));
  EXPECT_FALSE(accepts(attack, {1, 1}, {enemy, ally}));
  EXPECT_TRUE(accepts(attack, {1, 1}, {enemy, fallen}));  // a fallen member does not count
}

TEST_F(TargetRules, AffectedUnitsByActionKind) {
  const cell_list_t everything = {{-2, 1}, {-1, 1}, {-2, 2}, {-1, 2}, {-1, 3}, {1, 1}, {2, 2}, {1, 3}};
  const struct {
    std::uint32_t flags;
    std::vector<std::shared_ptr<unit_t>*> want;
  } cases[] = {
      {0, {&enemy, &big}},
      {kTargetPartySide, {&subject, &ally}},
      {kTargetPartySide | kTargetFallen, {&fallen}},
      {kTargetPartySide | kTargetSelf, {&subject}},
      {kTargetPartySide | kTargetOthers, {&ally}},
  };
  for (const auto& c : cases) {
    unit_ref_list_t want;
    for (auto* u : c.want) want.push_back(*u);
    EXPECT_EQ(collect_affected_units(units, everything, c.flags, subject.get()), want) << c.flags;
  }
  // A cell inside the size-2 box finds it; a cell next to every unit finds none.
  EXPECT_EQ(collect_affected_units(units, {{3, 3}}, 0, subject.get()), unit_ref_list_t{big});
  EXPECT_TRUE(collect_affected_units(units, {{4, 1}}, 0, subject.get()).empty());
}

class CommandLabels : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    binary_value::writer_t w(true);
    {
      auto general = w.begin_member_object("0");
      general.write_string("5"); general.write_string("*");
      general.write_string("9"); general.write_string(J(u"％").c_str());
      general.write_string("10"); general.write_string(J(u"　").c_str());
      general.write_string("14"); general.write_string(J(u"スキルなし").c_str());
      general.write_string("15"); general.write_string(J(u"道具なし").c_str());
      general.write_string("43"); general.write_string(J(u"威力").c_str());
      general.write_string("44"); general.write_string(J(u"攻撃").c_str());
      general.write_string("46"); general.write_string(J(u"魔力").c_str());
    }
    {
      auto names = w.begin_member_object("1");
      names.write_string("100663297"); names.write_string(J(u"ファイア").c_str());   // 0x6000001
      names.write_string("100663298"); names.write_string("Cut");                      // 0x6000002
      names.write_string("100663299"); names.write_string("Drain");                    // 0x6000003
      names.write_string("100663300"); names.write_string("Longest Name");             // 0x6000004 (hidden)
      names.write_string("83886081"); names.write_string(J(u"傷薬").c_str());          // 0x5000001
      names.write_string("83886082"); names.write_string("Ether");                     // 0x5000002
    }
    {
      auto verbs = w.begin_member_object("3");
      auto list = [&](const char* key, std::vector<std::string> texts) {
        auto a = verbs.begin_member_array(key);
        for (const std::string& t : texts) a.write_string(t.c_str());
      };
      list("1", {"attack help", "Attack"});
      list("2", {"skill help", "Skills", "Skills!"});
      verbs.write_string("4"); verbs.write_string("item help");
      list("5", {"guard help", "Guard"});
      list("6", {"auto help", "Auto"});
      list("7", {"escape help", "Escape", "No escape"});
      list("8", {"debug help", "Debug"});
    }
    const std::vector<std::uint8_t> doc = w.finish();
    read_bt_text(doc.data(), doc.size());
  }

  static skill_row_t Row(std::int32_t id, float hp, float mp, std::int32_t icon = 0) {
    skill_row_t row{};
    row.id = id;
    row.hp_cost = hp;
    row.mp_cost = mp;
    row.icon = icon;
    return row;
  }
};

TEST_F(CommandLabels, SkillLabelsPadNamesByBytes) {
  std::vector<skill_row_t> rows = {Row(0x6000001, 0, 12, 0x1c), Row(0x6000002, 5, 0), Row(0x6000003, 8, 3)};
  skill_row_t hidden = Row(0x6000004, 0, 0);
  hidden.flags_a = 1;  // hidden rows do not widen the column
  rows.push_back(hidden);
  // Longest shown name: ファイア, 8 bytes; an HP cost and an MP cost exist: 8 + 7 + 7 + 1.
  const int width = skill_label_width(rows);
  ASSERT_EQ(width, 23);
  EXPECT_EQ(skill_label(rows[0], width), "{1c}" + J(u"ファイア") + "         " + "  12MP");
  EXPECT_EQ(skill_label(rows[1], width), "  Cut                 5HP");
  EXPECT_EQ(skill_label(rows[2], width), "  Drain         8HP   3MP");
  // Every label of one list is equally wide in bytes but for the icon tag's two bytes.
  EXPECT_EQ(skill_label(rows[1], width).size(), 25u);
  EXPECT_EQ(skill_label(rows[2], width).size(), 25u);
}

TEST_F(CommandLabels, SkillCellColoursAndGreyRows) {
  const skill_row_t mp_only = Row(0x6000001, 0, 12), hp_only = Row(0x6000002, 5, 0), both = Row(0x6000003, 8, 3);
  const describe_unit_t unit;
  // HP 10, MP 10: the MP-only row cannot be paid; the HP row is usable and keeps cost colours.
  auto cells = skill_cells({&mp_only, &hp_only, &both}, 10, 10, 23, unit);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].colour, kCellGrey);
  EXPECT_EQ(cells[0].flags, kCellDisabled);
  EXPECT_EQ(cells[1].colour, 0xFFEAFFCDu);
  EXPECT_EQ(cells[1].flags, 0u);
  EXPECT_EQ(cells[2].colour, kCellWhite);
  EXPECT_EQ(cells[2].value, reinterpret_cast<std::uintptr_t>(&both));
  // HP 4: no usable row costs HP, so every usable row is white and the rest stay grey.
  cells = skill_cells({&mp_only, &hp_only, &both}, 4, 20, 23, unit);
  EXPECT_EQ(cells[0].colour, kCellWhite);
  EXPECT_EQ(cells[1].colour, kCellGrey);
  EXPECT_EQ(cells[2].colour, kCellGrey);
  EXPECT_EQ(cells[2].flags, kCellDisabled);
}

TEST_F(CommandLabels, ItemLabelsAndReservedCounts) {
  std::vector<item_row_t> items(3);
  items[0].id = 0x5000001, items[0].battle_flags = 1;
  items[1].id = 0x5000002, items[1].battle_flags = 1;
  items[2].id = 0x5000003, items[2].battle_flags = 0;  // not listed in battle
  skill_row_t potion = Row(0x5000001, 0, 0, 0x21);
  skill_row_t ether = Row(0x5000002, 0, 0);
  PutTable("btSkill", std::vector<skill_row_t>{potion, ether});
  const item_label_layout_t plain = item_label_layout(items);
  EXPECT_EQ(plain.width, 6);  // "Ether" is 5 bytes, 傷薬 4
  EXPECT_FALSE(plain.icons);
  EXPECT_EQ(item_label(items[1], &ether, 3, plain), " Ether    3 ");
  EXPECT_EQ(item_label(items[0], &potion, 12, plain), " " + J(u"傷薬") + "    12 ");
  // The icon flag comes from the word at offset 36 of an effect row, not from its icon.
  potion.power = 1;
  PutTable("btSkill", std::vector<skill_row_t>{potion, ether});
  empty_battle_tables();
  empty_common_tables();
  const item_label_layout_t icons = item_label_layout(items);
  ASSERT_TRUE(icons.icons);
  EXPECT_EQ(item_label(items[0], &potion, 2, icons), "[FFFFFF]{21}[]" + J(u"傷薬") + "     2  ");
  EXPECT_EQ(item_label(items[1], &ether, 2, icons), "  Ether    2  ");

  // Two potions, one reserved by an earlier command; both ethers reserved: only one potion left.
  const auto cells = item_cells({{&items[0], 2}, {&items[1], 2}, {&items[2], 5}},
                                {{&items[0], 1}, {&items[1], 2}}, plain, describe_unit_t{});
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].label, " " + J(u"傷薬") + "     1 ");
  EXPECT_EQ(cells[0].value, reinterpret_cast<std::uintptr_t>(&items[0]));
  EXPECT_EQ(cells[0].flags, 0u);
}

TEST_F(CommandLabels, HelpTextPowerLine) {
  skill_row_t fire = Row(0x6000001, 0, 12, 0x1c);
  fire.effect = 307;
  fire.value = 20;
  fire.factor = 0.5;
  describe_unit_t unit;
  unit.stats[2] = 30;     // magic
  unit.offsets[2] = 4;    // magic addend
  unit.offsets[6] = 0.5;  // magic rate
  EXPECT_EQ(describe(fire, J(u"ファイア"), "burns", unit),
            "[FFFFFF]{1c}[]" + J(u"ファイア") + "\n" + J(u"　") + "burns\n" + J(u"　威力:(魔力") + "51+20)x150" +
                J(u"％"));
  // An attack row without a bonus: no brackets; a factor of -1 leaves the percentage out.
  skill_row_t cut = Row(0x6000002, 5, 0);
  cut.effect = 203;
  cut.factor = -1.0;
  unit.stats[0] = 17;
  EXPECT_EQ(describe(cut, "Cut", "", unit), J(u"　") + "Cut\n" + J(u"　威力:攻撃") + "17");
  // A row that has neither an icon nor a name, nor a power row, has no text.
  EXPECT_EQ(describe(Row(0x6000009, 0, 0), "", "", unit), "");
}

TEST_F(CommandLabels, GreyVerbsCannotBeChosen) {
  verb_state_t state;
  state.knows_skill = true;
  state.item_left = true;
  auto values = [](const std::vector<menu_cell_t>& cells) {
    std::vector<std::uintptr_t> v;
    for (const auto& c : cells) v.push_back(c.value);
    return v;
  };
  auto cells = verb_cells(state);
  // Verb 3 (the interrupt button takes its place) is never listed, verb 8 only with the flag.
  EXPECT_EQ(values(cells), (std::vector<std::uintptr_t>{1, 2, 4, 5, 6, 7}));
  for (const auto& c : cells) {
    EXPECT_EQ(c.flags, 0u) << c.value;
    EXPECT_EQ(c.colour, kCellWhite) << c.value;
  }
  EXPECT_EQ(cells[0].label, "Attack");
  EXPECT_EQ(cells[0].help, "attack help");
  EXPECT_EQ(cells[1].label, "Skills!");  // three lines: line 2
  EXPECT_EQ(cells[2].label, "");         // a single text has no label line
  EXPECT_EQ(cells[5].label, "Escape");   // escape allowed: line 1

  const struct {
    const char* what;
    void (*change)(verb_state_t&);
    std::vector<std::uintptr_t> grey;
    std::vector<std::pair<std::uintptr_t, std::string>> labels;
  } cases[] = {
      {"no skill", [](verb_state_t& s) { s.knows_skill = false; }, {2}, {{2, J(u"スキルなし")}}},
      {"silenced", [](verb_state_t& s) { s.silenced = true; }, {2}, {{2, J(u"スキルなし")}}},
      {"items all reserved", [](verb_state_t& s) { s.item_left = false; }, {4}, {{4, J(u"道具なし")}}},
      {"no escape", [](verb_state_t& s) { s.escape_allowed = false; }, {7}, {{7, "No escape"}}},
      {"condition 11 or 13", [](verb_state_t& s) { s.blocked = true; }, {1, 2, 4, 5, 6, 7}, {}},
  };
  for (const auto& c : cases) {
    verb_state_t s = state;
    c.change(s);
    for (const menu_cell_t& cell : verb_cells(s)) {
      const bool grey = std::find(c.grey.begin(), c.grey.end(), cell.value) != c.grey.end();
      EXPECT_EQ(cell.flags, grey ? kCellDisabled : 0u) << c.what << " verb " << cell.value;
      EXPECT_EQ(cell.colour, grey ? kCellGrey : kCellWhite) << c.what << " verb " << cell.value;
      EXPECT_EQ(can_verb(s, static_cast<int>(cell.value)), !grey) << c.what;
    }
    for (const auto& [verb, label] : c.labels) {
      for (const menu_cell_t& cell : verb_cells(s)) {
        if (cell.value == verb) {
          EXPECT_EQ(cell.label, label) << c.what;
        }
      }
    }
  }
  state.omni = true;
  EXPECT_EQ(values(verb_cells(state)), (std::vector<std::uintptr_t>{1, 2, 4, 5, 6, 7, 8}));
  state.dear = 0;
  EXPECT_FALSE(can_verb(state, 3));
  state.dear = 1;
  EXPECT_TRUE(can_verb(state, 3));
}

TEST_F(CommandLabels, ConfirmationRowsAndOmniColumns) {
  const auto cells = confirm_cells("Run?");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].flags, 0x1001Au);
  EXPECT_EQ(cells[0].colour, 0xFF7FF4FFu);
  EXPECT_EQ(cells[1].label, J(u"はい"));
  EXPECT_EQ(cells[1].value, 1u);
  EXPECT_EQ(cells[2].label, J(u"いいえ"));
  EXPECT_EQ(cells[2].value, 2u);

  std::vector<skill_row_t> rows = {Row(0x6000002, 0, 0), Row(0x6000001, 0, 0), Row(0x6000003, 0, 0),
                                   Row(0x6000004, 0, 0)};
  rows[0].file_position = 3, rows[0].flags_b = 1u << 20;
  rows[1].file_position = 1, rows[1].flags_a = 2;
  rows[2].file_position = 2;
  rows[3].file_position = 0, rows[3].flags_a = 1;  // hidden: not listed
  const auto omni = omni_cells(rows, {0x6000003}, describe_unit_t{});
  ASSERT_EQ(omni.size(), 3u);
  EXPECT_EQ(omni[0].column, 1);  // lapis skill, file position 1
  EXPECT_EQ(omni[1].column, 2);  // mastered
  EXPECT_EQ(omni[2].column, 0);
  EXPECT_EQ(omni[1].label, "* Drain");
  EXPECT_EQ(omni[0].label, "* " + J(u"ファイア"));
}

}  // namespace
}  // namespace velmora::battle
