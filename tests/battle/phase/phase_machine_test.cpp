// The phase machine: the transition table, leave before enter, the dummy phases of a battle
// being torn down, the ending phase after a decided outcome, the end of the machine closing
// the battle process, and null phases waiting for the clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/phase/end_check_phases.h"
#include "battle/phase/later_phases.h"
#include "battle/phase/root_phase.h"
#include "phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

TEST(BattlePhaseTable, Transitions) {
  struct case_t {
    int number, side, result;
    int next, next_side, value;
  };
  const case_t cases[] = {
      {1, 1, 0, 2, 1, 0},     {1, 3, 0, 2, 3, 0},    {2, 1, 0, 4, 1, 0},    {2, 2, 0, 3, 2, 0},
      {2, 3, 0, 3, 3, 0},     {3, 2, 0, 4, 2, 0},    {4, 1, 0, 5, 1, 0},    {4, 2, 0, 17, 2, 0},
      {5, 2, 0, 6, 2, 0},     {6, 1, 0, 7, 1, 0},    {6, 2, 0, 8, 2, 0},    {7, 1, 0, 9, 1, 0},
      {7, 1, 1001, 18, 1, 1001}, {7, 1, -1002, 19, 1, 1002}, {8, 2, 5, 9, 2, 5}, {9, 1, 0, 10, 1, 0},
      {10, 2, 0, 11, 2, 0},   {11, 1, 0, 12, 1, 0},  {12, 2, 0, 13, 2, 0},  {13, 1, 0, 14, 1, 0},
      {14, 2, 0, 15, 2, 0},   {15, 1, 0, 4, 2, 0},   {15, 2, 0, 16, 2, 0},  {16, 2, 0, 4, 1, 0},
      {17, 2, 0, 5, 2, 0},    {18, 1, 0, 10, 1, 0},  {19, 1, 0, 10, 1, 0},  {20, 1, 0, 0, 0, 0},
      {21, 1, 0, 0, 0, 0},    {22, 1, 0, 0, 0, 0},   {0, 1, 0, 0, 0, 0},    {23, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    transition_t t = next_transition(c.number, c.side, c.result);
    EXPECT_EQ(t.number, c.next) << c.number << "/" << c.side << "/" << c.result;
    if (c.next == 0) continue;
    EXPECT_EQ(t.side, c.next_side) << c.number << "/" << c.side << "/" << c.result;
    EXPECT_EQ(t.value, c.value) << c.number << "/" << c.side << "/" << c.result;
  }
}

TEST(BattlePhaseTable, PhaseObjectsCarryTheirNumbersNamesAndSides) {
  battle_holder_t h;
  struct case_t {
    int number, side;
    const char* name;
    int stored_side;
  };
  const case_t cases[] = {
      {2, 3, "opening", 3},         {3, 1, "off_guard", 1},       {3, 3, "off_guard", 2},
      {4, 2, "begin_turn", 2},      {5, 2, "pre_condition", 2},   {6, 1, "pre_command", 1},
      {7, 2, "pc_command", 1},      {8, 1, "en_command", 2},      {9, 1, "post_command", 1},
      {10, 2, "end_check", 2},      {11, 1, "post_condition", 1}, {12, 1, "end_check", 1},
      {13, 2, "end_turn", 2},       {14, 1, "pc_advance", 1},     {15, 2, "en_advance", 2},
      {16, 2, "middle_think", 2},   {17, 1, "decrement", 2},      {18, 1, "escape_success", 1},
      {19, 1, "escape_fail", 1},    {20, -1, "ending", 2},        {20, 0, "ending", 1},
      {21, 2, "dummy", 2},
  };
  for (const auto& c : cases) {
    auto phase = make_phase(*h.battle, {c.number, c.side, 0}, nullptr);
    ASSERT_TRUE(phase) << c.number;
    EXPECT_EQ(phase->id, c.number);
    EXPECT_STREQ(phase->name, c.name);
    EXPECT_EQ(phase->side, c.stored_side) << c.number;
  }
  EXPECT_FALSE(make_phase(*h.battle, {22, 1, 0}, nullptr));
  EXPECT_TRUE(std::dynamic_pointer_cast<off_guard_phase_t>(make_phase(*h.battle, {3, 3, 0}, nullptr))->hook_decided);
  EXPECT_FALSE(std::dynamic_pointer_cast<off_guard_phase_t>(make_phase(*h.battle, {3, 2, 0}, nullptr))->hook_decided);
  EXPECT_EQ(std::dynamic_pointer_cast<end_check_phase_t>(make_phase(*h.battle, {12, 1, 0}, nullptr))->check_kind, 2);
  EXPECT_EQ(std::make_shared<end_check_phase_t>(*h.battle, 1, 7)->id, 22);
  auto escape = std::dynamic_pointer_cast<escape_fail_phase_t>(make_phase(*h.battle, {19, 1, 77}, nullptr));
  EXPECT_EQ(escape->race_id, 77);
  EXPECT_EQ(escape->timer, -1.0);

  // After the enemy's command the post-command phase keeps the command's result.
  auto command = std::make_shared<en_command_phase_t>(*h.battle);
  auto post = std::dynamic_pointer_cast<en_post_command_phase_t>(make_phase(*h.battle, {9, 2, 6}, command));
  ASSERT_TRUE(post);
  EXPECT_EQ(post->command_result, 6);
}

// A phase that records its leave and what was current at that moment.
class recording_phase_t : public root_phase_t {
 public:
  recording_phase_t(phase_host_t& host, int id, std::vector<std::string>* log)
      : root_phase_t(host, 1, id, "recording"), log(log) {}
  void leave() override {
    auto current = system.current_phase();
    log->push_back(std::string("leave, current ") + (current ? current->name : "none") + ", owned " +
                   std::to_string(system.core().owned.size()));
  }
  std::vector<std::string>* log;
};

TEST(BattlePhaseMachine, LeaveRunsBeforeEnterAndOnlyForEnteredPhases) {
  battle_holder_t h;
  std::vector<std::string> log;
  auto old = std::make_shared<recording_phase_t>(*h.battle, 13, &log);
  old->enter();
  h.battle->running_phase = old;
  EXPECT_FALSE(change_phase({13, old}, *h.battle, 1));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "leave, current recording, owned 1");  // the new phase is not in yet
  EXPECT_FALSE(old->entered);
  auto now = h.battle->current_phase();
  ASSERT_TRUE(now);
  EXPECT_STREQ(now->name, "pc_advance");
  EXPECT_TRUE(now->entered);
  EXPECT_EQ(h.battle->first_frame, 1);

  // A phase that was never entered is not left.
  auto stray = std::make_shared<recording_phase_t>(*h.battle, 13, &log);
  h.battle->running_phase = stray;
  EXPECT_FALSE(change_phase({13, stray}, *h.battle, 1));
  EXPECT_EQ(log.size(), 1u);
}

TEST(BattlePhaseMachine, TeardownGivesOnlyDummyPhases) {
  for (int number : {1, 4, 10, 19, 21, 22}) {
    battle_holder_t h;
    h.battle->dying = 1;
    h.battle->result = 1;  // a decided outcome does not matter while tearing down
    EXPECT_FALSE(change_phase({number, nullptr}, *h.battle, 2)) << number;
    ASSERT_TRUE(h.battle->current_phase());
    EXPECT_STREQ(h.battle->current_phase()->name, "dummy");
    EXPECT_EQ(h.battle->current_phase()->side, 2);
  }
}

TEST(BattlePhaseMachine, DecidedOutcomeLeadsToTheEndingAndItsEndClosesTheBattle) {
  battle_holder_t h;
  h.battle->active = true;
  h.battle->visible = true;
  ASSERT_TRUE(start_phases(*h.battle, 1));
  EXPECT_STREQ(h.battle->current_phase()->name, "opening");
  h.battle->set_result(-1);  // as an end check stores it
  h.frame(0.0);               // the opening ends: its successor is the ending whatever the table says
  auto ending = h.battle->current_phase();
  ASSERT_TRUE(ending);
  EXPECT_STREQ(ending->name, "ending");
  EXPECT_EQ(ending->side, 2);
  ending.reset();

  const int refs = h.battle->RefCount();
  h.battle->first_frame = 0;
  h.frame(0.4);  // the ending settles (nothing to show after a defeat)
  h.frame(0.6);  // and queues the script's "show_result"
  EXPECT_EQ(h.battle->script_calls.size(), 1u);
  ASSERT_TRUE(h.battle->current_phase());
  // With the battle in front again the ending ends: no phase follows.
  h.battle->context.flags = velmora::advancer::advance_context_t::kClockRuns | velmora::advancer::advance_context_t::kOwnsInput;
  h.battle->context.elapsed = 0;
  h.battle->advancables.advance(h.battle->context);
  EXPECT_FALSE(h.battle->current_phase());
  EXPECT_EQ(h.battle->first_frame, 0);
  EXPECT_FALSE(h.battle->active);
  EXPECT_FALSE(h.battle->visible);
  EXPECT_EQ(h.battle->context.flags & 0x1C, 0);
  EXPECT_EQ(h.battle->RefCount(), refs - 1);
  EXPECT_EQ(ProcessFromTop(ProcessCount() - 1), h.battle);
  EXPECT_EQ(h.battle->result, -1);  // the outcome and the ended bit stay
  EXPECT_TRUE(h.battle->state_word & velmora::core_t::kResultRecorded);
  EXPECT_TRUE(h.battle->owned.empty());
}

TEST(BattlePhaseMachine, UnknownNumberEndsTheMachine) {
  battle_holder_t h;
  EXPECT_TRUE(change_phase({23, nullptr}, *h.battle, 1));
  EXPECT_FALSE(h.battle->current_phase());
}

TEST(BattlePhaseMachine, NullPhaseWaitsForTheClock) {
  battle_holder_t h;
  auto phase = make_phase(*h.battle, {13, 1, 0}, nullptr);
  phase->enter();
  h.battle->running_phase = phase;
  std::weak_ptr<root_phase_t> weak = phase;
  phase.reset();
  h.frame(0.5, false);
  EXPECT_EQ(h.battle->current_phase(), weak.lock());
  EXPECT_STREQ(h.battle->current_phase()->name, "end_turn");
  h.frame(0.0);
  EXPECT_TRUE(weak.expired());  // ended and deleted after the pass
  EXPECT_STREQ(h.battle->current_phase()->name, "pc_advance");
}

}  // namespace
