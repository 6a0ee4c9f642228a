// The job kinds of a unit's timeline in a test battle: waits on the battle clock and on the
// unit's own clock, log lines formatted when made, callbacks of gone units, voices and answers,
// motions, shakes; the departures of fallen units (vanish, fade out, spin away) with the body
// on the screen while it spins.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../action/battle_texts.h"
#include "../phase/phase_test_battle.h"
#include "battle/unit/departure.h"
#include "battle/unit/figure_fixture.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/test_figure.h"
#include "core/random.h"
#include "gamedata/bt_text.h"
#include "graphics/articulated/articulated.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::give_test_skin;
using velmora::battle::testing::voice_recorder_t;

bool Done(const std::shared_ptr<job::job_t>& job) { return job->finished(); }

// Each case: the wait, the clock pattern of its frames, the frame after which it has finished
// (-1: still waiting after the last).
TEST(BattleJobKinds, WaitsCountTheBattleClockOrTheUnitsOwnClock) {
  struct Case {
    const char* name;
    bool static_wait;
    double seconds;
    double age_at_making;   // the unit's clock when the job is made
    double age_at_start;    // the unit's clock when its turn comes
    std::vector<bool> clock;
    int finished_after;
  };
  const Case cases[] = {
      // The relative wait begins while the clock stands but counts only while it runs.
      {"time wait of 0.25", false, 0.25, 0, 0, {false, false, true, true, true}, 4},
      {"time wait of 0", false, 0.0, 0, 0, {false, true}, 1},
      // 0.5 s made at clock 3.0: finishes once the unit's clock reaches 3.5.
      {"static wait reached later", true, 0.5, 3.0, 3.2, {true, true, true, true}, 2},
      {"static wait already passed", true, 0.5, 3.0, 3.8, {true, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle_holder_t h;
    auto unit = h.make_unit();
    h.battle->advancables.add(std::weak_ptr<velmora::advancer::advancable_t>(unit));
    unit->age = c.age_at_making;
    std::shared_ptr<job::job_t> wait;
    if (c.static_wait)
      wait = job::make_job<job::static_time_wait_t>(unit, c.seconds);
    else
      wait = job::make_job<job::time_wait_t>(unit, c.seconds);
    unit->age = c.age_at_start;
    unit->jobs.pending.push_back(wait);
    unit->jobs.start_next(h.battle, unit.get());
    int finished = -1;
    for (std::size_t i = 0; i < c.clock.size() && finished < 0; ++i) {
      h.frame(0.1, c.clock[i]);
      if (Done(wait)) finished = static_cast<int>(i);
    }
    EXPECT_EQ(finished, c.finished_after);
  }
}

TEST(BattleJobKinds, AMoveWaitWithoutARunningMoveFinishesOnItsFirstStep) {
  battle_holder_t h;
  auto unit = h.make_unit();
  auto wait = unit->push_job<job::move_wait_t>();
  EXPECT_FALSE(Done(wait));
  h.frame(0.1);
  EXPECT_TRUE(Done(wait));
}

// A small battle text table: 70 with two values, 72 with one, 78 plain, 74 a damaged row
// asking for a text and a write.
void WriteLogTexts() {
  WriteBattleTexts({{"70", "%d takes %d"}, {"72", "felled %d"}, {"78", "no effect"}, {"74", "%s hit %n%d"}});
}

TEST(BattleJobKinds, LogLinesAreLookedUpAndFormattedWhenTheJobIsMade) {
  WriteLogTexts();
  battle_holder_t h;
  auto unit = h.make_unit();
  int counter = 4;
  unit->push_job<job::log_t>(70, 2, counter);
  counter = 9;  // shown as it was when the step was laid out
  unit->push_job<job::log_t>(78);
  unit->push_job<job::log_t>(72, counter);
  unit->push_job<job::log_t>("100%% sure");  // a prepared text: "%%" gives "%"
  unit->push_job<job::log_t>(12345);          // no such text: no line
  for (int i = 0; i < 6; ++i) h.frame(0.1);
  std::vector<std::string> lines;
  for (const auto& line : h.battle->log_lines.line_list) lines.insert(lines.begin(), line.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"2 takes 4", "no effect", "felled 9", "100% sure"}));
  EXPECT_FALSE(unit->jobs.busy());
  velmora::clear_bt_text();
}

// Data texts never reach printf: a row asking for a text or a write keeps those as text, and
// a unit's name with a '%' in a composed line is only a '%'.
TEST(BattleJobKinds, LogLinesFromDataRunOnlyTheirIntegerConversions) {
  WriteLogTexts();
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->name = "50%";
  auto queue = job::make_queue(unit);
  ASSERT_TRUE(queue);
  unit->push_job<job::log_t>(74, 3, 4);
  queue->push<job::log_t>(74, 5);
  queue->push<job::log_t>((unit->name + " fell, 100%% sure %s%n").c_str());
  for (int i = 0; i < 6; ++i) h.frame(0.1);
  std::vector<std::string> lines;
  for (const auto& line : h.battle->log_lines.line_list) lines.insert(lines.begin(), line.c_str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "%s hit %n3");
  EXPECT_EQ(lines[1], "%s hit %n5");
  EXPECT_EQ(lines[2], "50% fell, 100% sure %s%n");
  velmora::clear_bt_text();
}

TEST(BattleJobKinds, CallbacksRunWithTheOwnerOrWithoutOneOnceItIsGone) {
  battle_holder_t h;
  auto unit = h.make_unit();
  std::vector<std::string> calls;
  auto queue = job::make_queue(unit);
  ASSERT_TRUE(queue);
  queue->push<job::callback_t>([&](const std::shared_ptr<unit_t>& u) { calls.push_back(u ? "unit" : "none"); });
  // A function of a living unit is not called once the unit has gone.
  queue->push<job::callback_t>([&](unit_t&) { calls.push_back("living"); });
  h.frame(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"unit"}));
  unit.reset();  // the free queue runs on without its unit
  h.frame(0.1);
  queue->push<job::callback_t>([&](const std::shared_ptr<unit_t>& u) { calls.push_back(u ? "unit" : "none"); });
  for (int i = 0; i < 4; ++i) h.frame(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"unit", "none"}));
}

TEST(BattleJobKinds, VoicesSpeakTheSituationAndAGroupAnswersWithOneVoice) {
  voice_recorder_t voices;
  battle_holder_t h;
  auto speaker = h.make_unit();
  speaker->voice_prefix = "pc";
  auto other = h.make_unit();
  other->voice_prefix = "en";
  // Situation 62 (guard) of the speaker alone, then an answer of the group of two.
  speaker->push_job<job::voice_t>(62);
  auto candidates = std::make_shared<job::unit_list_t>(job::unit_list_t{speaker, other});
  auto queue = job::make_queue(speaker);
  queue->push<job::requital_t>(63, candidates, 0);
  for (int i = 0; i < 3; ++i) h.frame(0.1);
  ASSERT_EQ(voices.tried.size(), 2u);
  EXPECT_EQ(voices.tried[0].rfind("pcB", 0), 0u) << voices.tried[0];
  // Exactly one of the two answered: the first that spoke stopped the others.
  const bool pc = voices.tried[1].rfind("pcB", 0) == 0, en = voices.tried[1].rfind("enB", 0) == 0;
  EXPECT_TRUE(pc || en) << voices.tried[1];

  // An answer of an empty group or of gone units says nothing.
  voices.tried.clear();
  queue->push<job::requital_t>(63, std::make_shared<job::unit_list_t>(), 0);
  queue->push<job::requital_t>(63, nullptr, 0);
  h.frame(0.1);
  h.frame(0.1);
  EXPECT_TRUE(voices.tried.empty());
}

TEST(BattleJobKinds, AnUnknownUnitsJobsDoNothingAndFinish) {
  battle_holder_t h;
  auto unit = h.make_unit();
  auto queue = job::make_queue(unit);
  unit.reset();
  // Held weakly: a free queue waits while its current job lives.
  std::weak_ptr<job::job_t> jobs[] = {queue->push<job::tremble_t>(0.4, D3DXVECTOR3(1, 0, 0)),
                                      queue->push<job::anime_t>(std::string("run"), std::uint8_t{1}, 0.5),
                                      queue->push<job::burial_outfit_t>(std::uint8_t{1})};
  for (int i = 0; i < 8; ++i) h.frame(0.1);
  for (const auto& job : jobs) EXPECT_TRUE(job.expired());  // finished and gone
  EXPECT_FALSE(queue->busy());
}

class Departures : public TestFigureFixture {
 protected:
  // A fallen enemy of the battle with its body at (10, 2, 4), owned by the battle.
  std::shared_ptr<velmora::battle::testing::bare_unit_t> Fallen(battle_holder_t& h) {
    auto unit = h.make_unit(2);
    EXPECT_TRUE(give_test_skin(*unit));
    unit->info.height = 4.0f;
    unit->info.scale = 2.0f;
    unit->skin->set_position(D3DXVECTOR3(10, 2, 4));
    h.battle->owned.add(unit);
    return unit;
  }
  static std::vector<std::shared_ptr<job::death_t>> Deaths(battle_holder_t& h) {
    std::vector<std::shared_ptr<job::death_t>> found;
    for (const auto& item : h.battle->owned.items())
      if (auto death = std::dynamic_pointer_cast<job::death_t>(item)) found.push_back(death);
    return found;
  }
};

TEST_F(Departures, TheRetreatRetiresTheUnitAndItsBodyLeavesByTheKind) {
  struct Case {
    std::int32_t kind;
    bool spins, fades;
  };
  for (const Case c : {Case{job::kVanish, false, false}, Case{job::kFadeOut, false, true},
                       Case{job::kSpinAway, true, false}, Case{7, false, true}}) {
    SCOPED_TRACE(c.kind);
    battle_holder_t h;
    std::weak_ptr<unit_t> unit = Fallen(h);
    std::weak_ptr<skin::skin_t> body = unit.lock()->skin;
    auto retreat = unit.lock()->push_job<job::retreat_t>(c.kind, D3DXVECTOR3(0, 0, 4));
    h.frame(0.1);
    EXPECT_TRUE(unit.expired());  // retired from the battle's owner list
    EXPECT_FALSE(Done(retreat));  // it never finishes
    auto deaths = Deaths(h);
    ASSERT_EQ(deaths.size(), c.spins || c.fades ? 1u : 0u);
    if (deaths.empty()) {
      EXPECT_TRUE(body.expired());  // parked out of sight and released with the unit
      continue;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<job::spinning_death_t>(deaths[0]) != nullptr, c.spins);
    EXPECT_EQ(std::dynamic_pointer_cast<job::fadeout_death_t>(deaths[0]) != nullptr, c.fades);
    EXPECT_EQ(deaths[0]->skin.get(), body.lock().get());
    std::weak_ptr<job::death_t> death = deaths[0];
    deaths.clear();
    for (int i = 0; i < 10; ++i) h.frame(0.1);
    h.frame(0.1);
    EXPECT_TRUE(death.expired());
    EXPECT_TRUE(body.expired());  // released by the departure at its end
  }
}

TEST_F(Departures, TheFadingBodyReachesOpacity0AfterThreeQuartersOfASecondOfClock) {
  battle_holder_t h;
  auto unit = Fallen(h);
  job::fadeout_death_t death(unit->skin);
  velmora::advancer::advance_context_t context;
  context.elapsed = 0.375;
  context.flags = 0;
  death.advance(context);  // the clock stands
  EXPECT_EQ(death.opacity, nullptr);
  context.flags = velmora::advancer::advance_context_t::kClockRuns;
  death.advance(context);
  ASSERT_NE(death.opacity, nullptr);
  EXPECT_FLOAT_EQ(*death.opacity, 0.5f);
  death.advance(context);
  EXPECT_FLOAT_EQ(*death.opacity, 0.0f);
}

TEST_F(Departures, TheSpinningBodyFliesAnArcAndTurnsAboutItsHeadOnTheScreen) {
  battle_holder_t h;
  auto unit = Fallen(h);
  g_Random = Xorshift128(1, 2, 3, 4);
  Xorshift128 draws = g_Random;
  const float u1 = draws.NextFloat(), u2 = draws.NextFloat();
  const D3DXVECTOR3 reference(10, 0, 0);  // straight behind the body along z
  job::spinning_death_t death(unit->skin, unit->half_height(), reference);
  EXPECT_FLOAT_EQ(death.head_offset.y, 4.0f);
  EXPECT_FLOAT_EQ(death.speed, 15 + 5 * u1);
  EXPECT_NEAR(death.direction, -D3DX_PI / 2 + (0.6981317f * u2 - 0.34906584f), 1e-6);
  // The arc: its start height at 0 and 1, 10 above it at mid-flight; the ground course runs
  // at the speed in the direction.
  for (double t : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(t);
    const D3DXVECTOR3 p = death.path_position(t);
    EXPECT_NEAR(p.y, t == 0.5 ? 12.0f : 2.0f, 1e-4);
    EXPECT_NEAR(std::hypot(p.x - 10, p.z - 4), death.speed * t, 1e-4);
  }
  velmora::advancer::advance_context_t context;
  context.flags = velmora::advancer::advance_context_t::kClockRuns;
  context.elapsed = 0.75;
  death.advance(context);
  ASSERT_NE(death.opacity, nullptr);
  EXPECT_FLOAT_EQ(*death.opacity, 0.5f);  // the square root of what is left
  EXPECT_FLOAT_EQ(death.spin, -15.0f);
  ASSERT_NE(unit->skin->ground_anchor, nullptr);  // the shadow runs along the ground path
  const D3DXVECTOR3 path = death.path_position(0.75);
  EXPECT_NEAR(unit->skin->ground_anchor->x, path.x, 1e-4);

  // On a plain view the unturned body stands on its path; turned half round, its feet stand
  // over its head.
  pick_view_t view;
  view.viewport = D3DVIEWPORT9{0, 0, 100, 100, 0.0f, 1.0f};
  D3DXMatrixIdentity(&view.projection);
  D3DXMatrixIdentity(&view.view);
  D3DXMatrixIdentity(&view.world);
  death.progress = 0.02;
  const D3DXVECTOR3 near_path = death.path_position(0.02);
  const auto& t = unit->skin->model->transform;
  for (float spin : {0.0f, static_cast<float>(D3DX_PI)}) {
    SCOPED_TRACE(spin);
    death.spin = spin;
    death.place(view);
    EXPECT_NEAR(t.worldX, near_path.x, 1e-3);
    EXPECT_NEAR(t.worldY, spin == 0 ? near_path.y : near_path.y + 2 * 4.0f, 1e-3);
    EXPECT_FLOAT_EQ(t.rotation, spin);
  }
}

}  // namespace
