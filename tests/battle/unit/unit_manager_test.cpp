// The unit manager's depth order (quantised while the command screens hold the token),
// its ground shadows, its searches by cell and area, and the free-place search.
#include <gtest/gtest.h>

#include <vector>

#include "battle/bare_unit.h"
#include "battle/phase/phase_test_battle.h"
#include "battle/unit/depth_order.h"
#include "battle/unit/unit_manager.h"
#include "framework/effect/effect_environment.h"

namespace {

using namespace velmora::battle;

// The far band runs from 0.98 to 1.0. The expected keys fit q = sqrt((depth - 0.98) / 0.02)
// rounded to two decimals, and then 0.98 + 0.02 * q * q. For 0.9902 the root of 0.51 is 0.714, so
// q is 0.71 and the key 0.990082, the same as for 0.9900.
TEST(DepthOrder, TheFarBandIsQuantisedOnlyWhileTheTokenLives) {
  const struct {
    float depth;
    bool quantised;
    float key;
  } cases[] = {
      {0.9900f, true, 0.990082f},   // q = 0.71
      {0.9902f, true, 0.990082f},   // the same step
      {0.9905f, true, 0.9903680f},  // q = 0.72
      {0.9906f, true, 0.9906580f},  // q = 0.73: the order is kept
      {0.98f, true, 0.98f},         // the band's near edge
      {1.0f, true, 1.0f},           // and its far edge
      {0.97f, true, 0.97f},         // below the band: never quantised
      {0.9902f, false, 0.9902f},    // no token: the depth itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    // Neighbouring steps here lie about 0.0003 apart, so this tolerance absorbs float rounding but
    // cannot confuse one step with the next.
    EXPECT_NEAR(depth_key(c.depth, c.quantised), c.key, 2e-6f);
  }
  // A near match would not do here: the look-at tie break applies to equal keys, so two depths of
  // one step must give exactly the same float.
  EXPECT_EQ(depth_key(0.9900f, true), depth_key(0.9902f, true));  // equal, bit for bit
  EXPECT_LT(depth_key(0.9905f, true), depth_key(0.9906f, true));
}

// Takes the items by value, so the sort leaves the caller's list alone and one list can serve
// several cases. The answer names the items by their index field, in drawing order.
std::vector<std::size_t> Order(std::vector<depth_item_t> items, bool quantised) {
  sort_back_to_front(items, quantised);
  std::vector<std::size_t> out;
  for (const auto& i : items) out.push_back(i.index);
  return out;
}

// Each item is depth, distance from the look-at, index. Item 1 at 0.9 is farthest and leads in
// both cases. The other three tie at 0.5: without the token they stay as listed, and with it their
// distances 3, 2 and 1 put them in the order 2, 3, 0.
TEST(DepthOrder, BackToFrontStableWithTheLookAtTieBreakWhileQuantised) {
  const std::vector<depth_item_t> ties = {{0.5f, 1.0f, 0}, {0.9f, 0.0f, 1}, {0.5f, 3.0f, 2}, {0.5f, 2.0f, 3}};
  const struct {
    const char* name;
    bool quantised;
    std::vector<std::size_t> order;
  } cases[] = {
      {"no token: equal keys keep their order", false, {1, 0, 2, 3}},
      {"token: the farther from the look-at first", true, {1, 2, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Order(ties, c.quantised), c.order);
  }
  // Equal neighbours count as ordered, so a list with ties passes the check; a single nearer item
  // ahead of a farther one fails it.
  EXPECT_TRUE(back_to_front({{0.9f, 0, 0}, {0.5f, 0, 1}, {0.5f, 0, 2}, {0.1f, 0, 3}}));  // no re-sort
  EXPECT_FALSE(back_to_front({{0.9f, 0, 0}, {0.1f, 0, 1}, {0.5f, 0, 2}}));               // one inversion
  EXPECT_EQ(Order({{0.9f, 0, 0}, {0.1f, 0, 1}, {0.5f, 0, 2}, {0.5f, 0, 3}}, false),
            (std::vector<std::size_t>{0, 2, 3, 1}));
}

TEST(UnitShadows, AlphaFollowsOpacityAndEveryQuadHasSixIndices) {
  const struct {
    float opacity;
    int alpha;
  } alphas[] = {{0.5f, 0}, {0.3f, 0}, {0.75f, 64}, {1.0f, 128}, {1.5f, 128}};
  for (const auto& c : alphas) EXPECT_EQ(shadow_alpha(c.opacity), c.alpha) << c.opacity;

  std::vector<shadow_vertex_t> vertices;
  std::vector<std::uint16_t> indices;
  EXPECT_TRUE(append_shadow(vertices, indices, 1.0f, 2.0f, 10.0f, -4.0f));
  // A refused shadow must append nothing. The eight vertices counted below are the two accepted
  // quads, and the second quad's indices start at 4, straight after the first.
  EXPECT_FALSE(append_shadow(vertices, indices, 0.5f, 2.0f, 0.0f, 0.0f));  // too faint
  EXPECT_FALSE(append_shadow(vertices, indices, 1.0f, 0.0f, 0.0f, 0.0f));  // no size
  EXPECT_TRUE(append_shadow(vertices, indices, 0.75f, 1.0f, 0.0f, 0.0f));
  ASSERT_EQ(vertices.size(), 8u);
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
  const shadow_vertex_t& v = vertices[0];
  // Size 2 reaches 2 to each side of the centre (10, -4), so x runs from 8 to 12 and z from -6 to
  // -2. The alpha sits in the top byte of the colour: 128 is 0x80, and 64 for the last quad is
  // 0x40.
  EXPECT_EQ(v.x, 8.0f);
  EXPECT_EQ(v.y, 0.05f);
  EXPECT_EQ(v.z, -6.0f);
  EXPECT_EQ(v.colour, 0x80FFFFFFu);
  EXPECT_EQ(vertices[2].x, 12.0f);
  EXPECT_EQ(vertices[2].z, -2.0f);
  EXPECT_EQ(vertices[2].u, 1.0f);
  EXPECT_EQ(vertices[2].v, 1.0f);
  EXPECT_EQ(vertices[4].colour, 0x40FFFFFFu);
}

class UnitManagerSearch : public ::testing::Test {
 protected:
  // Lists a unit with just the fields the searches need: its group (1 for the party, 2 for
  // enemies), its cell box with both corners included, and its HP in points[0].
  std::shared_ptr<unit_t> Put(int group, box_t box, float hp) {
    auto u = std::make_shared<velmora::battle::testing::bare_unit_t>(nullptr, group);
    u->cell_box = box;
    u->points[0] = hp;
    holder.battle->unit_list.add_unit(u);
    return u;
  }
  velmora::battle::testing::battle_holder_t holder;
};

// The fallen and the standing enemy overlap at (2, 0), and the fallen one was added first. The
// plain search therefore finds it, while the living search has to pass over it. An area is a list
// of cells, and one cell inside a unit's box is enough: (3, 1) hits, although (5, 5) does not.
TEST_F(UnitManagerSearch, LivingUnitsByCellAndAreaAndThePartyCount) {
  unit_manager_t& units = holder.battle->unit_list;
  auto fallen = Put(2, {2, 0, 2, 0}, 0);
  auto standing = Put(2, {2, 0, 3, 1}, 5);
  auto member = Put(1, {-1, 0, -1, 0}, 5);
  EXPECT_EQ(units.player_count(), 1);
  EXPECT_EQ(units.find_unit_at({2, 0}), fallen);  // any HP
  EXPECT_EQ(units.find_alive_unit_at({2, 0}), standing);
  EXPECT_EQ(units.find_alive_unit_at({4, 0}), nullptr);
  EXPECT_EQ(units.find_alive_unit_in_area({{3, 1}, {5, 5}}), standing);
  EXPECT_EQ(units.find_alive_unit_in_area({{4, 4}}), nullptr);
  std::vector<std::shared_ptr<unit_t>> others;
  // The walk over non-party units includes the fallen and follows the order in which they were
  // added.
  units.for_each_non_pc([&](const std::shared_ptr<unit_t>& u) { others.push_back(u); });
  EXPECT_EQ(others, (std::vector<std::shared_ptr<unit_t>>{fallen, standing}));
  EXPECT_EQ(units.depth(), 0);
}

// The exact cell is not fixed here; the checks hold the answer to the enemy extent's first column
// and its rows 0 to 3. Asking again with the same living units must give the same cell, and a
// living unit on that cell must move the answer elsewhere.
TEST_F(UnitManagerSearch, AFreePlaceIsTheFirstFreeCandidateOrTheOrigin) {
  velmora::battle::testing::test_battle_t& b = *holder.battle;
  b.grid_manager.extent[side_enemy] = {1, 0, 6, 3};
  const box_t near{1, 1, 1, 1};
  const grid_t first = find_free_place(b, near, 0, false);
  EXPECT_GE(first.x, 1);
  EXPECT_TRUE(first.y >= 0 && first.y <= 3);
  Put(2, {first.x, first.y, first.x, first.y}, 0);  // a fallen unit does not take it
  EXPECT_EQ(find_free_place(b, near, 0, false), first);
  Put(2, {first.x, first.y, first.x, first.y}, 5);
  const grid_t moved = find_free_place(b, near, 0, false);
  EXPECT_FALSE(moved == first);
  EXPECT_GE(moved.x, 1);
  EXPECT_TRUE(moved.y >= 0 && moved.y <= 3);
  // The filter sees each candidate; when it accepts none the answer is (0, 0).
  int asked = 0;
  // The extent starts at column 1, so (0, 0) cannot be mistaken for a place found inside it. The
  // counter shows that the filter was asked, and that the search gives up after at most 64
  // candidates.
  EXPECT_EQ(find_free_place(b, near, 0, false, [&](const box_t&) { return ++asked, false; }), (grid_t{0, 0}));
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, 64);
  // A square of two: its corner inside the extent's rows.
  const grid_t square = find_free_place(b, near, 2, false);
  EXPECT_GE(square.x, 1);
  EXPECT_GE(square.y, 0);
  EXPECT_LE(square.y + 2, 3);
}

TEST_F(UnitManagerSearch, WinHandsEveryEnemysPendingDefeatToTheBattle) {
  // Replaces the flush with a counter, so the test sees who was called and how often without a
  // real defeat taking place.
  struct counted_t : velmora::battle::testing::bare_unit_t {
    using bare_unit_t::bare_unit_t;
    void flush_result() override { ++flushed; }
    int flushed = 0;
  };
  auto enemy = std::make_shared<counted_t>(nullptr, 2);
  auto member = std::make_shared<counted_t>(nullptr, 1);
  holder.battle->unit_list.add_unit(enemy);
  holder.battle->unit_list.add_unit(member);
  holder.battle->unit_list.defeat_enemies();
  EXPECT_EQ(enemy->flushed, 1);
  EXPECT_EQ(member->flushed, 0);
}

// The turn's end: each unit gives back the effect granted under 2500, which is told to end
// (alpha 0) and stays held until its own update ends it; other grants stay with their units.
TEST_F(UnitManagerSearch, TheTurnsEndTellsEachUnitsTurnEffectToEnd) {
  // Runs until it is told an alpha, then lasts for one more update and reports its end on the
  // second. That gap lets the test tell an effect that is still held from one that is dropped at
  // once.
  struct fading_t : CEffect {
    fading_t() : CEffect(5, 0.0, 0) {}
    void SetAlpha(unsigned value) override { told.push_back(value); }
    bool Update(double) override { return told.empty() || ++after_told < 2; }
    std::vector<unsigned> told;
    int after_told = 0;
  };
  auto one = Put(2, {2, 0, 2, 0}, 5);
  auto two = Put(1, {-1, 0, -1, 0}, 5);
  auto trap = std::make_shared<fading_t>();
  auto fire = std::make_shared<fading_t>();
  auto kept = std::make_shared<fading_t>();
  one->grant_effect(2500, trap, {}, 0);
  two->grant_effect(2500, fire, {}, 0);
  two->grant_effect(26, kept, {}, 0);
  const std::weak_ptr<CEffect> watch = trap;
  // With the test's own reference gone, the weak pointer shows whether anything else still keeps
  // the effect alive.
  trap.reset();
  holder.battle->unit_list.take_effect_2500_from_all();
  EXPECT_EQ(one->take_granted_effect(2500), nullptr);
  EXPECT_EQ(fire->told, std::vector<unsigned>{0});
  EXPECT_TRUE(kept->told.empty());
  EXPECT_EQ(two->take_granted_effect(26), kept);
  ASSERT_FALSE(watch.expired());  // held while it ends
  velmora::effect::advance_held_effects(0.1);
  EXPECT_FALSE(watch.expired());
  velmora::effect::advance_held_effects(0.1);  // its update says it has ended
  EXPECT_TRUE(watch.expired());
  // The held effects and the watched list belong to the effect namespace, not to the fixture, so
  // they are emptied here to keep them out of later tests.
  velmora::effect::release_held_effects();
  velmora::effect::watched_effects.clear();
}

}  // namespace
