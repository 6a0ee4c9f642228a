// The party's command phase: commands begun, committed and undone, the automatic commands
// of confused units, the action list its leaving builds, and the item reservations.
#include <gtest/gtest.h>

#include <utility>

#include "battle/bare_unit.h"
#include "battle/enemy/enemy_think.h"
#include "battle/input/pc_command_phase.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "gamedata/game_tables_fixture.h"
#include "input_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class CommandPhase : public InputFixture {
 protected:
  std::shared_ptr<unit_t> add_unit(int side, int row, bool confused = false) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
    unit->group = side;
    unit->cell_box = {side == 1 ? -1 : 1, row, side == 1 ? -1 : 1, row};
    unit->points[0] = 10;
    unit->max_points[0] = 10;
    unit->race_id = 100 + row;
    if (confused) unit->conditions.add(12);
    battle_->unit_list.add(unit);
    return unit;
  }
  void begin() {
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    phase_->begin(ctx);
  }
  void give(const std::shared_ptr<unit_t>& unit, int verb = 2) {
    ASSERT_TRUE(phase_->begin_command(unit, true));
    phase_->under_edit->verb = verb;
    phase_->commit_command(true);
  }
};

TEST_F(CommandPhase, GivenCommandsAreUndoneDownToTheAutomaticOnes) {
  auto confused = add_unit(1, 0, true);
  auto a = add_unit(1, 1), b = add_unit(1, 2);
  add_unit(2, 0);
  begin();
  ASSERT_EQ(phase_->commands.size(), 1u);
  EXPECT_EQ(phase_->automatic_count, 1);
  EXPECT_EQ(phase_->expected_count, 3);  // one automatic + two able units without a command
  EXPECT_EQ(phase_->commands[0]->subject, confused);
  EXPECT_FALSE(phase_->begin_command(add_unit(2, 1), true));  // no player unit

  give(a);
  EXPECT_TRUE(phase_->has_command(*a));
  EXPECT_NE(a->cell_offset, D3DXVECTOR3(0, 0, 0));  // placed in the queue in front
  EXPECT_FALSE(std::isnan(phase_->commands[1]->position.x));
  give(b);
  EXPECT_EQ(phase_->command_subject(2), b);
  EXPECT_FALSE(phase_->command_subject(3));

  EXPECT_TRUE(phase_->undo_last_command(true));
  EXPECT_FALSE(phase_->has_command(*b));
  EXPECT_EQ(b->cell_offset, D3DXVECTOR3(0, 0, 0));
  give(b);
  EXPECT_TRUE(phase_->undo_given_commands());
  EXPECT_EQ(phase_->commands.size(), 1u);
  EXPECT_TRUE(phase_->undo_given_commands());  // nothing removed, still true
  EXPECT_FALSE(phase_->undo_last_command(true));  // the last one is automatic
  EXPECT_EQ(phase_->subject_order.back().lock(), a);  // the last one undone
}

TEST_F(CommandPhase, EveryoneConfusedMakesAnAllAutomaticTurn) {
  add_unit(1, 0, true);
  add_unit(1, 1, true);
  begin();
  EXPECT_EQ(phase_->commands.size(), 2u);
  EXPECT_EQ(phase_->automatic_count, 2);
  EXPECT_FALSE(phase_->undo_last_command(true));
  EXPECT_TRUE(phase_->undo_given_commands());
  EXPECT_EQ(phase_->commands.size(), 2u);
}

TEST_F(CommandPhase, TheAutomaticBattleCommandsEveryAbleUnit) {
  battle_->automatic = true;
  auto a = add_unit(1, 0), b = add_unit(1, 1), confused = add_unit(1, 2, true);
  auto down = add_unit(1, 3);
  down->points[0] = 0;
  begin();
  EXPECT_EQ(phase_->commands.size(), 3u);
  EXPECT_EQ(phase_->automatic_count, 3);
  EXPECT_EQ(phase_->expected_count, 3);
  EXPECT_FALSE(phase_->has_command(*down));
  for (const auto& c : phase_->commands) EXPECT_EQ(c->action.skill.id, 0x6100000);
}

TEST_F(CommandPhase, LeavingBuildsTheActionsWithConfusedCommandsSettled) {
  auto confused = add_unit(1, 0, true);
  auto a = add_unit(1, 1), b = add_unit(1, 2);
  begin();
  EXPECT_TRUE(depth_token_held());  // the bodies' far depths are quantised while choosing
  give(a);
  give(b);
  phase_->leave();
  EXPECT_FALSE(depth_token_held());
  ASSERT_EQ(phase_->actions.size(), 3u);
  int seen_confused = 0;
  for (const action_t& act : phase_->actions) {
    if (act.actor.lock() == confused) {
      ++seen_confused;
      // The default row is aimed as the turn is resolved; the self skill at its own cell.
      EXPECT_TRUE(act.skill.id == 0x6100000 || act.skill.id == 0x6200005);
      EXPECT_EQ(act.automatic, act.skill.id == 0x6100000);
      if (act.skill.id == 0x6200005) { EXPECT_EQ(act.target.cell, grid_t({-1, 0})); }
    } else {
      EXPECT_FALSE(act.automatic);
    }
  }
  EXPECT_EQ(seen_confused, 1);
  // The given commands keep their order around the re-inserted automatic one.
  std::vector<unit_t*> order;
  for (const action_t& act : phase_->actions)
    if (act.actor.lock() != confused) order.push_back(act.actor.lock().get());
  EXPECT_EQ(order, (std::vector<unit_t*>{a.get(), b.get()}));
  for (const auto& c : phase_->commands)
    if (c->automatic) { EXPECT_EQ(c->verb, 1); }
}

// The phase's own commands carry no target: their actions are aimed when the turn is
// resolved (at the enemy in reach). A given command keeps its cell, and so does a confused
// unit's self skill, which is aimed at its own cell.
TEST_F(CommandPhase, AutomaticCommandsAreAimedWhenTheTurnIsResolved) {
  battle_->automatic = true;
  auto a = add_unit(1, 0), b = add_unit(1, 1);
  add_unit(2, 0);
  begin();
  ASSERT_EQ(phase_->commands.size(), 2u);
  phase_->leave();
  ASSERT_EQ(phase_->actions.size(), 2u);
  for (const action_t& act : phase_->actions) {
    EXPECT_TRUE(act.automatic);
    EXPECT_EQ(act.target.cell, grid_t({1, 0}));  // the enemy's cell
  }

  battle_->automatic = false;
  auto confused = add_unit(1, 2, true);
  bool self_skill = false, default_row = false;
  for (int turn = 0; turn < 64 && !(self_skill && default_row); ++turn) {
    phase_ = std::make_shared<pc_command_phase_t>(*battle_);
    begin();
    give(a);
    phase_->commands.back()->target = {1, 0};
    phase_->leave();
    for (const action_t& act : phase_->actions) {
      if (act.actor.lock() == a) {
        EXPECT_FALSE(act.automatic);
      } else if (act.skill.id == 0x6200005) {
        self_skill = true;
        EXPECT_FALSE(act.automatic);
        EXPECT_EQ(act.target.cell, grid_t({-1, 2}));  // its own cell
      } else if (act.actor.lock() == confused) {
        default_row = true;
        EXPECT_TRUE(act.automatic);
      }
    }
  }
  EXPECT_TRUE(self_skill);
  EXPECT_TRUE(default_row);
}

TEST_F(CommandPhase, ReservedItemsCountEveryCommandUsingThem) {
  auto a = add_unit(1, 0), b = add_unit(1, 1), c = add_unit(1, 2);
  begin();
  item_row_t potion{}, ether{};
  for (auto [unit, item] : {std::pair{a, &potion}, std::pair{b, &potion}, std::pair{c, (item_row_t*)nullptr}}) {
    ASSERT_TRUE(phase_->begin_command(unit, false));
    phase_->under_edit->action.item = item;
    phase_->commit_command(false);
  }
  const auto reserved = phase_->reserved_items();
  EXPECT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved.at(&potion), 2);
  EXPECT_EQ(reserved.count(&ether), 0u);
}

// Moves at fixed times: back on the cell in 0.1 s when a turn begins, into the queue along
// the ground in 0.2 s with a hop of 2.0, and back with the same hop when undone.
TEST_F(CommandPhase, UnitsWalkAndHopToTheirPlacesInTime) {
  auto a = add_unit(1, 1);
  grid_manager_t& grid = battle_->grid_manager;
  const grid_t cell{-1, 1};
  const D3DXVECTOR3 home = grid.cell_to_world(cell, false);
  // Left stepped out by the last turn.
  a->set_cell_offset(D3DXVECTOR3(-1.5f, 0, 0));
  a->position = home + D3DXVECTOR3(-1.5f, 0, 0);
  begin();
  EXPECT_EQ(a->cell_offset, D3DXVECTOR3(0, 0, 0));
  frame(0.0);  // the job starts its path
  frame(0.05);
  EXPECT_NEAR(a->position.x, home.x - 0.75f, 1e-4f);
  frame(0.05);
  EXPECT_NEAR(a->position.x, home.x, 1e-4f);
  EXPECT_TRUE(a->move_a.expired());

  ASSERT_TRUE(phase_->begin_command(a, false));
  phase_->commit_command(true);
  const D3DXVECTOR3 queued = grid.box_to_world(cell, a->center_offset, true);
  EXPECT_NE(queued.x, home.x);
  frame(0.0);
  frame(0.0);  // the horizontal path and the hop run together
  frame(0.1);
  EXPECT_NEAR(a->position.x, (home.x + queued.x) / 2, 1e-3f);
  EXPECT_NEAR(a->position.z, (home.z + queued.z) / 2, 1e-3f);
  EXPECT_NEAR(a->position.y, 2.0f, 1e-3f);  // the top of the hop
  frame(0.1);
  EXPECT_NEAR(a->position.x, queued.x, 1e-4f);
  EXPECT_NEAR(a->position.y, 0.0f, 1e-4f);

  ASSERT_TRUE(phase_->undo_last_command(true));
  frame(0.0);
  frame(0.0);
  frame(0.2);
  EXPECT_NEAR(a->position.x, home.x, 1e-4f);
  EXPECT_NEAR(a->position.z, home.z, 1e-4f);
}

// A given command stepped out speaks: situation 8 for the dear interrupt, else 7; the
// automatic ones and the commands placed without stepping out stay silent.
TEST_F(CommandPhase, GivenCommandsSpeakWhenCommitted) {
  auto confused = add_unit(1, 0, true);
  auto a = add_unit(1, 1), b = add_unit(1, 2), c = add_unit(1, 3);
  for (const auto& u : {confused, a, b, c}) u->voice_prefix = "v01";
  begin();
  EXPECT_EQ(confused->last_situation, 0);
  give(a, 2);
  EXPECT_EQ(a->last_situation, 7);
  give(b, 3);
  EXPECT_EQ(b->last_situation, 8);
  ASSERT_TRUE(phase_->begin_command(c, false));
  phase_->commit_command(false);
  EXPECT_EQ(c->last_situation, 0);
}

// Status panels: the commanded units at their command index, the others after them in the
// unit manager's order with the count of units; only a changed place re-lays a panel out.
// The subject's panel keeps its face marker held while the unit is commanded.
TEST_F(CommandPhase, StatusPanelsTakeTheirPlacesAndTheSubjectsFaceMarker) {
  std::vector<std::shared_ptr<unit_t>> units;
  for (int row = 0; row < 3; ++row) {
    units.push_back(add_unit(1, row));
    units.back()->status_panel = std::make_shared<unit_t::status_panel_t>();
    units.back()->status_drawer = std::make_shared<pc_status_drawer_t>(*units.back(), row + 1);
  }
  auto face_held = [&](int i) { return static_cast<pc_status_drawer_t&>(*units[i]->status_drawer).face_held(); };
  begin();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(units[i]->status_panel->has_command);
    EXPECT_EQ(units[i]->status_panel->place, i);
    EXPECT_EQ(units[i]->status_panel->count, 3);
  }
  ASSERT_TRUE(phase_->begin_command(units[2], true));
  EXPECT_TRUE(face_held(2));
  phase_->commit_command(true);
  give(units[0]);
  EXPECT_FALSE(face_held(2));  // the next subject took the marker
  EXPECT_TRUE(face_held(0));
  struct {
    int unit;
    bool has_command;
    int place;
  } want[] = {{2, true, 0}, {0, true, 1}, {1, false, 2}};
  for (const auto& w : want) {
    EXPECT_EQ(units[w.unit]->status_panel->has_command, w.has_command) << w.unit;
    EXPECT_EQ(units[w.unit]->status_panel->place, w.place) << w.unit;
  }
  const int layouts = units[1]->status_panel->layouts;
  phase_->arrange_status_panels();
  EXPECT_EQ(units[1]->status_panel->layouts, layouts);
  ASSERT_TRUE(phase_->undo_given_commands());
  EXPECT_FALSE(units[0]->status_panel->has_command);
  EXPECT_EQ(units[0]->status_panel->place, 0);
}

// While the phase runs: the debug lines of its commands, the log hidden by its group with a
// 5-second hold; leaving lets the log go and settles the grid display at once; the cut-in
// pictures of the actions are loaded ahead, the command's seed choosing of two.
TEST_F(CommandPhase, DebugLinesLogGroupGridSettleAndPicturePreloads) {
  // The phase alone: no unit screen (which holds a log group of its own while entered).
  struct no_screen_t {
    first_screen_factory_t saved = std::exchange(first_command_screen(), nullptr);
    ~no_screen_t() { first_command_screen() = std::move(saved); }
  } no_screen;
  auto a = add_unit(1, 0), b = add_unit(1, 1);
  a->name = "Ari";
  begin();
  EXPECT_EQ(phase_->debug_keys.size(), 10u);
  int log_state = 9;
  ASSERT_TRUE(battle_->log_lines.live_group(&log_state));
  EXPECT_EQ(log_state, -1);  // the log hides while commands are chosen
  EXPECT_EQ(battle_->log_lines.hold_timer, 5.0);
  EXPECT_TRUE(phase_->presentation[1] && phase_->presentation[2] && !phase_->presentation[0]);
  EXPECT_TRUE(phase_->condition_display);
  EXPECT_TRUE(phase_->elemental);

  ASSERT_TRUE(phase_->begin_command(a, true));
  phase_->under_edit->verb = 0;
  phase_->under_edit->action.skill.id = 0x6100000;
  phase_->under_edit->action.skill.effect = 500;
  phase_->under_edit->action.skill.param = 901;
  phase_->under_edit->action.skill.param2 = 902;
  phase_->under_edit->seed = 1;
  phase_->under_edit->target = {2, 1};
  phase_->under_edit->area = 0x11000005;
  phase_->commit_command(true);
  ASSERT_TRUE(phase_->begin_command(b, true));
  phase_->under_edit->action.skill.id = 0x6000003;
  phase_->under_edit->action.skill.effect = 500;
  phase_->under_edit->action.skill.param2 = 903;
  phase_->commit_command(true);

  EXPECT_EQ(phase_->debug_line(0), "Ariskill(0x6100000) (2,1) area(0x11000005) ");
  EXPECT_EQ(phase_->debug_line(2), "");
  // Lines for commands 9 down to 0 under new ids; a phase that goes takes its lines along.
  EXPECT_EQ(phase_->debug_keys, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  {
    auto next_turn = std::make_shared<pc_command_phase_t>(*battle_);
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    next_turn->begin(ctx);
    EXPECT_EQ(next_turn->debug_keys.front(), 11);
  }
  EXPECT_EQ(battle_->add_watch([](basic_string_t<char>&) {}), 11);
  // Cell states that have not reached their colours yet.
  auto unsettled = [&] {
    int n = 0;
    for (int i = 0; i < 3; ++i)
      for (const auto& [cell, state] : battle_->grid_manager.cell_layer(i).states) n += !(state.current == state.target);
    return n;
  };
  advancer::advance_context_t laid_out;
  laid_out.flags = advancer::advance_context_t::kClockRuns;
  battle_->grid_manager.advance(laid_out);  // the registrations laid out, not yet faded
  battle_->grid_manager.update_pending = true;
  ASSERT_GT(unsettled(), 0);
  phase_->leave();
  EXPECT_EQ(battle_->preloaded, (std::vector<std::int32_t>{902, 903}));
  EXPECT_EQ(unsettled(), 0);
  EXPECT_FALSE(battle_->log_lines.live_group());
}

// The default action is the unit's default row as it stands: the row the attack list puts
// in front, whatever the unit's level; the action's later rows answer for the level when it
// is carried out. An automatic command and an enemy's fallback take that same row.
class DefaultAction : public GameTablesFixture {};

struct think_stand_in_t : enemy_think_t {
  explicit think_stand_in_t(unit_t& unit) : unit(unit) {}
  unit_t& think_unit() override { return unit; }
  unit_t& unit;
};

TEST_F(DefaultAction, IsTheRowTheAttackListOffersAtEveryLevel) {
  auto rank = [](std::int32_t id, std::int32_t level, std::int32_t power) {
    skill_row_t row{};
    row.id = id;
    row.level = level;
    row.power = power;
    return row;
  };
  PutTable<skill_row_t>("btSkill", {rank(0x6100000, 1, 10), rank(0x6100000, 20, 20), rank(0x6100000, 40, 40)});
  for (const int level : {1, 19, 20, 39, 99}) {
    SCOPED_TRACE(level);
    ::velmora::battle::testing::bare_unit_t unit;
    unit.level = level;
    const skill_row_t offered = unit.attack_row();  // the attack list's first entry
    EXPECT_EQ(offered.power, 10);
    const action_record_t action = pc_command_phase_t::default_action(unit);
    EXPECT_EQ(action.skill.id, 0x6100000);
    EXPECT_EQ(action.skill.power, offered.power);
    EXPECT_EQ(action.skill.level, offered.level);
    EXPECT_EQ(action.item, nullptr);
    think_stand_in_t enemy(unit);
    EXPECT_EQ(enemy.default_action().power, offered.power);
  }
}

// Without a weapon the default row is the generic attack: the second one (0x6100001) for a
// unit whose btUnit row has flag bit 2, else the first; a party unit and an enemy alike.
TEST_F(DefaultAction, BitTwoOfTheUnitRowChoosesTheSecondGenericAttack) {
  auto generic = [](std::int32_t id, std::int32_t power) {
    skill_row_t row{};
    row.id = id;
    row.level = 1;
    row.power = power;
    return row;
  };
  PutTable<skill_row_t>("btSkill", {generic(0x6100000, 10), generic(0x6100001, 7)});
  const struct {
    std::uint32_t flags;
    std::int32_t id, power;
  } cases[] = {{0, 0x6100000, 10}, {0x4, 0x6100001, 7}, {0x3 | 0x20, 0x6100000, 10}, {0xFF, 0x6100001, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    for (const int side : {1, 2}) {
      ::velmora::battle::testing::bare_unit_t unit;
      unit.group = side;
      unit.info.flags = c.flags;
      const action_record_t action = pc_command_phase_t::default_action(unit);
      EXPECT_EQ(action.skill.id, c.id);
      EXPECT_EQ(action.skill.power, c.power);
      think_stand_in_t enemy(unit);
      EXPECT_EQ(enemy.default_action().id, c.id);
    }
  }
}

}  // namespace
