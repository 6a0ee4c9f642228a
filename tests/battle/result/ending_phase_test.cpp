// The ending phase on a test battle: its timings, the result pages with their page size and
// sounds, and "BtlResult" set only when the deferred "show_result" call runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "../phase/phase_test_battle.h"
#include "battle/input/input_screen.h"
#include "battle/phase/later_phases.h"
#include "gamedata/bt_text.h"
#include "script/script_vars.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class EndingPhaseTest : public ::testing::Test {
 protected:
  std::shared_ptr<ending_phase_t> Start(int outcome) {
    h.battle->result = outcome;
    auto phase = std::make_shared<ending_phase_t>(*h.battle, outcome);
    phase->enter();
    h.battle->running_phase = phase;
    return phase;
  }
  // Shown pages, in order.
  std::vector<std::shared_ptr<test_page_t>> Shown() const {
    std::vector<std::shared_ptr<test_page_t>> shown;
    for (const auto& page : h.battle->pages)
      if (!page->lines.empty()) shown.push_back(page);
    return shown;
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(h.battle->calls.begin(), h.battle->calls.end(), call));
  }

  battle_holder_t h;
};

TEST_F(EndingPhaseTest, VictoryPagesGrowthMoneyAndItemsInPagesOfTwelve) {
  auto result = std::make_shared<result_t>();
  result->money_gained = 0;  // shown although 0
  result->growth[1] = {30, 4, 5, {}};
  result->growth[2] = {30, 6, 6, {}};
  for (int i = 0; i < 25; ++i) result->drops.push_back({0x04000001 + i, 1 + i % 2});
  h.battle->next_result = result;
  auto ending = Start(1);
  h.frame(0.0);  // begins; the settle waits 0.3 s
  EXPECT_TRUE(Shown().empty());
  h.frame(0.31);
  EXPECT_EQ(Count("music fade 1500"), 1);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0]->lines.size(), 2u);  // growth: one line per member
  EXPECT_EQ(h.battle->calls.back(), "sound se_levelup");
  EXPECT_EQ(ending->state, 2);

  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < 5 && !Shown().empty(); ++i) {
    const auto page = Shown().back();
    sizes.push_back(page->lines.size());
    page->close();
    EXPECT_TRUE(page->hidden);
    h.frame(0.01);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 1, 12, 12, 1}));
  EXPECT_EQ(Count("sound se_win"), 0);   // the level-up page took the fanfare's place
  EXPECT_EQ(Count("sound se001"), 4);
  EXPECT_EQ(ending->state, 3);           // the last page's close went to state 1 with no wait
  EXPECT_EQ(h.battle->script_calls.size(), 1u);
}

TEST_F(EndingPhaseTest, TwentyItemsFitOnePage) {
  auto result = std::make_shared<result_t>();
  result->money_gained = result_t::kShown;
  for (int i = 0; i < 20; ++i) result->drops.push_back({0x04000001, 1});
  h.battle->next_result = result;
  Start(1);
  h.frame(0.0);
  h.frame(0.31);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0]->lines.size(), 20u);
  EXPECT_EQ(h.battle->calls.back(), "sound se_win");
}

// Without a result record no page opens: after a victory "se_win" plays in the settle frame
// and the script call follows 1.5 s later; after a defeat or an escape 0.5 s later.
TEST_F(EndingPhaseTest, WithoutPagesTheScriptCallFollowsTheFanfareOrAShortWait) {
  struct case_t {
    int outcome;
    double wait;
    int fanfares;
  };
  for (const case_t& c : {case_t{1, 1.5, 1}, case_t{-1, 0.5, 0}, case_t{0, 0.5, 0}}) {
    SCOPED_TRACE(c.outcome);
    battle_holder_t fresh;
    fresh.battle->result = c.outcome;
    auto ending = std::make_shared<ending_phase_t>(*fresh.battle, c.outcome);
    ending->enter();
    fresh.battle->running_phase = ending;
    fresh.frame(0.0);
    fresh.frame(0.3);
    EXPECT_EQ(std::count(fresh.battle->calls.begin(), fresh.battle->calls.end(), "sound se_win"), c.fanfares);
    EXPECT_EQ(ending->state, 1);
    fresh.frame(c.wait - 0.05);
    EXPECT_EQ(fresh.battle->script_calls.size(), 0u);
    fresh.frame(0.06);
    EXPECT_EQ(fresh.battle->script_calls.size(), 1u);
    EXPECT_EQ(ending->state, 3);
    EXPECT_EQ(ending->side, c.outcome == -1 ? 2 : 1);
  }
}

// "BtlResult" is set when the queued call runs (the battle on top, its clock running), not
// when it is queued; the phase ends once the battle is in front again.
TEST_F(EndingPhaseTest, BtlResultIsSetWhenTheDeferredCallRuns) {
  auto ending = Start(-1);
  h.frame(0.0);
  h.frame(0.3);
  h.frame(0.5);
  ASSERT_EQ(h.battle->script_calls.size(), 1u);
  SetScriptVar("BtlResult", 77);
  h.frame(0.1);  // not in front: the phase waits
  EXPECT_EQ(h.battle->current_phase(), ending);
  EXPECT_EQ(GetScriptVar("BtlResult"), 77);

  std::vector<std::string> started;
  auto saved = core_environment().call_script;
  core_environment().call_script = [&](const char* script, const char* label) {
    started.push_back(std::string(script) + ":" + label + ":" + std::to_string(GetScriptVar("BtlResult")));
    return true;
  };
  BringProcessToTop(h.battle);
  h.battle->context.flags = advancer::advance_context_t::kClockRuns;
  EXPECT_TRUE(h.battle->script_calls.run_pending());
  core_environment().call_script = saved;
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].find(":show_result:-1"), std::string::npos) << started[0];

  ending.reset();
  h.battle->context.flags = advancer::advance_context_t::kClockRuns | advancer::advance_context_t::kOwnsInput;
  h.battle->context.elapsed = 0.0;
  h.battle->advancables.advance(h.battle->context);
  EXPECT_FALSE(h.battle->current_phase());  // the machine has ended
}

// During the ending the player may scroll the battle log, which shows group 0 meanwhile;
// both end with the phase.
TEST_F(EndingPhaseTest, TheLogScrollsInGroupZeroWhileTheEndingLasts) {
  auto ending = Start(-1);
  h.frame(0.0);
  ASSERT_TRUE(ending->log_scroll);
  h.frame(0.01);  // added during a pass, it joins on the next
  bool registered = false;
  for (const auto& entry : h.battle->advancables.members())
    registered |= entry.raw == ending->log_scroll.get();
  EXPECT_TRUE(registered);
  int group = 99;
  ASSERT_TRUE(h.battle->log_lines.live_group(&group));
  EXPECT_EQ(group, 0);
  EXPECT_STREQ(h.battle->log_lines.line_list.front().c_str(), get_bt_text(49).c_str());  // the defeat line

  std::weak_ptr<log_scroll_t> scroll = ending->log_scroll;
  h.battle->running_phase.reset();
  ending.reset();
  h.battle->owned.clear();
  EXPECT_TRUE(scroll.expired());
  EXPECT_FALSE(h.battle->log_lines.live_group());
}

TEST_F(EndingPhaseTest, EnemiesLeftAfterAVictoryFadeOutAndStayHidden) {
  auto enemy = h.add_unit(2, {1, 0, 1, 0}, 30);
  auto fallen = h.add_unit(2, {2, 0, 2, 0}, 0);
  auto ending = Start(1);
  h.frame(0.0);
  ASSERT_EQ(ending->fading_enemies.size(), 1u);
  h.frame(0.2);
  EXPECT_NEAR(*ending->fading_enemies[0], 0.4f, 1e-5);
  h.frame(0.2);
  EXPECT_LE(*ending->fading_enemies[0], 0.0f);
  ASSERT_EQ(h.battle->kept_opacity.size(), 1u);
  EXPECT_EQ(h.battle->kept_opacity[0], ending->fading_enemies[0]);
  (void)enemy;
  (void)fallen;
}

}  // namespace
