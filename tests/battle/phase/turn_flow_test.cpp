// The turn flow with stand-in units: opening, turn counters and log lines, the enemies'
// activity countdown, the end check storing its outcome once, the party's and the
// enemies' advances, and the condition batches.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "battle/input/pc_command_phase.h"
#include "battle/move/move_job.h"
#include "battle/phase/condition_phase.h"
#include "battle/phase/end_check_phases.h"
#include "battle/phase/turn_phases.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/bt_text.h"
#include "phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::voice_recorder_t;

// Runs the battle's turn phases with bare units and hand-fed frames, and checks which phase
// follows, what the units were told to do and what was logged. A test either starts the whole
// machine with start_phases or installs a single phase, then passes time with frame();
// presentation calls collect in the battle's calls list, and jobs stay in the units' queues to be
// inspected. The fixture loads the texts that log lines are built from and takes away the player's
// command screen; both are process-wide, so teardown clears the one and restores the other. The
// dear gauge test at the end uses the game tables instead.
class BattleTurnFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_value::writer_t w(true);
    {
      auto general = w.begin_member_object("0");
      // Keys and values are written as alternating strings, so each call must write both or the
      // later pairs shift.
      auto text = [&](const char* key, const char* value) {
        general.write_string(key);
        general.write_string(value);
      };
      // Texts 88, 89 and 91 are the joints of the recovery line: name, " recovers from ", the
      // condition names parted by ", ", and the closing ".".
      text("88", " recovers from ");
      text("89", ", ");
      text("91", ".");
      text("93", "%s takes %d poison damage");
      text("94", "Party turn %d");
      text("95", "Enemy turn %d");
    }
    {
      // Condition names by condition id; only 10 and 11 are ever named in an expected log line.
      auto names = w.begin_member_object("4");
      names.write_string("10");
      names.write_string("poison");
      names.write_string("11");
      names.write_string("sleep");
    }
    auto doc = w.finish();
    velmora::clear_bt_text();
    velmora::read_bt_text(doc.data(), doc.size());
    // The turns run without the player: the party's command phase opens no screen and
    // ends at once.
    saved_first_screen_ = std::move(first_command_screen());
    // Moving the factory out does not promise to leave it empty, so it is cleared explicitly.
    first_command_screen() = nullptr;
  }
  void TearDown() override {
    first_command_screen() = std::move(saved_first_screen_);
    velmora::clear_bt_text();
  }

  first_screen_factory_t saved_first_screen_;

  // Installs a phase as the current one.
  template <class P, class... Args>
  std::shared_ptr<P> install(battle_holder_t& h, Args&&... args) {
    // Skips the machine's own transitions: the phase is entered by hand and then made the running
    // one. The returned pointer lets a test read the phase even after the machine has moved on.
    auto phase = std::make_shared<P>(*h.battle, std::forward<Args>(args)...);
    phase->enter();
    h.battle->running_phase = phase;
    return phase;
  }
  static std::string current(battle_holder_t& h) {
    auto phase = h.battle->current_phase();
    return phase ? phase->name : "none";
  }
};

TEST_F(BattleTurnFlow, TurnsAlternateAndCountPerSide) {
  battle_holder_t h;
  h.add_unit(1, {-1, 0, -1, 0});
  h.add_unit(2, {1, 0, 1, 0});
  ASSERT_TRUE(start_phases(*h.battle, 1));
  std::vector<std::string> names;
  // Ends when the party's third turn has been counted; the limit of 200 frames stops a machine
  // that hangs in one phase.
  for (int frame = 0; frame < 200 && h.battle->phase_counters[0] < 3; ++frame) {
    ASSERT_TRUE(h.battle->current_phase());
    // Noted before the frame runs, so each entry is the phase that frame will advance. At 0.1 s a
    // frame, each phase in the expected list lasts exactly one frame.
    names.push_back(current(h) + "/" + std::to_string(h.battle->current_phase()->side));
    h.frame(0.1);
  }
  EXPECT_EQ(h.battle->phase_counters[0], 3);
  EXPECT_EQ(h.battle->phase_counters[1], 2);
  // The opening and one full round of both sides fill 25 entries, and the party's second
  // begin_turn is the 26th.
  const std::vector<std::string> first_turns(names.begin(), names.begin() + 26);
  const std::vector<std::string> expected{
      "opening/1",        "begin_turn/1",     "pre_condition/1", "pre_command/1",  "pc_command/1",
      "post_command/1",   "end_check/1",      "post_condition/1", "end_check/1",   "end_turn/1",
      "pc_advance/1",     "en_advance/1",     "begin_turn/2",    "decrement/2",    "pre_condition/2",
      "pre_command/2",    "en_command/2",     "post_command/2",  "end_check/2",    "post_condition/2",
      "end_check/2",      "end_turn/2",       "pc_advance/2",    "en_advance/2",   "middle_think/2",
      "begin_turn/1"};
  EXPECT_EQ(first_turns, expected);
  std::vector<std::string> lines;  // oldest first
  // The log keeps its newest line first, so it is read backwards.
  for (auto it = h.battle->log_lines.line_list.rbegin(); it != h.battle->log_lines.line_list.rend(); ++it)
    lines.emplace_back(it->c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"Party turn 1", "Enemy turn 1", "Party turn 2", "Enemy turn 2",
                                             "Party turn 3"}));
}

TEST_F(BattleTurnFlow, OffGuardStartGivesTheEnemyTheFirstTurn) {
  battle_holder_t h;
  h.add_unit(1, {-1, 0, -1, 0});
  h.add_unit(2, {1, 0, 1, 0});
  ASSERT_TRUE(start_phases(*h.battle, 2));
  std::vector<std::string> names;
  for (int frame = 0; frame < 4; ++frame) {
    names.push_back(current(h) + "/" + std::to_string(h.battle->current_phase()->side));
    h.frame(0.1);
  }
  // With mode 2 the opening already belongs to side 2, and off_guard comes between it and the
  // enemy's first turn.
  EXPECT_EQ(names, (std::vector<std::string>{"opening/2", "off_guard/2", "begin_turn/2", "decrement/2"}));
}

TEST_F(BattleTurnFlow, OpeningSweepsTheCameraAndLetsAnEnemySpeak) {
  for (int mode : {1, 2}) {
    voice_recorder_t voices;
    battle_holder_t h;
    h.battle->intro = true;
    h.battle->grid_manager.extent[2] = {1, 0, 4, 5};  // span 3: sqrt(4) - 0.5 = 1.5 s
    auto pc = h.add_unit(1, {-1, 0, -1, 0});
    pc->voice_prefix = "pc";
    auto en = h.add_unit(2, {1, 0, 1, 0});
    en->voice_prefix = "en";
    auto phase = install<opening_phase_t>(h, mode);
    // 1.0 of the 1.5 s has passed, so the sweep is ordered but the phase still waits.
    h.frame(1.0);
    EXPECT_EQ(h.battle->calls, std::vector<std::string>{"sweep 1.500000"});
    EXPECT_EQ(current(h), "opening");
    // Time in a frame without the clock must not count: 1.0 + 0.5 would otherwise end the phase
    // here. The next frame, with the clock running, does reach 1.5 s.
    h.frame(0.5, false);
    EXPECT_EQ(current(h), "opening");
    h.frame(0.5);
    EXPECT_NE(current(h), "opening");
    // Only mode 1 lets the enemy speak; 0 means the unit has said nothing.
    EXPECT_EQ(en->last_situation, mode == 1 ? 91 : 0);
    EXPECT_EQ(pc->last_situation, 0);
  }
}

TEST_F(BattleTurnFlow, DecrementPausesOnEngagedEnemiesAndTakesOneActivity) {
  battle_holder_t h;
  h.battle->grid_manager.far_depth = 3;
  auto near = h.add_unit(2, {2, 0, 2, 0});
  near->activity = 2;
  auto far = h.add_unit(2, {5, 0, 5, 0});  // beyond the first column + far depth
  far->activity = 2;
  install<decrement_phase_t>(h);
  // The first frame points the camera at the engaged enemies only, so the list holds one unit
  // although two are alive.
  h.frame(0.0);
  EXPECT_EQ(h.battle->calls, std::vector<std::string>{"frame 1 kind 2"});
  h.frame(0.3);
  EXPECT_EQ(near->activity, 2);
  // The activity drops somewhere between 0.3 and 0.6 s in all, and only for the near enemy. The
  // phase then stays a while longer and has ended by 1.1 s.
  h.frame(0.3);
  EXPECT_EQ(near->activity, 1);
  EXPECT_EQ(far->activity, 2);
  EXPECT_EQ(current(h), "decrement");
  h.frame(0.5);
  EXPECT_EQ(current(h), "pre_condition");

  // No engaged enemy: ends in its first running frame, the camera stays.
  battle_holder_t quiet;
  install<decrement_phase_t>(quiet);
  quiet.frame(0.0, false);
  EXPECT_EQ(current(quiet), "decrement");
  quiet.frame(0.0);
  EXPECT_EQ(current(quiet), "pre_condition");
  EXPECT_TRUE(quiet.battle->calls.empty());
}

TEST_F(BattleTurnFlow, EndCheckStoresTheOutcomeOnce) {
  struct case_t {
    const char* name;
    float party_hp, enemy_hp;
    int outcome;
  };
  // When both sides have fallen the battle counts as lost, -1, not as won.
  const case_t cases[] = {
      {"goes on", 10, 10, -3}, {"won", 10, 0, 1}, {"lost", 0, 10, -1}, {"both fell", 0, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    battle_holder_t h;
    h.add_unit(1, {-1, 0, -1, 0}, c.party_hp);
    auto enemy = h.add_unit(2, {1, 0, 1, 0}, c.enemy_hp);
    install<end_check_phase_t>(h, 1, 1);
    if (c.outcome == -3) {
      h.frame(0.0, false);  // a battle that goes on passes without the clock
      EXPECT_EQ(current(h), "post_condition");
      EXPECT_EQ(h.battle->result, -3);
      continue;
    }
    // A living unit still moving holds the check back until it is settled.
    std::shared_ptr<unit_t> moving;
    // Takes the last living unit of either side; in the "both fell" case there is none and the
    // waiting part is skipped.
    for (auto& u : h.battle->unit_list.units())
      if (u->alive()) moving = u;
    if (moving) {
      auto busy = moving->push_job<velmora::battle::testing::held_job_t>();
      h.frame(0.0);
      EXPECT_EQ(current(h), "end_check");
      EXPECT_EQ(h.battle->result, -3);
      busy->finish();
    }
    h.frame(0.0);
    EXPECT_EQ(h.battle->result, c.outcome);
    EXPECT_TRUE(h.battle->state_word & velmora::core_t::kResultRecorded);
    EXPECT_EQ(current(h), "ending");

    // A later check judges again but leaves the stored outcome.
    h.battle->result = c.outcome;
    // The units now look like a win, party at 10 HP and enemy at 0. In the two lost cases the
    // second check must still report -1, so the recorded outcome goes before what the units show.
    for (auto& u : h.battle->unit_list.units()) u->points[0] = u->is_party() ? 10 : 0;
    auto second = install<end_check_phase_t>(h, 1, 2);
    h.frame(0.0);
    EXPECT_EQ(second->judged, c.outcome);
    EXPECT_EQ(h.battle->result, c.outcome);
  }
}

TEST_F(BattleTurnFlow, PartyAdvancesToTheNearestEnemyColumn) {
  struct case_t {
    const char* name;
    std::vector<int> enemy_columns;  // living enemies
    int first_column;
    int expected_first;
    double duration;  // 0: nothing moves
  };
  // In the first case the nearest living enemy is at min(5, 3) = 3, so the first column goes from
  // 1 to 3, two columns in 0.4 s. The other two cases leave the column and the units as they are.
  const case_t cases[] = {
      {"forward", {5, 3}, 1, 3, 0.4},
      {"already there", {3}, 3, 3, 0},
      {"no enemy", {}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    battle_holder_t h;
    h.battle->grid_manager.extent[2] = {c.first_column, 0, 6, 5};
    auto pc = h.add_unit(1, {-1, 1, -1, 1});
    auto fallen = h.add_unit(1, {-2, 0, -2, 0}, 0);
    for (int column : c.enemy_columns) h.add_unit(2, {column, 0, column, 0});
    // It stands at column 2, nearer than the living ones, so counting it would give a first column
    // of 2.
    h.add_unit(2, {2, 0, 2, 0}, 0);  // a fallen enemy is no target
    install<pc_advance_phase_t>(h, 1);
    h.frame(0.0);
    EXPECT_EQ(h.battle->grid_manager.extent[2].x0, c.expected_first);
    if (c.duration == 0) {
      EXPECT_TRUE(pc->jobs.pending.empty());
      EXPECT_FALSE(pc->jobs.has_current());
      EXPECT_TRUE(h.battle->calls.empty());
      continue;
    }
    EXPECT_EQ(h.battle->calls, std::vector<std::string>{"near column"});
    // run, the move, the wait, back to standing; the fallen unit only moves and waits.
    auto current_job = std::dynamic_pointer_cast<job::anime_t>(pc->jobs.current.lock());
    ASSERT_TRUE(current_job);
    EXPECT_EQ(current_job->name, "run");
    // The queue is indexed below, so a wrong length has to stop the test here.
    ASSERT_EQ(pc->jobs.pending.size(), 3u);
    auto move = std::dynamic_pointer_cast<job::straight_move_t>(pc->jobs.pending[0]);
    ASSERT_TRUE(move);
    EXPECT_NEAR(move->param.duration, c.duration, 1e-12);
    // Worked out after the phase has run, so the place comes from the grid with its new first
    // column. The member's own cell stays {-1, 1}.
    const D3DXVECTOR3 place = h.battle->grid_manager.box_to_world({-1, 1}, {0, 0, 0}, false);
    EXPECT_EQ(move->param.end.x, place.x);
    EXPECT_EQ(move->param.end.z, place.z);
    EXPECT_TRUE(std::dynamic_pointer_cast<job::move_wait_t>(pc->jobs.pending[1]));
    EXPECT_EQ(std::dynamic_pointer_cast<job::anime_t>(pc->jobs.pending[2])->name, "*");
    // No run animation comes before the move of a fallen unit, so the move is already the current
    // job and only the wait is pending.
    EXPECT_TRUE(std::dynamic_pointer_cast<job::straight_move_t>(fallen->jobs.current.lock()));
    EXPECT_EQ(fallen->jobs.pending.size(), 1u);
  }
}

TEST_F(BattleTurnFlow, EnemiesBehindAGapCloseUpAfterThePartysTurn) {
  for (int side : {1, 2}) {
    SCOPED_TRACE(side);
    battle_holder_t h;
    h.battle->grid_manager.extent[2] = {1, 0, 6, 5};
    std::vector<std::shared_ptr<unit_t>> enemies;
    // Columns 3 and 5 are empty. The order is mixed, so the result cannot rest on the units being
    // sorted by column.
    for (int column : {6, 2, 4, 1}) enemies.push_back(h.add_unit(2, {column, 0, column, 0}));
    install<en_advance_phase_t>(h, side);
    h.frame(0.0);
    h.frame(0.25);
    std::vector<int> columns;
    for (auto& u : enemies) columns.push_back(u->cell_box.x0);
    if (side == 2) {
      // After the enemies' own turn nobody closes up and the phase passes on.
      EXPECT_EQ(columns, (std::vector<int>{6, 2, 4, 1}));
      EXPECT_NE(current(h), "en_advance");
      continue;
    }
    EXPECT_EQ(h.battle->calls, std::vector<std::string>{"frame 2 kind 2"});
    // Each enemy behind a gap steps one column forward: 4 goes to 3 and 6 to 5. The one from 6
    // does not go on to 4, although that column is now free, and those at 1 and 2 have no gap
    // before them.
    EXPECT_EQ(columns, (std::vector<int>{5, 2, 3, 1}));
    auto move = std::dynamic_pointer_cast<job::straight_move_t>(enemies[0]->jobs.current.lock());
    ASSERT_TRUE(move);
    EXPECT_EQ(move->param.duration, 0.25);
    EXPECT_EQ(enemies[0]->display_box.x0, 5);
    EXPECT_EQ(current(h), "en_advance");
    // The phase waits for the 0.25 s moves to end before the next turn begins.
    h.frame(0.25);
    EXPECT_EQ(current(h), "begin_turn");
  }
}

TEST_F(BattleTurnFlow, PoisonShowsRoundedNumbersAndRemovesTheExactAmount) {
  struct case_t {
    double flat;
    int shown;
    float hp_after;
  };
  // Damage is at least 1, so 0.3 shows 1 and takes 1: 20 - 1 = 19. Above that only the shown
  // number is rounded: 12.7 shows 13 but leaves 20 - 12.7 = 7.3.
  for (const case_t& c : {case_t{0.3, 1, 19.0f}, case_t{12.7, 13, 7.3f}}) {
    SCOPED_TRACE(c.flat);
    battle_holder_t h;
    auto pc = h.add_unit(1, {-1, 0, -1, 0}, 20);
    pc->name = "Ann";
    pc->voice_prefix = "ann";
    pc->conditions.add(10, 3, {static_cast<float>(c.flat), 0.0f});
    install<post_condition_phase_t>(h, 1);
    // The first frame only moves the camera; the damage comes once 0.5 s have passed.
    h.frame(0.0);
    EXPECT_EQ(h.battle->calls.front(), "frame 1 kind 1");
    h.frame(0.5);
    EXPECT_NEAR(pc->points[0], c.hp_after, 1e-5);
    const std::vector<std::string> expected{"frame 1 kind 1", "pop 110 " + std::to_string(c.shown),
                                            "damage FF00FF00", "preeffect 2300"};
    EXPECT_EQ(h.battle->calls, expected);
    // 33 is the line of a unit that survives the poison; one that falls to it gets 31, as the next
    // test shows.
    EXPECT_EQ(pc->last_situation, 33);
    ASSERT_EQ(h.battle->log_lines.line_list.size(), 1u);
    EXPECT_EQ(std::string(h.battle->log_lines.line_list[0].c_str()),
              pc->colored_name() + " takes " + std::to_string(c.shown) + " poison damage");
    // The damage holds the phase for 1.5 s.
    h.frame(1.0);
    EXPECT_EQ(current(h), "post_condition");
    h.frame(0.5);
    EXPECT_EQ(current(h), "end_check");
  }
}

TEST_F(BattleTurnFlow, AFallToPoisonClearsConditionsAndSendsAnEnemyBack) {
  battle_holder_t h;
  h.battle->dear_active = true;  // no dear roll
  auto enemy = h.add_unit(2, {2, 0, 2, 0}, 5);
  enemy->position = {10, 0, 4};
  enemy->voice_prefix = "en";
  enemy->info.centre = 0.5f;
  enemy->info.flags = 0x20;
  enemy->record_pending = true;
  enemy->conditions.add(10, kEndlessTurns, {0.0f, 0.1f});  // 10 % of 100 HP
  enemy->conditions.add(12, kEndlessTurns);
  install<post_condition_phase_t>(h, 2);
  h.frame(0.0);
  h.frame(0.5);
  // The poison takes 10 from 5 HP, and the result stops at 0 instead of going to -5.
  EXPECT_EQ(enemy->points[0], 0.0f);
  // The fall removes all conditions, the endless ones and the unrelated 12 included.
  EXPECT_TRUE(enemy->conditions.empty());
  EXPECT_EQ(enemy->last_situation, 31);
  EXPECT_EQ(h.battle->kill_count, 1);
  EXPECT_EQ(enemy->results_flushed, 1);
  auto burial = std::dynamic_pointer_cast<job::burial_outfit_t>(enemy->jobs.current.lock());
  ASSERT_TRUE(burial);
  // The order matters: the burial outfit job runs first and the retreat waits behind it.
  ASSERT_EQ(enemy->jobs.pending.size(), 1u);
  auto retreat = std::dynamic_pointer_cast<job::retreat_t>(enemy->jobs.pending[0]);
  ASSERT_TRUE(retreat);
  EXPECT_EQ(retreat->kind, 1);
  EXPECT_FLOAT_EQ(retreat->reference.x, 10 + 3.75f);
  EXPECT_FLOAT_EQ(retreat->reference.z, 4 - 3.0f);
}

TEST_F(BattleTurnFlow, EndedConditionsAreReportedOnceInOrderOnOneLine) {
  battle_holder_t h;
  auto pc = h.add_unit(1, {-1, 0, -1, 0}, 20);
  pc->name = "Ann";
  // Sleep is added before poison and poison twice, yet the expected line names poison first and
  // once: the report goes by id and drops duplicates.
  pc->conditions.add(11, 1, {}, true);
  pc->conditions.add(10, 1, {}, true);
  pc->conditions.add(10, 1, {}, true);
  pc->conditions.add(14, 1);                // ends unreported: not carried
  pc->conditions.add(12, 1, {}, true);      // counts down after the command
  pc->conditions.add(13, 4, {}, true);      // still running
  install<pre_condition_phase_t>(h, 1);
  h.frame(0.0);
  EXPECT_EQ(current(h), "pre_command");  // no pop-ups: the empty batches pass at once
  ASSERT_EQ(h.battle->log_lines.line_list.size(), 1u);
  EXPECT_EQ(std::string(h.battle->log_lines.line_list[0].c_str()), pc->colored_name() + " recovers from poison, sleep.");
  EXPECT_TRUE(pc->conditions.has(13));
  // One turn was left on 12 as well, but this phase does not count it down, so it is neither
  // removed nor reported.
  EXPECT_TRUE(pc->conditions.has(12));
  EXPECT_FALSE(pc->conditions.has(14));
}

}  // namespace

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::voice_recorder_t;

class BattleDearRoll : public GameTablesFixture {};

// A kill while the dear state is off draws against the first dear row above the value.
TEST_F(BattleDearRoll, AKillMayRaiseTheDearGauge) {
  struct case_t {
    float chance;
    bool active;
    int expected;
  };
  const case_t cases[] = {{1.0f, false, 40}, {0.0f, false, 5}, {1.0f, true, 5}};
  for (const auto& c : cases) {
    EmptyAll();
    // From a value of 5 the row at 3 is passed over and the row at 40 is the first above it. A
    // chance of 1 lifts the gauge to 40; a chance of 0 leaves it at 5, and the sure row at 90 is
    // not tried in its place.
    PutTable<velmora::dear_row_t>("btDear", {{3, 1.0f}, {40, c.chance}, {90, 1.0f}});
    battle_holder_t h;
    h.battle->dear_value = 5;
    h.battle->dear_active = c.active;
    auto enemy = h.add_unit(2, {2, 0, 2, 0}, 1);
    // A flat 5 against 1 HP makes the enemy fall at the first damage, which is what sets off the
    // draw.
    enemy->conditions.add(10, kEndlessTurns, {5.0f, 0.0f});
    auto phase = std::make_shared<post_condition_phase_t>(*h.battle, 2);
    phase->enter();
    h.battle->running_phase = phase;
    // Drops the local reference, so the phase now lives only through the battle.
    phase.reset();
    h.frame(0.0);
    h.frame(0.5);
    EXPECT_EQ(enemy->points[0], 0.0f);
    EXPECT_EQ(h.battle->dear_value, c.expected) << c.chance << " " << c.active;
  }
}

}  // namespace
