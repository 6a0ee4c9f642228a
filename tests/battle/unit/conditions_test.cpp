/*
 * Checks the set of timed conditions on a unit. An id can hold several instances, each with its
 * own turns and pair of values, and `fold` and `max_turns` reduce them to one answer per id. A
 * tick counts down the ids of one class and drops what has run out. Removals hand back the carried
 * ids through a list that stays null until there is one to report. The mask is not kept up by
 * `add`, so it has to be recomputed before it is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "battle/unit/conditions.h"
#include "core/random.h"

namespace velmora::battle {
namespace {

// `changed_on_last` follows what `tick` returns, which is about ids and not instances: {3, 5}
// after three ticks has lost an instance but keeps its id, so the answer is false.
struct tick_case_t {
  const char* what;
  int id;
  std::vector<int> turns;  // instances added
  bool tick_class;
  int ticks;
  std::vector<int> left;  // remaining turns afterwards (empty: the id is gone)
  bool changed_on_last;   // whether the last tick changed the number of ids
};

TEST(ConditionsTest, TicksCountDownTheirClassAndExpire) {
  const tick_case_t cases[] = {
      {"poison twice, one tick", 10, {3, 5}, true, 1, {2, 4}, false},
      {"poison twice, three ticks drop the first", 10, {3, 5}, true, 3, {2}, false},
      {"poison twice, five ticks erase the id", 10, {3, 5}, true, 5, {}, true},
      {"poison does not count in the other class", 10, {3}, false, 5, {3}, false},
      {"id 26 counts in the false class", 26, {2}, false, 2, {}, true},
      {"id 26 stays in the true class", 26, {2}, true, 4, {2}, false},
      {"an endless instance never expires", 13, {kEndlessTurns}, true, 50, {kEndlessTurns}, false},
      {"endless beside a short one", 13, {kEndlessTurns, 1}, true, 1, {kEndlessTurns}, false},
      {"ids above 29 stay in the true class", 30, {1}, true, 3, {1}, false},
      {"ids above 29 count in the false class", 30, {1}, false, 1, {}, true},
      {"an instance added at 0 goes at the first tick", 11, {0}, true, 1, {}, true},
  };
  for (const tick_case_t& c : cases) {
    conditions_t conditions;
    for (int t : c.turns) conditions.add(c.id, t);
    bool changed = false;
    removed_ids_t removed;
    // Each tick overwrites the answer, so only the last one is compared.
    for (int i = 0; i < c.ticks; ++i) changed = conditions.tick(c.tick_class, removed);
    EXPECT_EQ(changed, c.changed_on_last) << c.what;
    const conditions_t::entry_t* entry = conditions.find(c.id);
    if (c.left.empty()) {
      EXPECT_EQ(entry, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.what;
    std::vector<int> left;
    for (const auto& instance : entry->instances) left.push_back(instance->turns);
    EXPECT_EQ(left, c.left) << c.what;
  }
}

TEST(ConditionsTest, MaxTurnsAndClassesOfIds) {
  conditions_t conditions;
  conditions.add(10, 3);
  conditions.add(10, 5);
  EXPECT_EQ(conditions.max_turns(10), 5);
  // An id that is not held gives 0, the same as one with no turns left, so 0 does not tell the two
  // apart.
  EXPECT_EQ(conditions.max_turns(11), 0);
  conditions.add(12, -4);
  EXPECT_EQ(conditions.max_turns(12), 0);  // never below 0
  for (int id : {1, 2, 3, 4, 5, 6, 10, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27})
    EXPECT_TRUE(condition_has_values(id)) << id;
  for (int id : {0, 7, 8, 9, 11, 12, 13, 14, 15, 16, 25, 28, 31})
    EXPECT_FALSE(condition_has_values(id)) << id;
  // These two lists split -1 to 31 between the classes. A tick leaves the other class alone, so
  // both must be ticked for conditions of either kind to run down.
  for (int id : {3, 4, 5, 6, 10, 11, 13, 14, 15, 19, 20, 23, 24, 25, 27, 28, 29})
    EXPECT_TRUE(condition_tick_class(id)) << id;
  for (int id : {-1, 0, 1, 2, 7, 8, 9, 12, 16, 17, 18, 21, 22, 26, 30, 31})
    EXPECT_FALSE(condition_tick_class(id)) << id;
}

TEST(ConditionsTest, RandomTurnsLieBetweenThreeAndFive) {
  // kRandomTurns draws on the shared generator; its state is put back so that this test does not
  // shift the numbers later tests get.
  const Xorshift128 saved = g_Random;
  conditions_t conditions;
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) seen.insert(conditions.add(10, kRandomTurns).turns);
  g_Random = saved;
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

struct display_case_t {
  const char* what;
  std::vector<int> ids;
  bool show_others, show_10_to_15;
  std::vector<int> shown;
};

TEST(ConditionsTest, DisplayIdsKeepTheFirstOfEachDisplayKind) {
  // Id 18 is shown in the third case but gives way to 8 in the second, as the two share a kind.
  // Ids 10 to 15 have a switch of their own.
  const display_case_t cases[] = {
      {"only the over-unit ids", {3, 10, 12, 18}, false, true, {10, 12}},
      {"a shared kind shows its lowest id", {8, 18, 22}, true, true, {8}},
      {"the over-unit ids dropped", {3, 10, 12, 18}, true, false, {3, 18}},
      {"nothing asked", {3, 10}, false, false, {}},
      {"ids without a kind are dropped", {28, 31, 10}, true, true, {10}},
      {"no conditions", {}, true, true, {}},
  };
  for (const display_case_t& c : cases) {
    conditions_t conditions;
    for (int id : c.ids) conditions.add(id);
    EXPECT_EQ(conditions.display_ids(c.show_others, c.show_10_to_15), c.shown) << c.what;
  }
}

TEST(ConditionsTest, CarriedIdsAreReportedWhenRemoved) {
  conditions_t conditions;
  conditions.add(10, 1, {0.0f, 0.05f}, true);
  conditions.add(3, 1, {1.0f, 0.0f});
  conditions.add(20, 1, {}, true);
  conditions.add(20, 1);  // a later instance without the flag keeps it
  removed_ids_t removed;
  EXPECT_TRUE(conditions.tick(true, removed));
  ASSERT_TRUE(removed);
  // Id 3 ran out too but is not carried; 20 is listed once although it had two instances.
  EXPECT_EQ(*removed, (std::vector<int>{10, 20}));
  EXPECT_TRUE(conditions.empty());

  conditions.add(15, 2, {}, true);
  conditions.add(4, 2);
  removed_ids_t by_mask;
  EXPECT_FALSE(conditions.remove_mask(1u, by_mask));  // bit 0: ids start at 1
  // The return value tells that something was removed, while the list names carried ids only, so
  // true with a null list is a normal answer.
  EXPECT_TRUE(conditions.remove_mask(1u << 4, by_mask));
  EXPECT_FALSE(by_mask);  // id 4 is not carried
  EXPECT_TRUE(conditions.remove_mask(1u << 15, by_mask));
  ASSERT_TRUE(by_mask);
  EXPECT_EQ(*by_mask, std::vector<int>{15});

  conditions.add(11, 2, {}, true);
  // `clear` takes no list, so even a carried id goes unreported; `clear_all` is the one that
  // reports.
  EXPECT_TRUE(conditions.clear());  // reported nowhere
  EXPECT_FALSE(conditions.clear());
  removed_ids_t none;
  EXPECT_FALSE(conditions.remove(11, none));
  EXPECT_FALSE(none);
}

TEST(ConditionsTest, FoldKeepsTheLargerValueAndSkipsNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  conditions_t conditions;
  conditions.add(19, 3, {0.2f, nan});
  conditions.add(19, 3, {nan, 0.3f});
  conditions.add(19, 3, {0.1f, 0.1f});
  // The first values run 0, 0.2, NaN (skipped), 0.1 and give 0.2; the second run 0, NaN (skipped),
  // 0.3, 0.1 and give 0.3.
  const std::pair<float, float> folded = conditions.fold(19, {0.0f, 0.0f});
  EXPECT_FLOAT_EQ(folded.first, 0.2f);
  EXPECT_FLOAT_EQ(folded.second, 0.3f);
  // A caller who wants the largest value must therefore start from a number.
  EXPECT_TRUE(std::isnan(conditions.fold(19, {nan, 0.0f}).first));  // a NaN start stays
  conditions.add(12);  // no values
  EXPECT_EQ(conditions.fold(12, {1.0f, 2.0f}), (std::pair<float, float>{1.0f, 2.0f}));
  EXPECT_EQ(conditions.fold(5, {0.0f, 0.0f}), (std::pair<float, float>{0.0f, 0.0f}));
}

TEST(ConditionsTest, MaskAndDeepCopy) {
  conditions_t conditions;
  conditions.add(11);
  conditions.add(15, 2, {}, true);
  conditions.add(10, 4, {0.0f, 0.05f});
  EXPECT_EQ(conditions.mask, 0u);  // `add` leaves the field alone
  EXPECT_EQ(conditions.recompute_mask(), (1u << 10) | (1u << 11) | (1u << 15));
  conditions_t copy;
  // Assigning to an existing object runs the assignment operator and not the copy constructor.
  copy = conditions;
  EXPECT_EQ(copy.mask, conditions.mask);
  removed_ids_t removed;
  copy.tick(true, removed);
  EXPECT_EQ(conditions.max_turns(10), 4);  // the original's instances are its own
  EXPECT_EQ(copy.max_turns(10), 3);
  copy.clear_all(removed);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->back(), 15);  // the carry flag came along
  // The copy no longer holds id 10, so the start value comes back unchanged.
  EXPECT_EQ(copy.fold(10, {0.0f, 0.0f}).second, 0.0f);
  EXPECT_FLOAT_EQ(conditions.fold(10, {0.0f, 0.0f}).second, 0.05f);
}

}  // namespace
}  // namespace velmora::battle
