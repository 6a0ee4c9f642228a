// Unit motion control on the test figure: missing motions fall back to the idle motion, the
// idle motion is not restarted while it loops, the unit returns to it once its jobs and its
// motion are over, idle speeds differ between units, a fallen party unit lies frozen in its
// death pose, and the settled tests read the motion's remaining time.
#include <gtest/gtest.h>

#include "battle/bare_unit.h"
#include "battle/unit/figure_fixture.h"
#include "battle/unit/test_figure.h"
#include "battle/unit/unit_kinds.h"
#include "core/files/files_fixture.h"
#include "core/random.h"
#include "graphics/articulated/articulated.h"
#include "gamedata/party_fixture.h"
#include "gamedata/unit_data.h"
#include "graphics/articulated/project_cache.h"

namespace {

using namespace velmora::battle;

std::string Motion(const unit_t& unit) { return unit.skin->current_motion.anime.c_str(); }
using velmora::battle::testing::advance_body;
using velmora::battle::testing::bare_unit_t;
using velmora::battle::testing::give_test_skin;

class UnitMotion : public TestFigureFixture {
 protected:
  std::shared_ptr<bare_unit_t> Figure(int group = 1) {
    auto unit = std::make_shared<bare_unit_t>(nullptr, group);
    EXPECT_TRUE(give_test_skin(*unit));
    return unit;
  }
  // The live idle speed factor of the body (0 when there is none).
  static double IdleSpeed(const unit_t& unit) { return unit.idle_speed ? *unit.idle_speed : 0.0; }
};

TEST_F(UnitMotion, AMissingMotionFallsBackToTheIdleMotionOnlyFromTheStart) {
  auto unit = Figure();
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_TRUE(unit->skin->looping());

  // From 0 and once: the idle motion plays once, then loops once it has run out.
  EXPECT_TRUE(unit->play_motion("missing", 0.0, false));
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_FALSE(unit->skin->looping());
  EXPECT_TRUE(unit->wait_for_idle);
  advance_body(*unit, 0.5);
  EXPECT_FALSE(unit->skin->looping());  // still playing its one round
  advance_body(*unit, 0.6);
  EXPECT_TRUE(unit->skin->looping());
  EXPECT_FALSE(unit->wait_for_idle);

  // From 0.5 it fails and the running motion goes on.
  ASSERT_TRUE(unit->play_motion("attack", 0.0, false));
  advance_body(*unit, 0.2);
  EXPECT_FALSE(unit->play_motion("missing", 0.5, false));
  EXPECT_STREQ(unit->skin->model->CurrentAnimation()->name.c_str(), "attack");
  EXPECT_TRUE(unit->skin->playing());
  EXPECT_NEAR(unit->skin->time(), 0.2, 1e-12);

  // Looping and missing: the idle motion, looping.
  EXPECT_TRUE(unit->play_motion("missing", 0.0, true));
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_TRUE(unit->skin->looping());

  // Without a body nothing plays.
  bare_unit_t bare;
  EXPECT_FALSE(bare.play_motion("stand"));
  EXPECT_EQ(bare.motion_remaining(), 0.0);
  EXPECT_TRUE(bare.motion_ends_within(0.0));
}

TEST_F(UnitMotion, TheLoopingIdleMotionIsNotRestarted) {
  auto unit = Figure();
  advance_body(*unit, 0.3);
  const double speed = IdleSpeed(*unit);
  EXPECT_TRUE(unit->play_motion("stand", 0.0, true));
  EXPECT_NEAR(unit->skin->time(), 0.3 * speed, 1e-9);  // kept where it was
  EXPECT_EQ(IdleSpeed(*unit), speed);
  // The "*" alias names the idle motion.
  EXPECT_TRUE(unit->play_motion_ex(unit->resolve_motion("*"), 0.0, false));
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_EQ(unit->idle_speed, nullptr);  // a motion of its own has no idle speed
}

TEST_F(UnitMotion, TheUnitReturnsToItsIdleMotionOnceItsJobsAndItsMotionAreOver) {
  auto unit = Figure();
  ASSERT_TRUE(unit->play_motion("attack", 0.0, false));
  // A waiting job holds the return back.
  unit->jobs.pending.push_back(std::make_shared<job::callback_t>(nullptr));
  unit->return_to_stand(false);
  EXPECT_TRUE(unit->wait_for_idle);
  EXPECT_EQ(Motion(*unit), "attack");
  unit->jobs.pending.clear();
  advance_body(*unit, 0.5);
  EXPECT_EQ(Motion(*unit), "attack");  // still running
  EXPECT_TRUE(unit->wait_for_idle);
  advance_body(*unit, 0.6);
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_TRUE(unit->skin->looping());
  EXPECT_FALSE(unit->wait_for_idle);
}

TEST_F(UnitMotion, TheRemainingTimeStartsJustBelowTheLengthAndTheSettledTestsReadIt) {
  auto member = Figure(1), enemy = Figure(2);
  ASSERT_TRUE(member->play_motion("attack", 0.0, false));
  const double left = member->motion_remaining();
  EXPECT_LT(left, 1.0);
  EXPECT_EQ(left, std::nextafter(1.0, 0.0));
  EXPECT_FALSE(member->motion_ends_within(0.5));
  EXPECT_FALSE(member->is_settled());
  advance_body(*member, 0.5);
  EXPECT_TRUE(member->motion_ends_within(0.5));
  EXPECT_TRUE(member->is_settled());

  // A party unit holding its damage pose is settled for input; an enemy is not.
  for (auto* unit : {member.get(), enemy.get()}) {
    ASSERT_TRUE(unit->play_motion("attack", 0.0, false));
    unit->damage_hold = 1.0;
  }
  EXPECT_TRUE(member->is_settled_for_input());
  EXPECT_FALSE(enemy->is_settled_for_input());
  EXPECT_FALSE(member->is_settled());
}

TEST_F(UnitMotion, IdleUnitsMoveOutOfStepAndFallenPartyUnitsLieStill) {
  auto a = Figure(), b = Figure();
  ASSERT_TRUE(a->idle_speed && b->idle_speed);
  for (auto* unit : {a.get(), b.get()}) {
    EXPECT_GE(*unit->idle_speed, 0.95);
    EXPECT_LT(*unit->idle_speed, 1.05);
  }
  EXPECT_NE(*a->idle_speed, *b->idle_speed);
  advance_body(*a, 0.1);
  EXPECT_DOUBLE_EQ(a->skin->model->speed, *a->idle_speed);
}

class PartyUnitMotion : public PartyFixture {};

// A party unit's fall: "death" for its idle motion, all but frozen; revived, it stands.
TEST_F(PartyUnitMotion, AFallSwitchesTheIdleMotionToTheFrozenDeathPose) {
  velmora::battle::testing::put_test_figure(Game());
  const std::shared_ptr<velmora::unit_data_t> data = Member(1);
  ASSERT_NE(data, nullptr);
  auto unit = std::make_shared<pc_unit_t>(nullptr, nullptr, grid_t{0, 0}, data, data->race(), velmora::unit_row_t{});
  ASSERT_TRUE(give_test_skin(*unit));
  unit->set_dead(true);
  EXPECT_EQ(Motion(*unit), "death");
  EXPECT_EQ(unit->idle_speed, nullptr);
  ASSERT_NE(unit->frozen_speed, nullptr);
  EXPECT_DOUBLE_EQ(*unit->frozen_speed, 0.001);
  advance_body(*unit, 0.1);
  EXPECT_DOUBLE_EQ(unit->skin->model->speed, 0.001);
  unit->set_dead(false);
  EXPECT_EQ(Motion(*unit), "stand");
  EXPECT_EQ(unit->frozen_speed, nullptr);
  EXPECT_NE(unit->idle_speed, nullptr);
  unit->skin.reset();
  articulated::shared::PurgeExpired();
}

TEST_F(UnitMotion, AnEnemyLeavesItsAlertStandBeforeAnyOtherMotion) {
  auto enemy = Figure(2);
  enemy->set_idle_variant(false);
  EXPECT_EQ(Motion(*enemy), "stand_2");
  ASSERT_TRUE(enemy->play_motion("attack", 0.0, false));
  EXPECT_STREQ(enemy->idle_motion.anime.c_str(), "stand");
  EXPECT_EQ(Motion(*enemy), "attack");
  advance_body(*enemy, 1.1);
  EXPECT_EQ(Motion(*enemy), "stand");
}

}  // namespace
