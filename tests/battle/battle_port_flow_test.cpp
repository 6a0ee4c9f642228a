// The battle port's view of a battle: flags, running, results kept after the process is
// gone, release and terminate, the not-started line of every btl_ function, a second
// battle refused, the outcome, and the typed debug commands.
#include <gtest/gtest.h>

#include <functional>

#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/debug_command.h"
#include "battle_fixture.h"
#include "core/input/di_application.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "framework/core.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class BattlePortFlow : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    PutGroup(50, {A(1, "field01"), A(7, 2, 1, A(1, 0, 0), A(2, 1, 0)), A(8, A(1, 257), A(2, 258, 1))});
  }
  bool Make() { return battle::port_initialize(50, 1); }
};

TEST_F(BattlePortFlow, ReleaseAndTerminateDecideTheLastResult) {
  struct Case {
    const char* name;
    int decided;  // the battle's result before the script ends it
    std::function<void()> end;
    int after;
  };
  const Case cases[] = {
      {"release an undecided battle", -3, [] { EXPECT_TRUE(battle::port_release(1)); }, 1},
      {"release with escape", -3, [] { battle::port_release(0); }, 0},
      {"release keeps a decided result", 1, [] { battle::port_release(0); }, 1},
      {"terminate an undecided battle", -3, [] { battle::port_terminate(); }, -3},
      {"terminate resets a decided result", 1, [] { battle::port_terminate(); }, -3},
      {"reset of the game state", -1, [] { battle::release_running_battle(); }, -3},
      {"party data carried over", 1, [] { battle::takeover_user_data(); }, -3},
  };
  for (const Case& c : cases) {
    g_lastBattleResult = 99;
    ASSERT_TRUE(Make()) << c.name;
    Battle()->result = c.decided;
    EXPECT_EQ(battle::port_result(), c.decided) << c.name;
    shown_ids().insert(7);
    c.end();
    EXPECT_TRUE(shown_ids().empty()) << c.name;  // the battle's end forgets what was shown
    EXPECT_EQ(Battle(), nullptr) << c.name;
    EXPECT_EQ(ProcessCount(), 0u) << c.name;  // the process is gone
    EXPECT_EQ(battle::port_result(), c.after) << c.name;
    store_ = get_user_data();
  }
}

TEST_F(BattlePortFlow, ShowingAndRunningSetTheFlags) {
  ASSERT_TRUE(Make());
  CProcess* other = new CProcess("Script");
  system_t* b = Battle();
  EXPECT_EQ(ProcessFromTop(0), other);
  battle::port_set_visible(true);
  battle::port_set_active(true);
  EXPECT_TRUE(battle::port_is_visible());
  EXPECT_TRUE(battle::port_is_active());
  EXPECT_TRUE(b->state_word & system_t::kRunning);
  b->context.flags = 0x1C;
  battle::port_set_active(true);
  EXPECT_EQ(b->context.flags, 0x1C);  // already active: nothing changes
  battle::port_set_active(false);
  EXPECT_EQ(b->context.flags, 0);
  battle::port_set_visible(false);
  EXPECT_FALSE(b->state_word & system_t::kRunning);
  b->first_frame = 0;
  EXPECT_TRUE(battle::port_run());
  EXPECT_EQ(ProcessFromTop(0), b);
  EXPECT_TRUE(b->active && b->visible && b->first_frame);
  EXPECT_TRUE(b->state_word & system_t::kRunning);
  // A release during a frame deletes the battle only after the frame.
  b->AddRef();
  EXPECT_TRUE(battle::port_release(1));
  EXPECT_EQ(Battle(), nullptr);          // closed: the port finds no battle
  EXPECT_FALSE(battle::port_release(0)); // and cannot release it twice
  EXPECT_EQ(b->result, 1);
  EXPECT_EQ(ProcessFromTop(1), b);       // at the bottom until the frame lets go
  b->Release();
  EXPECT_EQ(ProcessCount(), 1u);
  EXPECT_EQ(g_lastBattleResult, 1);
  other->Release();
}

TEST_F(BattlePortFlow, EveryFunctionWithoutABattleSaysSo) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"btl_is_visible", [] { EXPECT_FALSE(battle::port_is_visible()); }},
      {"btl_set_visible", [] { battle::port_set_visible(true); }},
      {"btl_is_active", [] { EXPECT_FALSE(battle::port_is_active()); }},
      {"btl_set_active", [] { battle::port_set_active(true); }},
      {"btl_run_", [] { EXPECT_FALSE(battle::port_run()); }},
      {"btl_release_", [] { EXPECT_FALSE(battle::port_release(1)); }},
      {"btl_terminate", [] { battle::port_terminate(); }},
      {"btl_capture_", [] { EXPECT_FALSE(battle::port_capture("", 0, 1.0)); }},
      {"btl_look_to_pc_", [] { EXPECT_FALSE(battle::port_look_to_pc(1.0)); }},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_NE(LogText().find(std::string("): error: Battle is not started. ") + c.name + "\r"), std::string::npos)
        << c.name;
  }
  EXPECT_NE(LogText().find("battle\\btPortImpl("), std::string::npos);
  g_lastBattleResult = -3;
  EXPECT_EQ(battle::port_result(), -3);
}

TEST_F(BattlePortFlow, ASecondBattleIsRefusedWhileOneExists) {
  ASSERT_TRUE(Make());
  system_t* first = Battle();
  EXPECT_FALSE(Make());
  EXPECT_NE(LogText().find("Battle is already started."), std::string::npos);
  EXPECT_EQ(Battle(), first);
  EXPECT_EQ(ProcessCount(), 1u);
}

TEST_F(BattlePortFlow, AProcessNamedBattleThatIsNoBattleIsIgnored) {
  CProcess* impostor = new CProcess("battle");
  EXPECT_FALSE(battle::port_run());
  EXPECT_NE(LogText().find("Battle is not started. btl_run_"), std::string::npos);
  impostor->Release();
}

TEST_F(BattlePortFlow, TheOutcomeCountsLivingUnitsBySide) {
  Member(1);
  ASSERT_TRUE(Make());
  system_t* b = Battle();
  auto party = b->units()->living_party();
  auto enemies = Enemies();
  ASSERT_EQ(party.size(), 1u);
  ASSERT_EQ(enemies.size(), 2u);
  EXPECT_TRUE(b->marked_only);  // unit 2 is marked
  EXPECT_EQ(b->judge_outcome(), -2);
  enemies[1]->points[0] = 0.5f;  // the marked enemy falls: the other one does not count
  EXPECT_EQ(b->judge_outcome(), 1);
  party[0]->points[0] = 0;
  EXPECT_EQ(b->judge_outcome(), -1);  // both sides down: lost
  b->result = 0;
  EXPECT_EQ(b->judge_outcome(), 0);  // decided already
}

TEST(BattleRatios, AveragesRoundHalvesToEven) {
  EXPECT_EQ(round_ratio(2, 5), 2);
  EXPECT_EQ(round_ratio(2, 7), 4);
  EXPECT_EQ(round_ratio(3, 10), 3);
  EXPECT_EQ(round_ratio(0, 10), 0);
}

class BattleDebugCommands : public BattlePortFlow {
 protected:
  void SetUp() override {
    BattlePortFlow::SetUp();
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_settings_ = g_Settings;
  }
  void TearDown() override {
    g_Settings = saved_settings_;
    g_diApp = saved_app_;
    WindowProcState().typed_text.clear();
    BattlePortFlow::TearDown();
  }
  // One pass of the battle's debug command object with typed text and keys.
  void Type(const char* text, bool apps) {
    WindowProcState().typed_text = text;
    input_.keys[DIK_APPS] = apps ? 0x80 : 0;
    advancer::advance_context_t context;
    context.flags = 0x1C;
    // Held as the advancing pass holds it: a command that ends the battle goes with it.
    std::vector<std::shared_ptr<suicidable_t>> commands;
    for (const auto& item : Battle()->owned.items())
      if (dynamic_cast<debug_command_t*>(item.get())) commands.push_back(item);
    ASSERT_EQ(commands.size(), 1u);
    static_cast<debug_command_t*>(commands[0].get())->advance(context);
  }

  DIApplication input_;
  DIApplication* saved_app_ = nullptr;
  Settings saved_settings_;
};

TEST_F(BattleDebugCommands, TypedWordsEndTheBattleOnlyForDevelopers) {
  g_Settings.DeveloperOverlay = 1;
  struct Case {
    const char* typed;
    int decided;
    int result;
  };
  const Case cases[] = {{"xWIN", -3, 1}, {"lose", -3, -1}, {"esc", -3, 0}, {"lose", 1, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Make());
    Battle()->result = c.decided;
    Type(c.typed, true);
    EXPECT_EQ(Battle(), nullptr) << c.typed;
    EXPECT_EQ(g_lastBattleResult, c.result) << c.typed;
  }
  ASSERT_TRUE(Make());
  Type("win", false);  // without the Applications key nothing happens
  EXPECT_NE(Battle(), nullptr);
  const int best = Store().GetMaxShinAiPower();
  Type("dear", true);
  EXPECT_EQ(Battle()->dear(), 100);
  EXPECT_EQ(Store().GetMaxShinAiPower(), best);  // no saved record is written
  const bool omni = g_omni;
  Type("omni", true);
  EXPECT_NE(g_omni, omni);
  g_omni = omni;
  ASSERT_NE(Battle(), nullptr);
}

TEST_F(BattleDebugCommands, WithoutTheDeveloperSwitchNothingIsRead) {
#ifdef VOSTREL_DEVELOPER_BUILD
  GTEST_SKIP() << "a developer build reads the commands always";
#endif
  g_Settings.DeveloperOverlay = 0;
  ASSERT_TRUE(Make());
  Type("win", true);
  EXPECT_NE(Battle(), nullptr);
}

TEST_F(BattleDebugCommands, EscapeEndsAMapTestOnly) {
  ASSERT_TRUE(Make());
  input_.keys[DIK_ESCAPE] = 0x80;
  Type("", false);
  EXPECT_NE(Battle(), nullptr);  // a normal battle ignores it
  battle::port_terminate();
  ASSERT_TRUE(battle::port_initialize_for_maptest("field01"));
  input_.prevKeys[DIK_ESCAPE] = 0x80;
  Type("", false);
  EXPECT_NE(Battle(), nullptr);  // held since the last frame: no new press
  input_.prevKeys[DIK_ESCAPE] = 0;
  Type("", false);
  EXPECT_EQ(Battle(), nullptr);
  EXPECT_EQ(g_lastBattleResult, 0);
}

}  // namespace
