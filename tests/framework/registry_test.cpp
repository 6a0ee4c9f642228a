// Self-removing objects and the registries of advancers and drawers: order, deferred
// additions, nesting, priority changes and the batched forgetting of dead members.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/advancer.h"
#include "framework/suicidable.h"

namespace {

using velmora::suicidable_t;
using velmora::suicidables_t;
using velmora::advancer::advancable_ex_t;
using velmora::advancer::advancable_t;
using velmora::advancer::advancables_t;
using velmora::advancer::advance_context_t;

// An advancer that records its visits and may run a hook from inside its advance.
struct probe_t : advancable_t, suicidable_t {
  probe_t(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void advance(const advance_context_t& context) override {
    // The name goes into the log before the hook runs, and nothing of the probe is touched
    // afterwards, because the hook may drop the last reference to it.
    log->push_back(name);
    if (hook) hook(context);
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void(const advance_context_t&)> hook;
};

class MemberRegistry : public ::testing::Test {
 protected:
  // Two registrations with different roles: owners holds a strong reference that keeps the probe
  // alive, while the registry only refers to it weakly. A test can therefore drop its own pointer
  // and the probe still takes part until it leaves owners.
  std::shared_ptr<probe_t> Make(const std::string& name, int priority = 0) {
    auto p = std::make_shared<probe_t>(name, &log);
    p->set_priority(priority);
    owners.add(p);
    registry.add(p);
    return p;
  }
  // Clearing first makes the returned copy show the visits of this one pass.
  std::vector<std::string> Pass() {
    log.clear();
    registry.advance(context);
    return log;
  }
  suicidables_t owners;
  advancables_t registry;
  advance_context_t context;
  std::vector<std::string> log;
};

using Names = std::vector<std::string>;

TEST_F(MemberRegistry, MembersGoInPriorityOrderAndTiesKeepTheOrderOfAddition) {
  Make("c", 5);
  Make("a", -1);
  auto b1 = Make("b1", 2);
  auto b2 = Make("b2", 2);
  EXPECT_EQ(Pass(), (Names{"a", "b1", "b2", "c"}));
  // A later re-sort keeps the tie order; a changed priority moves its member at the next pass.
  auto a = Make("a2", 0);
  b2->set_priority(-5);
  EXPECT_EQ(Pass(), (Names{"b2", "a", "a2", "b1", "c"}));
  // b2 returns to the tie at 2, but sorting starts from the order the last pass left, where b2
  // stood in front, and not from the order of addition.
  b2->set_priority(2);
  EXPECT_EQ(Pass(), (Names{"a", "a2", "b2", "b1", "c"}));  // b2 now stands before b1
}

TEST_F(MemberRegistry, SettingTheSamePriorityBumpsNothing) {
  auto a = Make("a", 3);
  Pass();
  // The counter is shared by all advancers of the process, so only its change is compared, never
  // its absolute value.
  const auto before = velmora::advancer::advancable_modified;
  a->set_priority(3);
  EXPECT_EQ(velmora::advancer::advancable_modified, before);
  a->set_priority(4);
  EXPECT_EQ(velmora::advancer::advancable_modified, before + 1);
}

TEST_F(MemberRegistry, AMemberAddedDuringAPassIsVisitedFromTheNextPassOn) {
  auto a = Make("a");
  std::shared_ptr<probe_t> late;
  a->hook = [&](const advance_context_t&) {
    // The guard makes one late probe however often the hook runs. Its priority of -100 would put
    // it ahead of a, so a merge in the middle of the pass would upset the walk.
    if (!late) late = Make("late", -100);
  };
  EXPECT_EQ(Pass(), (Names{"a"}));
  EXPECT_EQ(registry.pending_size(), 1u);
  EXPECT_EQ(Pass(), (Names{"late", "a"}));
}

TEST_F(MemberRegistry, SelfRemovalInsideThePassSkipsTheMemberFromThenOn) {
  auto a = Make("a", 1);
  auto b = Make("b", 2);
  auto c = Make("c", 3);
  // b kills itself and c, so the pass goes on without c.
  probe_t* rb = b.get();
  probe_t* rc = c.get();
  // The hook captures raw pointers because captured shared pointers would keep b and c alive and
  // the expiry checks below would fail.
  b->hook = [rb, rc](const advance_context_t&) {
    rc->suicide();
    rb->suicide();  // the last reference: b ends inside this call
  };
  std::weak_ptr<probe_t> wb = b, wc = c;
  // From here owners holds the only lasting references to b and c, so suicide() really ends them.
  b.reset();
  c.reset();
  EXPECT_EQ(Pass(), (Names{"a", "b"}));
  EXPECT_TRUE(wb.expired());
  EXPECT_TRUE(wc.expired());
  EXPECT_EQ(owners.size(), 1u);
  EXPECT_EQ(Pass(), (Names{"a"}));
}

TEST_F(MemberRegistry, ANestedPassMergesNothingAndVisitsWhatTheOuterPassSaw) {
  auto a = Make("a", 1);
  Make("b", 2);
  int depth_seen = 0;
  a->hook = [&](const advance_context_t&) {
    if (registry.depth() != 1) return;
    Make("new", 0);                 // pending until the outermost pass refreshes
    registry.advance(context);      // depth 2
    depth_seen = registry.depth();
  };
  // The outer pass logs a, whose hook runs a whole inner pass (a, b), and then goes on to b. Had
  // the inner pass merged the pending probe, "new" with priority 0 would have shown up first.
  EXPECT_EQ(Pass(), (Names{"a", "a", "b", "b"}));
  EXPECT_EQ(depth_seen, 1);
  EXPECT_EQ(registry.depth(), 0);
  // Without this the next pass would add yet another probe from the hook.
  a->hook = nullptr;
  EXPECT_EQ(Pass(), (Names{"new", "a", "b"}));
}

TEST_F(MemberRegistry, DeadEntriesArePurgedOnlyFromThirtyTwoInOnePass) {
  struct Case {
    int dead;
    std::size_t left;
  };
  // With 31 dead entries nothing is purged, so 31 + 1 living = 32 remain; with 32 the purge runs
  // and only the living one is left.
  for (Case c : {Case{31, 32}, Case{32, 1}}) {
    SCOPED_TRACE(c.dead);
    advancables_t r;
    auto keep = std::make_shared<probe_t>("keep", &log);
    r.add(keep);
    {
      std::vector<std::shared_ptr<probe_t>> doomed;
      for (int i = 0; i < c.dead; ++i) {
        doomed.push_back(std::make_shared<probe_t>("x", &log));
        r.add(doomed.back());
      }
      r.advance(context);  // merges them while alive
    }
    // The doomed probes died with the scope above, so this pass is the first to meet them dead.
    r.advance(context);
    EXPECT_EQ(r.size(), c.left);
    EXPECT_FALSE(r.idle());
  }
}

TEST_F(MemberRegistry, ANestedPassLeavesThePurgeToTheOutermostPass) {
  advancables_t r;
  auto outer = std::make_shared<probe_t>("outer", &log);
  outer->set_priority(-1);
  r.add(outer);
  std::vector<std::shared_ptr<probe_t>> doomed;
  for (int i = 0; i < 40; ++i) {
    doomed.push_back(std::make_shared<probe_t>("x", &log));
    r.add(doomed.back());
  }
  auto tail = std::make_shared<probe_t>("tail", &log);
  // A priority of 100 puts tail behind the 40 dead entries, so both passes must get across them to
  // reach it.
  tail->set_priority(100);
  r.add(tail);
  // This pass merges all 1 + 40 + 1 = 42 entries while they live, and before the hook exists.
  r.advance(context);
  std::size_t size_inside = 0;
  outer->hook = [&](const advance_context_t&) {
    // The inner pass visits outer again at depth 2; returning here stops the recursion.
    if (r.depth() != 1) return;
    doomed.clear();
    r.advance(context);  // meets 40 dead entries at depth 2
    size_inside = r.size();
  };
  log.clear();
  r.advance(context);
  EXPECT_EQ(size_inside, 42u);  // untouched while the outer pass walks it
  EXPECT_EQ(r.size(), 2u);      // purged when the outer pass ended
  EXPECT_EQ(log, (Names{"outer", "outer", "tail", "tail"}));
}

TEST_F(MemberRegistry, ARegistryWhoseMembersAllDiedTurnsIdle) {
  auto a = Make("a");
  Pass();
  EXPECT_FALSE(registry.idle());
  // Both references have to go: the one in owners and the local one.
  owners.clear();
  a.reset();
  Pass();
  // One dead entry is far below the purge count of 32, yet the registry already reports itself
  // idle.
  EXPECT_TRUE(registry.idle());
  std::shared_ptr<probe_t> dead = std::make_shared<probe_t>("d", &log);
  std::weak_ptr<probe_t> weak = dead;
  dead.reset();
  registry.add(weak);  // an expired member is ignored
  EXPECT_EQ(registry.pending_size(), 0u);
}

TEST(Suicidables, AddMovesAnObjectBetweenListsAndSuicideWithoutOwnerDoesNothing) {
  suicidables_t first, second;
  auto object = std::make_shared<suicidable_t>();
  first.add(object);
  first.add(object);  // already ours
  EXPECT_EQ(first.size(), 1u);
  second.add(object);
  EXPECT_EQ(first.size(), 0u);
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(object->owner(), &second);
  object->suicide();
  EXPECT_EQ(object->owner(), nullptr);
  EXPECT_EQ(second.size(), 0u);
  object->suicide();  // no owner: nothing
  first.add(nullptr);
  EXPECT_EQ(first.size(), 0u);
}

TEST(Suicidables, ClearDestroysFromTheBackAndFreesObjectsNobodyElseHolds) {
  // Declared before kept so that it outlives it: the destructor of kept still writes its id here
  // when the test ends.
  std::vector<int> order;
  struct noted_t : suicidable_t {
    noted_t(int i, std::vector<int>* o) : id(i), out(o) {}
    ~noted_t() override { out->push_back(id); }
    int id;
    std::vector<int>* out;
  };
  auto kept = std::make_shared<noted_t>(2, &order);
  {
    suicidables_t list;
    list.add(std::make_shared<noted_t>(1, &order));
    list.add(kept);
    list.add(std::make_shared<noted_t>(3, &order));
  }
  // Entry 2 is missing because kept still holds it; the list only gave up its ownership, which the
  // null owner shows.
  EXPECT_EQ(order, (std::vector<int>{3, 1}));
  EXPECT_EQ(kept->owner(), nullptr);
}

struct stepper_t : advancable_ex_t {
  void begin(const advance_context_t&) override { calls += "b"; }
  void step(const advance_context_t&) override { calls += "s"; }
  std::string calls;
};

TEST(Advancables, AnExtendedAdvancerBeginsOnlyOnceTheClockRuns) {
  stepper_t s;
  advance_context_t stopped, running;
  running.flags = advance_context_t::kClockRuns;
  s.advance(stopped);
  EXPECT_EQ(s.calls, "");
  EXPECT_EQ(s.state(), advancable_ex_t::kNotBegun);
  s.advance(running);
  // The first advance with a running clock both begins and steps, so no frame is lost between the
  // two.
  EXPECT_EQ(s.calls, "bs");
  s.advance(stopped);  // once begun it steps whatever the clock does
  EXPECT_EQ(s.calls, "bss");
  EXPECT_EQ(s.state(), advancable_ex_t::kRunning);
}

}  // namespace
