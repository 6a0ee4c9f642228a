// Battle jobs and their queues, traced: the begin protocol within one pass, the unit's queue
// starting its next job inside the finish of the one before, jobs that end in their start,
// removing a pending job, and the free queues: running beside the unit's queue, retiring
// after a second of clocked idleness only, refusing jobs once retired, and running the jobs of
// a unit that has gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle/unit/job.h"
#include "core/settings_fixture.h"

namespace {

using namespace velmora::battle;
using velmora::advancer::advance_context_t;
using velmora::battle::testing::battle_holder_t;

using trace_t = std::vector<std::string>;

// A job that writes down its start, begin and steps (with its begin state) and finishes in
// its start, in its begin, or after a number of steps (never with -1).
class traced_job_t : public job::job_t {
 public:
  enum when_t { kInStart, kInBegin, kAfterSteps };
  traced_job_t(trace_t* trace, std::string name, when_t when = kInBegin, int steps = 0)
      : trace(trace), name(std::move(name)), when(when), steps(steps) {}

  void start() override {
    trace->push_back("start " + name + (owner() ? " owned" : " unowned"));
    if (when == kInStart) finish();
  }
  void begin(const advance_context_t&) override {
    trace->push_back("begin " + name + " state " + std::to_string(state()));
    if (when == kInBegin) finish();
  }
  void step(const advance_context_t&) override {
    trace->push_back("step " + name + " state " + std::to_string(state()));
    if (when == kAfterSteps && --steps == 0) finish();
  }

  trace_t* trace;
  std::string name;
  when_t when;
  int steps;
};

TEST(BattleJobQueue, UnitQueueStartsTheNextJobInsideTheFinishOfTheOneBefore) {
  battle_holder_t h;
  auto unit = h.make_unit();
  trace_t trace;
  auto a = unit->push_job<traced_job_t>(&trace, "a");
  auto b = unit->push_job<traced_job_t>(&trace, "b", traced_job_t::kAfterSteps, 2);
  // The idle queue started the first at once: owned by the battle, owner set, current.
  EXPECT_EQ(trace, (trace_t{"start a owned"}));
  EXPECT_EQ(unit->jobs.current.lock(), a);
  ASSERT_EQ(unit->jobs.pending.size(), 1u);
  EXPECT_EQ(a->owner(), unit);
  EXPECT_EQ(h.battle->owned.size(), 1u);
  EXPECT_EQ(b->owner(), nullptr);  // not started yet

  h.frame(0.1, false);  // nothing begins while the clock stands
  EXPECT_EQ(trace.size(), 1u);

  h.frame(0.1);
  // 0 -> 1 -> 2 in one pass; the finish in begin starts b at once, and a's step still runs
  // once on the finishing job; b begins only on the next pass.
  EXPECT_EQ(trace, (trace_t{"start a owned", "begin a state 1", "start b owned", "step a state 2"}));
  EXPECT_EQ(unit->jobs.current.lock(), b);
  EXPECT_TRUE(unit->jobs.pending.empty());
  std::weak_ptr<job::job_t> gone = a;
  a.reset();
  EXPECT_TRUE(gone.expired());  // out of the owner list, destroyed with the last reference

  h.frame(0.1);
  h.frame(0.1);
  EXPECT_EQ(trace, (trace_t{"start a owned", "begin a state 1", "start b owned", "step a state 2",
                            "begin b state 1", "step b state 2", "step b state 2"}));
  EXPECT_FALSE(unit->jobs.busy());
  h.frame(0.1);  // a finished job held by its maker is not stepped again
  EXPECT_EQ(trace.size(), 7u);
  EXPECT_TRUE(h.battle->owned.empty());
}

TEST(BattleJobQueue, JobsThatEndInTheirStartLetTheNextOnesStartInTheSameCall) {
  battle_holder_t h;
  auto unit = h.make_unit();
  trace_t trace;
  unit->push_job<traced_job_t>(&trace, "long", traced_job_t::kAfterSteps, 1);
  unit->push_job<traced_job_t>(&trace, "x", traced_job_t::kInStart);
  unit->push_job<traced_job_t>(&trace, "y", traced_job_t::kInStart);
  auto z = unit->push_job<traced_job_t>(&trace, "z", traced_job_t::kAfterSteps, 1);
  EXPECT_EQ(trace, (trace_t{"start long owned"}));
  h.frame(0.1);
  EXPECT_EQ(trace, (trace_t{"start long owned", "begin long state 1", "step long state 2", "start x owned",
                            "start y owned", "start z owned"}));
  EXPECT_EQ(unit->jobs.current.lock(), z);
  EXPECT_TRUE(unit->jobs.pending.empty());
}

TEST(BattleJobQueue, RemovingAPendingJobStartsNothing) {
  battle_holder_t h;
  auto unit = h.make_unit();
  trace_t trace;
  auto running = unit->push_job<traced_job_t>(&trace, "a", traced_job_t::kAfterSteps, -1);
  auto waiting = unit->push_job<traced_job_t>(&trace, "b");
  unit->push_job<traced_job_t>(&trace, "c");
  unit->jobs.pending.push_back(waiting);  // the same job twice: both entries leave

  EXPECT_FALSE(unit->jobs.remove(nullptr));
  unit->job_finished(waiting.get());
  EXPECT_EQ(unit->jobs.pending.size(), 1u);
  EXPECT_EQ(unit->jobs.current.lock(), running);
  EXPECT_EQ(trace, (trace_t{"start a owned"}));

  EXPECT_TRUE(unit->jobs.remove(running.get()));
  EXPECT_TRUE(unit->jobs.current.expired());
  EXPECT_TRUE(unit->jobs.can_start_next());
}

TEST(BattleJobQueue, AnEmptyEntryIsSkipped) {
  battle_holder_t h;
  auto unit = h.make_unit();
  trace_t trace;
  unit->jobs.pending.push_back(nullptr);
  unit->jobs.pending.push_back(std::make_shared<traced_job_t>(&trace, "a"));
  unit->jobs.start_next(h.battle, unit.get());
  // The empty entry's turn started nothing; the next turn started the job behind it.
  EXPECT_EQ(trace, (trace_t{"start a owned"}));
  EXPECT_TRUE(unit->jobs.pending.empty());
}

TEST(BattleJobQueue, FreeQueueRunsBesideTheUnitsQueueAndRetiresAfterASecondOfClockedIdleness) {
  battle_holder_t h;
  auto unit = h.make_unit();
  EXPECT_EQ(job::make_queue(nullptr), nullptr);
  EXPECT_TRUE(h.battle->owned.empty());  // an empty unit registers nothing

  trace_t trace;
  std::weak_ptr<job::queue_t> weak = job::make_queue(unit);
  ASSERT_FALSE(weak.expired());  // the battle's owner list holds it
  job::queue_t& queue = *weak.lock();
  EXPECT_EQ(queue.idle, 1.0);
  unit->push_job<traced_job_t>(&trace, "own", traced_job_t::kAfterSteps, 2);
  queue.push<traced_job_t>(&trace, "free1");
  queue.push<traced_job_t>(&trace, "free2");
  EXPECT_EQ(trace, (trace_t{"start own owned", "start free1 owned"}));

  h.frame(0.1);
  // free1's finish does not reach the unit's queue: free2 starts on the free queue's next pass.
  EXPECT_EQ(trace, (trace_t{"start own owned", "start free1 owned", "begin own state 1", "step own state 2",
                            "begin free1 state 1", "step free1 state 2"}));
  EXPECT_EQ(unit->jobs.current.lock()->owner(), unit);
  h.frame(0.1);
  EXPECT_EQ(trace[6], "start free2 owned");  // the queue's pass comes first
  EXPECT_EQ(trace[7], "step own state 2");
  EXPECT_EQ(queue.idle, 1.0);  // busy
  h.frame(0.1);
  EXPECT_EQ(trace.back(), "step free2 state 2");
  EXPECT_FALSE(unit->jobs.busy());

  // Idle from here: 0.75 s of clock, then a long stop keep it; 0.25 s more retires it.
  h.frame(0.25);
  h.frame(0.5);
  EXPECT_EQ(queue.idle, 0.25);
  h.frame(5.0, false);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(queue.idle, 0.25);
  h.frame(0.25);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(h.battle->owned.empty());
}

using BattleFreeQueue = SettingsFixture;

TEST_F(BattleFreeQueue, ARetiredQueueRefusesJobsLoudly) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->name = "Ari";
  std::shared_ptr<job::queue_t> queue = job::make_queue(unit);  // the maker keeps it
  h.frame(1.0);
  ASSERT_TRUE(queue->retired());
  EXPECT_TRUE(h.battle->owned.empty());
  trace_t trace;
  EXPECT_EQ(queue->push<traced_job_t>(&trace, "late"), nullptr);
  EXPECT_TRUE(queue->pending.empty());
  h.frame(0.1);  // nothing advances a retired queue
  EXPECT_TRUE(trace.empty());
  EXPECT_NE(LogText().find("battle job queue: error: a job was pushed to a retired queue and is refused \"Ari\""),
            std::string::npos)
      << LogText();
}

TEST(BattleJobQueue, FreeQueueOfAGoneUnitStillRunsItsJobsWithoutOwner) {
  battle_holder_t h;
  auto unit = h.make_unit();
  std::shared_ptr<job::queue_t> queue = job::make_queue(unit);
  trace_t trace;
  queue->push<traced_job_t>(&trace, "a", traced_job_t::kAfterSteps, 1);
  queue->push<traced_job_t>(&trace, "b");
  unit.reset();
  h.frame(0.1);
  h.frame(0.1);
  h.frame(0.1);
  EXPECT_EQ(trace, (trace_t{"start a owned", "begin a state 1", "step a state 2", "start b unowned",
                            "begin b state 1", "step b state 2"}));
}

}  // namespace
