// A side's turn decided at once. The actions are walked in order (the list may grow while it
// is walked: counter-attacks and extra actions go in right after the action that caused
// them): automatic actions are aimed, costs are paid, the targets in the area run through
// the skill's chain of effect rows, and what follows on the targets (knock-back, called
// units, falls, splits and calls for help) is settled before the next action. Every change
// is made to the units here; each outcome records it for the presentation. The dear gauge
// rises on the turn's emotional moments, hit chains and kills are counted, and the walk
// ends early once the battle is decided.
#include "battle/action/resolution.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "battle/action/action.h"
#include "battle/action/formulas.h"
#include "battle/action/list_helpers.h"
#include "battle/action_engine.h"
#include "battle/enemy/reinforcements.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/curve.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_kinds.h"
#include "battle/unit/unit_manager.h"
#include "core/log.h"
#include "gamedata/bt_tables.h"
#include "gamedata/user_data.h"
#include "gamedata/heal_amount.h"
#include "script/script_vars.h"

namespace velmora::battle {

// One generator for the whole process, seeded on first use. Automatic aiming draws the unit or the
// empty cell from it, while the row inside a chosen unit's box comes from g_Random.
Xorshift128& aim_generator() {
  static Xorshift128 state = Xorshift128::FromSeedWord(make_random_seeds()[0]);
  return state;
}

// Outlives a single resolution, so the first action of a turn can still follow up on units hit in
// an earlier one. The references are weak and must be locked before use. resolve_one both reads
// and rewrites the list.
std::vector<std::weak_ptr<unit_t>>& last_hit_units() {
  static std::vector<std::weak_ptr<unit_t>> units;
  return units;
}

// Picks which of a condition row's three columns applies: 2 for the party, 1 for an ordinary
// enemy, 0 for an enemy with extra_flag, which reads the marked fields.
int condition_column(const unit_t& unit) {
  if (unit.is_party()) return 2;
  return unit.extra_flag ? 0 : 1;
}

// Tries one raise of the gauge to the threshold of the row found for its present value. The row
// stays in the cache through failed draws and is dropped after a raise, because the value it was
// looked up for has changed. An active gauge or suppress ends the try before any random draw.
bool action_t::try_raise_dear(phase_host_t& system, dear_cache_t& cache, bool force, bool suppress, bool ignore_cap,
                              responses_t& outcome, textinf_t::system_t situation) {
  if (system.dear_active || suppress) return false;
  // From 100 up only force or ignore_cap lets the try go on; neither of them skips the chance draw
  // below.
  if (!force && !ignore_cap && system.dear_value > 99) return false;
  if (!cache.row) cache.row = find_dear_row(system.dear_value);
  if (!cache.row) return false;
  if (!(static_cast<double>(cache.row->chance) > dear_engine_uniform())) return false;
  system.set_dear(cache.row->threshold);
  cache.row = nullptr;
  if (!outcome.dear_triggers) outcome.dear_triggers = std::make_shared<std::multimap<std::int32_t, textinf_t::system_t>>();
  // Keyed by the gauge's value after the raise, so several raises within one action stay apart and
  // sorted by value.
  outcome.dear_triggers->emplace(system.dear_value, situation);
  return true;
}

namespace {

using response_t = action_t::response_t;
using responses_t = action_t::responses_t;

// First-row flags the resolution reads.
constexpr std::uint32_t kDownTargets = 0x2;
// Relative to the actor: on an enemy's action this flag selects enemies.
constexpr std::uint32_t kResolutionOwnSide = 0x4;
constexpr std::uint32_t kResolutionNotSelf = 0x8;
constexpr std::uint32_t kSelfOnly = 0x10;
constexpr std::uint32_t kResolutionRuns = 0x20;
constexpr std::uint32_t kRunsFar = 0x400 | 0x800;
constexpr std::uint32_t kProvokes = 0x1000;  // can be countered, can make an enemy split or call
constexpr std::uint32_t kDrain = 0x20000;
// For an actor whose info flags contain 0x4, resolve_one replaces kResolutionRuns by both kRunsFar
// bits.
constexpr std::uint32_t kRunSwap = 0x40000;
constexpr std::uint32_t kActivityComment = 0x800000;
constexpr std::uint32_t kFlaggedMpRow = 0x8000000;
constexpr std::uint32_t kDrainComment = 0x10000000;
constexpr std::uint32_t kReported = 0x20000000;
// With this area on party targets, condition changes are reported once on the outcome instead of
// on each target's record.
constexpr AREA_ID kWholeParty = 0x11000002;
constexpr std::int32_t kSelfSkill = 0x6200005;
constexpr int kMaxChainRows = 32;  // a looping chain ends here
constexpr int kCallAttempts = 3;   // a caller steps back at most twice to make room

// Condition ids with a rule of their own.
enum : int {
  // The ids double as bit positions in the param mask of condition and cure rows: id 10 is the bit
  // 0x400.
  kPoison = 10,
  kSleep = 11,
  kConfusion = 12,
  kBlind = 14,
  kSealed = 15,
  kExtraAction = 7,
  kSteady = 28,
  kEvasion = 27,
  kCounter = 29,
  kCharge = 26,
};

// Situations of the dear gauge.
enum : textinf_t::system_t { kGuard = 62, kEvaded = 63, kHeavyHit = 64, kRecovery = 65, kMemberFell = 66,
                             kEnemyFelled = 67, kFollowUp = 68 };

// Of these kinds, 200 is the fixed one: run_damage gives it no random variation and no gauge
// bonus.
bool is_damage(std::int32_t kind) { return kind == 200 || kind == 203 || kind == 205; }
bool is_recovery(std::int32_t kind) {
  switch (kind) {
    case 300: case 301: case 307: case 350: case 357: case 359: case 360: return true;
    default: return false;
  }
}
// Bad conditions call for a success roll, and the target's equipment can lower their chance.
bool is_bad(int id) { return id >= 1 && id <= 15; }
// Such an enemy deals half damage and does not split again.
bool has_split(const unit_t& unit) {
  const auto* enemy = dynamic_cast<const en_unit_t*>(&unit);
  return enemy && enemy->shared_defeat;
}
// Rounds 2.5 to 2 and 3.5 to 4. The clamp comes before the cast because converting an out-of-range
// double to an integer is undefined.
std::int32_t round_even(double x) {
  const double r = std::nearbyint(x);  // the default rounding mode: halves to even
  return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
// Both ends of a box belong to it, so columns 1 to 2 and 2 to 3 overlap in column 2.
bool boxes_overlap(const box_t& a, const box_t& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}
// Creates the list on first use, so a list that is still null means nothing was recorded.
std::shared_ptr<std::vector<std::int32_t>>& list_of(std::shared_ptr<std::vector<std::int32_t>>& list) {
  if (!list) list = std::make_shared<std::vector<std::int32_t>>();
  return list;
}
// The lists shared by the whole party pass unique, since each target of the same row would
// otherwise add the same id again.
void append_unique(std::shared_ptr<std::vector<std::int32_t>>& list, std::int32_t id, bool unique) {
  auto& ids = *list_of(list);
  if (unique && std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
}

// The state of one resolution.
struct resolution_t {
  phase_host_t& system;
  action_list_t& actions;
  int group;
  unit_manager_t* units;
  grid_manager_t* grid;
  std::int32_t chain_counter = 0;
  // Set by an action that leaves an enemy target down; the next action to be resolved takes it
  // over and clears it.
  bool chain_armed = false;
  // Units that have already struck back in this resolution; each gets one counter-attack at most.
  std::vector<std::weak_ptr<unit_t>> countered;
  action_t::dear_cache_t dear_cache;
  // The enemy side's first column when the turn began, from which column_offset is measured.
  std::int32_t start_first_column = 1;
  // Shared by the outcomes of successive actions until a column shift resets it and the next
  // recording builds a new one.
  std::shared_ptr<action_t::party_positions_t> party_positions;
};

// The state of one action.
struct turn_t {
  resolution_t& r;
  // The action is looked up by index each time because the list may grow or shrink, which can
  // invalidate references into it.
  std::size_t index;
  std::shared_ptr<unit_t> actor;
  std::int32_t level = 0;
  // Cleared by the first damage row that uses it, while was_chained keeps the starting value; both
  // still true at the end means the chain was not continued.
  bool chained = false;
  bool was_chained = false;
  // Covers the whole action and is not reset between targets.
  bool any_damage = false;
  bool damage_row = false;
  bool extra_action = false;
  bool heal_voice = true;
  bool felled_enemy = false;
  bool extra_enemy_fell = false;
  bool unit_fell = false;
  bool knocked = false;
  bool called = false;
  // Lives on the action rather than the target, so the first real roll decides for later targets
  // and later conditions that need one.
  std::int32_t roll_cache = 0;  // 0 none yet, 1 success, -1 failure
  std::int32_t extra_action_turns = INT32_MIN;
  std::shared_ptr<unit_t> countered_unit;
  std::vector<std::shared_ptr<unit_t>> counter_attackers;
  std::vector<std::pair<std::shared_ptr<unit_t>, float>> hit_map;
  bool party_targets = false;

  action_t& action() { return r.actions[index]; }
  responses_t& outcome() { return *r.actions[index].outcome; }
  // The last action in the list may bring the chain to 5, earlier ones only to 4. The size is read
  // at each call, so actions inserted meanwhile count.
  std::int32_t cap() const { return index + 1 == r.actions.size() ? 5 : 4; }
  void raise_chain() { r.chain_counter = std::min(r.chain_counter + 1, cap()); }
  bool dear(bool force, bool suppress, bool ignore_cap, textinf_t::system_t situation, response_t* record) {
    if (!action_t::try_raise_dear(r.system, r.dear_cache, force, suppress, ignore_cap, outcome(), situation))
      return false;
    // A follow-up belongs to the action as a whole, so it marks no target's record.
    if (record && situation != kFollowUp) record->flags |= response_t::kDearTrigger;
    return true;
  }
};

// The state of one target of an action.
struct target_t {
  std::shared_ptr<unit_t> unit;
  response_t& record;
  bool alive_before;
  target_pairs_t pairs;
  bool condition_row_met = false;
  bool roll_needed = false;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> drawn_turns;
  bool evaded_voice = false;
  bool split = false;
  bool call = false;
  // What the chain's last damage or recovery row dealt or restored on this target: a kind-360
  // row restores a share of it.
  float previous_amount = 0.0f;
};

// ---- aiming ----

// An automatic action's target cell (its row may first be replaced).
void aim_automatic(resolution_t& r, action_t& action, unit_t& actor) {
  const bool confused = actor.conditions.has(kConfusion);
  const bool autoplay = r.system.auto_battle_on() && actor.is_party();
  // Only a confused actor or a party unit under auto battle keeps its own row. Other automatic
  // actions become kSelfSkill on the actor's own cell; if no such row exists for the level, the
  // original action is aimed below instead.
  if (!confused && !autoplay) {
    if (const skill_row_t* row = find_skill_row_for_level(kSelfSkill, actor.level)) {
      const std::shared_ptr<unit_t> self = action.actor.lock();
      action = action_t(self, action.position, *row, g_Random.Next(), grid_t{actor.cell_box.x0, actor.cell_box.y0},
                        false, false, true, {0.0f, 0.0f}, nullptr);
    }
  }
  if (action.skill.effect == 1 || !r.units) return;
  const std::uint32_t flags = action.skill.flags_b;
  // True for a party action without the own-side flag and for an enemy action with it; otherwise
  // the party is aimed at.
  const bool at_enemies = actor.is_party() ? !(flags & kResolutionOwnSide) : (flags & kResolutionOwnSide) != 0;
  std::shared_ptr<unit_t> chosen;
  if (at_enemies) {
    const box_t enemies = r.grid ? r.grid->extent[side_enemy] : box_t{1, 0, 1, 0};
    // Reach counts columns beyond the first one: with a first enemy column of 2 and a reach of 3,
    // columns 2 to 5 are searched. A negative reach counts as 0.
    const box_t reach{enemies.x0, enemies.y0, enemies.x0 + std::max(action.skill.reach, 0), enemies.y1};
    const unit_refs_t candidates = living_enemies_in_area(*r.units, area_t(reach));
    if (candidates.empty()) {
      const std::uint32_t rows = static_cast<std::uint32_t>(std::max(reach.y1 - reach.y0 + 1, 1));
      const std::uint32_t columns = static_cast<std::uint32_t>(reach.x1 - reach.x0 + 1);
      // With nobody in reach the action still gets a random cell there. The row is drawn before
      // the column, and swapping the two would change the results of the same random sequence.
      const std::int32_t row = reach.y0 + static_cast<std::int32_t>(aim_generator().Next() % rows);
      action.target.cell = {reach.x0 + static_cast<std::int32_t>(aim_generator().Next() % columns), row};
      action.keep_relative_target();
      return;
    }
    // Confusion picks at random; otherwise the choice is fixed by the cells and uses no random
    // draw.
    chosen = confused ? candidates[aim_generator().Next() % candidates.size()] : *first_by_cell(candidates);
  } else {
    const unit_refs_t candidates = living_party_units(*r.units);
    if (candidates.empty()) {
      const box_t party = r.grid ? r.grid->extent[side_party] : box_t{-1, 0, -1, 0};
      const std::uint32_t rows = static_cast<std::uint32_t>(std::max(party.y1 - party.y0 + 1, 1));
      // An empty party side still yields a cell: column -1 and a random row of the side.
      action.target.cell = {-1, party.y0 + static_cast<std::int32_t>(aim_generator().Next() % rows)};
      action.keep_relative_target();
      return;
    }
    chosen = candidates[aim_generator().Next() % candidates.size()];
  }
  const box_t box = chosen->cell_box;
  const std::uint32_t rows = static_cast<std::uint32_t>(std::max(box.y1 - box.y0 + 1, 1));
  // A unit taller than one row is aimed at in a random row of its first column: rows 2 to 4 give 2
  // plus a draw of 0 to 2.
  action.target.cell = {box.x0, box.y0 + static_cast<std::int32_t>(g_Random.Next() % rows)};
  action.keep_relative_target();
}

// The targets at the area's cells, by the first row's flags.
unit_refs_t find_targets(const action_t& action, unit_t& actor, unit_manager_t& units) {
  unit_refs_t targets = units.units_in_area(action.target.cells);
  const std::uint32_t flags = action.skill.flags_b;
  // The two self flags are applied in turn, so a row carrying both ends up with no targets.
  if (flags & kResolutionNotSelf) remove_unit(targets, &actor);
  if (flags & kSelfOnly) keep_only_unit(targets, &actor);
  const bool own_side = (flags & kResolutionOwnSide) != 0;
  const bool actor_party = actor.is_party();
  remove_units_if(targets, [&](const unit_t& u) { return u.is_party() != (own_side ? actor_party : !actor_party); });
  // Fallen and living units are never mixed: the flag keeps just the fallen, its absence just the
  // living. A row meant to revive therefore has to carry it as the first row of the chain.
  if (flags & kDownTargets) {
    remove_living(targets);
  } else {
    remove_fallen(targets);
  }
  return targets;
}

// Every row of the chain from the first, looked up at the level.
std::vector<skill_row_t> chain_rows(const skill_row_t& first, std::int32_t level) {
  std::vector<skill_row_t> rows{first};
  // The step equals the number of rows held so far, so a chain that loops back on itself stops at
  // 32 rows, and a missing row ends it quietly.
  for (int step = 1; rows.back().chain != 0 && step < kMaxChainRows; ++step) {
    const skill_row_t* next = find_skill_row_for_level(rows.back().chain, level);
    if (!next) break;
    rows.push_back(*next);
  }
  return rows;
}

// ---- effect rows ----

void run_damage(turn_t& t, target_t& g, const skill_row_t& row, bool first, const actor_pairs_t& actor_pairs) {
  // Only the chain's first row tests for a miss, notes counters and fills in the reported amount.
  // Later damage rows still lower HP and can shake off sleep or confusion.
  resolution_t& r = t.r;
  unit_t& actor = *t.actor;
  unit_t& target = *g.unit;
  response_t& record = g.record;
  const bool fixed = row.effect == 200;
  const std::int32_t bonus = fixed || !r.system.dear_active ? 0 : r.system.dear_value;
  // Fixed damage skips the draw altogether, so it does not advance the random sequence.
  const float v = fixed ? 0.0f : draw_variation();
  std::int32_t damage = action_t::compute_damage(row, actor, target, actor_pairs, g.pairs, bonus, v);
  // Halved by integer division with a floor of 1: 7 becomes 3 and 1 stays 1.
  if (damage > 0 && !actor.is_party() && has_split(actor)) damage = std::max(1, damage / 2);
  // Noted before evasion and blindness are tested, so even a blow that misses can be countered.
  // The strike itself is inserted at the end of resolve_one.
  if (first && (t.action().skill.flags_b & kProvokes) && target.conditions.has(kCounter)) {
    t.countered_unit = t.actor;
    if (std::find(t.counter_attackers.begin(), t.counter_attackers.end(), g.unit) == t.counter_attackers.end())
      t.counter_attackers.push_back(g.unit);
  }
  bool hit = true, blinded = false;
  if (first) {
    // Evasion is tested before blindness, and the blindness draw happens only if the target did
    // not evade. The has checks stand first so that units without these conditions use up no draw.
    if (target.conditions.has(kEvasion) && condition_pair(target, kEvasion).second > action_uniform()) {
      damage = 0, hit = false;
      if (target.is_party()) {
        t.dear(false, false, false, kEvaded, &record);
        g.evaded_voice = true;
      }
    } else if (actor.conditions.has(kBlind) && 0.5 > action_uniform()) {
      damage = 0, hit = false, blinded = true;
      t.outcome().miss = true;
    }
  }
  const float hp_before = target.points[0];
  target.set_hp(std::max(target.points[0] - static_cast<float>(damage), 0.0f));
  // Keeps the computed damage, not the HP really lost: 100 damage on a target with 30 HP leaves
  // 100 for a later kind-360 row.
  g.previous_amount = static_cast<float>(damage);
  record.hp_after = target.points[0];
  record.mp_after = target.points[1];
  if (damage > 0) t.any_damage = true;
  bool heavy = false;
  if (first) {
    record.flags |= response_t::kDamageRow;
    t.damage_row = true;
    // Clearing chained here makes the chain rise once per action, however many targets the row
    // reaches.
    if (t.chained) {
      t.raise_chain();
      t.outcome().chain_step = t.r.chain_counter;
      t.chained = false;
    }
    // A blinded miss leaves kConnects unset, which ends the chain for this target in resolve_one.
    if (!blinded) {
      record.flags = hit ? record.flags | response_t::kConnects : record.flags & ~response_t::kConnects;
      record.flags = t.any_damage ? record.flags | response_t::kDamageDealt : record.flags & ~response_t::kDamageDealt;
      record.flags = hit && !t.any_damage ? record.flags | response_t::kNoDamage : record.flags & ~response_t::kNoDamage;
      if (hit || t.any_damage) record.amount = damage;
      t.hit_map.emplace_back(g.unit, static_cast<float>(damage));
      // Half of the HP held before the blow is enough: 40 damage against 80 HP is heavy, 39 is
      // not. The test of hp_before also keeps the division from running on zero.
      heavy = hp_before > 0 && static_cast<float>(damage) / hp_before >= 0.5f;
      if (!hit && !t.any_damage) t.outcome().miss = true;
    }
    // An evasion has already had its own try at the gauge above, so it is left out here.
    if (target.is_party() && (heavy || (record.flags & response_t::kNoDamage)) && !g.evaded_voice) {
      const bool suppress = target.extra_flag && target.points[0] < 1.0f;
      t.dear(false, suppress, false, kHeavyHit, &record);
    }
  }
  // A hit that deals 0 damage still wakes a sleeper. Confusion goes half of the time, but not
  // while the target also has kExtraAction.
  if (hit) {
    removed_ids_t removed;
    target.conditions.remove(kSleep, removed);
    if (target.conditions.has(kConfusion) && !target.conditions.has(kExtraAction) && 0.5 > action_uniform())
      target.conditions.remove(kConfusion, removed);
    if (removed)
      for (int id : *removed) append_unique(record.shaken_off, id, false);
  }
  // Only noted here, because the chain may still fell the target; settle_target acts on it once
  // the chain and the pushes are done. A call takes precedence over a split and needs no damage,
  // whereas a split does.
  if (first && !target.is_party() && target.alive() && (t.action().skill.flags_b & kProvokes)) {
    if (target.info.flags & 0x8u) {
      g.call = true;
    } else if ((target.info.flags & 0x10u) && damage > 0 && !has_split(target)) {
      g.split = true;
    }
  }
}

// Restores HP or MP. With kDrain the target supplies the figures and the actor receives the
// points, and nothing is subtracted from the target here. Without it the actor is the source and
// the target the receiver.
void run_recovery(turn_t& t, target_t& g, const skill_row_t& row, bool first) {
  unit_t& actor = *t.actor;
  unit_t& target = *g.unit;
  response_t& record = g.record;
  action_t& action = t.action();
  const bool drain = (row.flags_b & kDrain) != 0;
  unit_t& source = drain ? target : actor;
  unit_t& receiver = drain ? actor : target;
  float pairs[4];
  drain ? drain_heal_pairs(target, pairs) : actor_heal_pairs(actor, pairs);
  const float base = receiver.max_points[0];
  const std::int32_t bonus = t.r.system.dear_active ? t.r.system.dear_value : 0;
  // Filled in by the calculation: 0 selects HP and 1 selects MP. With other values the row is
  // dropped before a point is changed.
  std::int32_t gauge = -1;
  std::int32_t amount = compute_heal_amount(row, gauge, {source.stats, source.equip_bonuses(), pairs}, action.hp_cost,
                                            action.mp_cost, &base, g.previous_amount, bonus, draw_variation());
  if (gauge != 0 && gauge != 1) return;
  // Someone down before the action is not healed unless the row is meant for the fallen. The zero
  // also becomes the amount a later share row works from.
  if (!drain && record.hp_before < 1.0f && !(row.flags_b & kDownTargets)) amount = 0;
  g.previous_amount = static_cast<float>(amount);
  float values[2] = {receiver.points[0], receiver.points[1]};
  // Negative points count as 0 before the amount is added, and the sum stops at the maximum: 90 of
  // 100 plus 25 gives 100.
  values[gauge] = std::min(std::max(values[gauge], 0.0f) + static_cast<float>(amount), receiver.max_points[gauge]);
  receiver.set_points({values[0], values[1]});
  // One try at the gauge per action, even when several targets are healed.
  if (actor.is_party() && t.heal_voice) {
    t.heal_voice = false;
    t.dear(false, false, false, kRecovery, &record);
  }
  // Drained amounts add up over all targets on the action's outcome. Leaving here keeps the
  // actor's gain out of the target's own record.
  if (drain) {
    auto& outcome = t.outcome();
    if (!outcome.drain) outcome.drain = std::make_unique<responses_t::drain_t>();
    outcome.drain->amount += amount;
    outcome.drain->flags |= gauge == 0 ? 1u : 2u;
    if (action.skill.flags_b & kDrainComment) record.comment_code = 2001;
    return;
  }
  record.hp_after = target.points[0];
  record.mp_after = target.points[1];
  // Program runs and their tests follow a fallen unit brought back.
  if (record.hp_before < 1.0f && target.points[0] >= 1.0f)
    LogPrint("battle revival: unit %d stands again with HP %.2f of %.2f", target.info.kind, target.points[0],
             target.max_points[0]);
  // The points are already restored by now; a later row merely adds nothing to the reported
  // amount.
  if (!first) return;
  record.amount = amount;
  record.flags |= response_t::kConnects | (gauge == 0 ? response_t::kRestoredHp : response_t::kRestoredMp);
  if (gauge == 1 && (row.flags_b & kFlaggedMpRow)) record.flags |= response_t::kFlaggedMp;
}

// The turns of a condition for the target: the condition row's range for its column shifted
// by the row's extra, drawn once per target and range; the row's second value without a range.
std::int32_t condition_turns(turn_t& t, target_t& g, const skill_row_t& row, int id) {
  const condition_row_t& info = get_condition_row(id);
  const int column = condition_column(*g.unit);
  const std::int32_t* bounds = column == 0 ? info.marked_bounds : column == 1 ? info.enemy_bounds : info.party_bounds;
  // Ids are visited in rising order, so within one row kExtraAction (7) has stored its turns
  // before id 8 and kConfusion (12) ask for them, and all of them last equally long.
  if ((id == kConfusion || id == 8) && t.extra_action_turns != INT32_MIN) return t.extra_action_turns;
  std::int32_t turns = row.param2;
  if (bounds[0] != kUnsetField) {
    const std::int64_t shift = std::isnan(row.extra) ? 0 : round_even(row.extra);
    const auto clamp_turns = [](std::int64_t n) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, 0x7FFFFFFF));
    };
    // Each bound is held to at least 1 after the shift: bounds 2 to 4 with an extra of -2 give 1
    // to 2. The sums are 64-bit so that they cannot overflow first.
    const std::int32_t low = clamp_turns(bounds[0] + shift);
    const std::int32_t high = bounds[1] != kUnsetField ? clamp_turns(bounds[1] + shift) : low;
    const auto key = std::make_pair(low, high);
    const auto it = g.drawn_turns.find(key);
    if (it != g.drawn_turns.end()) {
      turns = it->second;
    } else {
      // The range includes both ends, so 3 to 5 takes the draw modulo 3. The test of low against
      // high avoids a modulo by zero or by a wrapped negative.
      turns = low < high ? low + static_cast<std::int32_t>(g_Random.Next() % static_cast<std::uint32_t>(high - low + 1))
                         : low;
      g.drawn_turns.emplace(key, turns);
    }
  }
  if (id == kExtraAction) t.extra_action_turns = turns;
  return turns;
}

// Applies each condition named in the row's mask. The first row connects even if every condition
// fails, so the rest of the chain still runs.
void add_conditions(turn_t& t, target_t& g, const skill_row_t& row, bool first) {
  unit_t& target = *g.unit;
  response_t& record = g.record;
  if (first) record.flags |= response_t::kConnects;
  const bool first_condition_row = !g.condition_row_met;
  g.condition_row_met = true;
  const bool reported = (row.flags_b & kReported) != 0;
  const bool whole_party = t.action().skill.area == kWholeParty && t.party_targets;
  for (int id = 0; id < 32; ++id) {
    if (!(row.param & (1u << id))) continue;
    const bool bad = is_bad(id);
    // In the target's first condition row every id decides for itself: with 7 and 12 in the mask,
    // 7 lands without a roll and 12 needs one. Later rows keep the value left by the last id.
    if (first_condition_row) g.roll_needed = bad;
    bool success = false;
    if (target.alive()) {
      if (!g.roll_needed) {
        success = true;
      } else if (t.roll_cache != 0) {
        success = t.roll_cache > 0;
      } else {
        const condition_row_t& info = get_condition_row(id);
        const int column = condition_column(target);
        double chance = row.chance;
        // NaN marks an empty field, and the condition table's own chance for the column takes its
        // place.
        if (std::isnan(chance))
          chance = column == 0 ? info.marked_chance : column == 1 ? info.enemy_chance : info.party_chance;
        // Equipment scales the chance down: 0.8 against an equipment effect of 0.25 leaves 0.6.
        if (bad) chance = (1.0 - target.equip_effect(id)) * chance;
        // A chance of at least 1 or at most 0 is settled without using a random draw.
        success = chance >= 1.0 || (chance > 0.0 && chance > action_uniform());
        t.roll_cache = success ? 1 : -1;
      }
    }
    // Worked out before the success test, so a condition that fails may still use a draw and fix
    // the turns that others on this target reuse.
    const std::int32_t turns = condition_turns(t, g, row, id);
    const condition_row_t& info = get_condition_row(id);
    const int column = condition_column(target);
    const float* pair = column == 0 ? info.marked_values : column == 1 ? info.enemy_values : info.party_values;
    std::pair<float, float> values{pair[0], pair[1]};
    if (!std::isnan(row.value)) values.first = static_cast<float>(row.value);
    if (!std::isnan(row.factor)) values.second = static_cast<float>(row.factor);
    if (!success || id == 0) continue;
    const bool had = target.conditions.has(id);
    target.conditions.add(id, turns, values, reported);
    LogPrint("battle condition: unit %d gets %d for %d turns", target.info.kind, id, turns);
    if (first_condition_row && bad) {
      record.flags |= response_t::kDamageDealt;
      // The first bad condition sets both codes and later ones leave them alone: id 12 gives voice
      // 26 and comment 2320. Renewing kSealed on a target that already has it sets no voice.
      if (id >= 10 && id <= 15) {
        if (record.voice_code == 0 && (!had || id != kSealed)) record.voice_code = 24 + (id - 10);
        if (record.comment_code == 0) record.comment_code = 2300 + 10 * (id - 10);
      }
    }
    if (reported) {
      if (whole_party) append_unique(t.outcome().added_conditions, id, true);
      else append_unique(record.added, id, false);
    }
    // Asked again after the add, so the extra action follows only if the target really holds the
    // condition now.
    if (id == kExtraAction && target.conditions.has(kExtraAction)) t.extra_action = true;
  }
}

void cure_conditions(turn_t& t, target_t& g, const skill_row_t& row, bool first) {
  removed_ids_t removed;
  g.unit->conditions.remove_mask(row.param, removed);
  if (first) g.record.flags |= response_t::kConnects;
  if (!(row.flags_b & kReported)) return;
  const bool whole_party = t.action().skill.area == kWholeParty && t.party_targets;
  auto& list = whole_party ? t.outcome().cured_conditions : g.record.cured;
  // Two whole ranges are reported as a single marker: -3 for ids 16 to 31 and -2 for ids 1 to 15.
  if (row.param == 0xFFFF0000u) {
    append_unique(list, -3, whole_party);
  } else if (row.param == 0xFFFEu) {
    append_unique(list, -2, whole_party);
  } else {
    // Lists the ids the row names, whether or not the target had them.
    for (int id = 1; id < 32; ++id)
      if (row.param & (1u << id)) append_unique(list, id, whole_party);
  }
}

// Raises or lowers an enemy's activity count; whether the chain goes on.
bool change_activity(turn_t& t, target_t& g, const skill_row_t& row, bool first) {
  unit_t& target = *g.unit;
  en_unit_t* enemy = target.is_party() ? nullptr : dynamic_cast<en_unit_t*>(&target);
  bool success = false;
  if (first || (g.record.flags & response_t::kConnects)) {
    // The row holds one chance per kind of target: extra for the party, value for an enemy with
    // extra_flag, factor for other enemies.
    const double chance = target.is_party() ? row.extra : target.extra_flag ? row.value : row.factor;
    success = chance > action_uniform();
    if (first)
      g.record.flags = success ? g.record.flags | response_t::kConnects : g.record.flags & ~response_t::kConnects;
  }
  if (first) t.outcome().miss = true;
  if (success && !target.is_party()) {
    const std::int32_t step = row.effect == 410 ? 1 : -1;
    // The count stops at 0: lowering 2 by 3 leaves 0.
    const std::int32_t count = std::max(target.activity_count() + step * static_cast<std::int32_t>(row.param), 0);
    if (enemy) enemy->set_activity(count);
    else target.activity = count;
    if (t.action().skill.flags_b & kActivityComment) g.record.comment_code = 2205;
  }
  return success;
}

// One row of the chain on one target; whether the chain may go on.
bool run_row(turn_t& t, target_t& g, const skill_row_t& row, bool first, const actor_pairs_t& actor_pairs) {
  switch (row.effect) {
    case 1:
      if (first) g.record.flags |= response_t::kConnects;
      return true;
    case 2:
      g.unit->flags |= 1u;
      if (first) g.record.flags |= response_t::kConnects;
      if (t.actor->is_party()) t.dear(false, false, false, kGuard, &g.record);
      return true;
    case 400: add_conditions(t, g, row, first); return true;
    case 401: cure_conditions(t, g, row, first); return true;
    case 410: case 411: return change_activity(t, g, row, first);
    default: break;
  }
  // Kinds 100 and 420 match nothing here and pass through unchanged; resolve_one runs them after
  // the chain.
  if (is_damage(row.effect)) run_damage(t, g, row, first, actor_pairs);
  else if (is_recovery(row.effect)) run_recovery(t, g, row, first);
  return true;
}

// ---- knock-back and called units ----

void knock_back(turn_t& t, target_t& g, const skill_row_t& row) {
  resolution_t& r = t.r;
  unit_t& target = *g.unit;
  if (target.is_party() || !r.units) return;
  // kSteady holds the unit in place unless the row's factor is above 0.5.
  if (target.conditions.has(kSteady) && !(row.factor > 0.5)) return;
  if (row.value > 0.5) g.record.flags |= response_t::kStrongKnockBack;
  const box_t start = target.cell_box;
  // Without a grid the limits are the unit's own rows, so it can be pushed along columns only.
  const box_t rows = r.grid ? r.grid->extent[side_enemy] : box_t{1, start.y0, 1, start.y1};
  const std::int32_t dx = static_cast<std::int32_t>(row.param), dy = row.param2;
  const box_t goal{start.x0 + dx, start.y0 + dy, start.x1 + dx, start.y1 + dy};
  box_t box = start;
  bool columns_done = false, rows_done = false;
  // Walks one cell per pass in both directions at once: a push of 2 columns and 1 row goes
  // diagonally first and then straight. Going step by step is what lets a unit in the way stop the
  // push short of the goal.
  for (;;) {
    const box_t before = box;
    if (!columns_done && box.x0 != goal.x0) {
      const int step = box.x0 < goal.x0 ? 1 : -1;
      box.x0 += step, box.x1 += step;
      // Column 1 is the near limit. There is no far limit, since the grid is extended below when
      // the unit ends up beyond it.
      if (box.x0 < 1) box.x0 -= step, box.x1 -= step, columns_done = true;
    }
    if (!rows_done && box.y0 != goal.y0) {
      const int step = box.y0 < goal.y0 ? 1 : -1;
      box.y0 += step, box.y1 += step;
      // Meeting the edge rows ends only the row movement; the columns go on.
      if (box.y0 < rows.y0 || box.y1 > rows.y1) box.y0 -= step, box.y1 -= step, rows_done = true;
    }
    if (box == before) break;
    // Another enemy stops the whole push, and the last box that was free is kept.
    if (first_enemy_in_area(*r.units, &target, area_t(box))) {
      box = before;
      break;
    }
  }
  if (box == start) return;
  t.outcome().moved = true;
  t.knocked = true;
  g.record.cell_after = {box.x0, box.y0};
  target.set_cell({box.x0, box.y0});
  if (r.grid && box.x0 > r.grid->extent[side_enemy].x1) r.grid->extend_columns(box.x0);
  LogPrint("battle knock-back: unit %d from (%d,%d) to (%d,%d)", target.info.kind, start.x0, start.y0, box.x0, box.y0);
}

// Fills the columns a push has just opened with called units. It depends on knock_back having
// moved the target already; without a gap nothing is called.
void call_into_gap(turn_t& t, target_t& g, const skill_row_t& row, bool first) {
  resolution_t& r = t.r;
  const std::int32_t before = g.record.box_before.x0;
  const std::int32_t now = g.unit->cell_box.x0;
  const std::int32_t gap = now - before;
  if (gap <= 0 || !r.grid) return;
  t.called = true;
  if (first) g.record.flags |= response_t::kConnects;
  // Done before the extent is read for the cell order, so that the search works from the side with
  // its first column at the vacated one.
  r.grid->set_min_column(before);
  const double n = std::max<double>(static_cast<std::int32_t>(row.param), 1);
  const double low = row.value * gap / n, high = row.factor * gap / n;
  const double u = Random53() * (1.0 / 9007199254740992.0);
  // With a gap of 3, a param of 3, a value of 2 and a factor of 4 the range is 2 to 4, and a draw
  // of 0.5 gives 3. At least one unit is always tried for.
  const std::int32_t count = std::max(1, round_even(low + (high - low) * u));
  const cell_list_t cells = reinforcement_cell_order(before, now, r.grid->extent[side_enemy]);
  const double scale = gap * 0.075 + 0.05;
  curve_t curve;
  curve.kind = 3;
  curve.exponent = 2.0;
  auto& list = t.action().reinforcements;
  std::int32_t made = 0;
  for (const grid_t& cell : cells) {
    if (made >= count) break;
    spawned_t spawned = r.system.call_reinforcement(*t.actor, cell);
    // A failed call does not count, so the next cell is tried until the count or the cells run
    // out.
    if (!spawned.unit) continue;
    // The centre of the cell's column as a share of the gap: column 4 in a gap of 2 that starts at
    // 3 gives 0.75.
    const double at = (cell.x + 0.5 - before) / gap;
    if (!list) list = std::make_shared<std::vector<action_t::reinforcement_t>>();
    list->emplace_back(spawned.unit, spawned.opacity, (1.0 - curve.evaluate(1.0 - at)) * scale);
    ++made;
  }
}

// ---- falls and new units ----

// The first free box of the size on the enemy side that the test accepts, nearest the
// origin (then the smaller column, then the smaller row).
template <class Test>
bool find_free_box_near(resolution_t& r, const unit_t& unit, grid_t origin, std::int32_t size, Test test,
                        box_t& found) {
  if (!r.units || !r.grid) return false;
  const box_t extent = r.grid->extent[side_enemy];
  bool any = false;
  std::int64_t best = 0;
  // The search goes one unit size beyond the occupied columns on either side, though not below
  // column 1. Rows are not widened, and the box has to fit in them whole.
  for (std::int32_t x = std::max(1, extent.x0 - size); x <= extent.x1 + size; ++x) {
    for (std::int32_t y = extent.y0; y + size - 1 <= extent.y1; ++y) {
      const box_t box{x, y, x + size - 1, y + size - 1};
      if (!test(box) || boxes_overlap(box, unit.cell_box)) continue;
      if (first_unit_in_area(*r.units, nullptr, area_t(box))) continue;
      const std::int64_t d = std::int64_t{x - origin.x} * (x - origin.x) + std::int64_t{y - origin.y} * (y - origin.y);
      // The strict comparison keeps the first box found at a given distance, which is what makes
      // the loop order the tie rule.
      if (!any || d < best) any = true, best = d, found = box;
    }
  }
  return any;
}

// Adds one new enemy beside the target, either a split copy or a called unit. With no free box or
// a failed spawn no entry is recorded, yet steps back already taken remain.
void split_or_call(turn_t& t, target_t& g) {
  resolution_t& r = t.r;
  unit_t& unit = *g.unit;
  const std::int32_t size = std::max(unit.info.size, 1);
  // Remembered before any step back; the two fallback searches below measure from this cell, not
  // from where the caller ended up.
  const grid_t origin{unit.cell_box.x0, unit.cell_box.y0};
  spawned_t spawned;
  if (g.split) {
    box_t box{};
    if (!find_free_box_near(r, unit, origin, size, [](const box_t&) { return true; }, box)) return;
    unit_record_t record;
    record.kind = unit.race_id;
    record.level = unit.level;
    spawned = r.system.spawn_enemy_in_free_cell(box, {box.x0, box.y0}, unit.info, record, false);
    if (!spawned.unit) return;
    auto* copy = dynamic_cast<en_unit_t*>(spawned.unit.get());
    auto* original = dynamic_cast<en_unit_t*>(&unit);
    // Joins the copy to its original, which needs both to be en_unit_t.
    if (copy && original) copy->split_from(*original);
    LogPrint("battle split: unit %d splits at (%d,%d)", unit.info.kind, box.x0, box.y0);
  } else {
    const box_t old_box = unit.cell_box;
    for (int attempt = 0; attempt < kCallAttempts && !spawned.unit; ++attempt) {
      box_t box{};
      const grid_t here{unit.cell_box.x0, unit.cell_box.y0};
      if (find_free_box_near(r, unit, here, size, column_window{unit.cell_box.x0, size}, box))
        spawned = r.system.call_reinforcement(unit, {box.x0, box.y0});
      if (spawned.unit || attempt + 1 == kCallAttempts || !r.units) break;
      box_t back = unit.cell_box;
      back.x0 += 1, back.x1 += 1;
      // Another unit in the column behind ends the attempts early, with the caller where it
      // stands.
      if (first_unit_in_area(*r.units, &unit, area_t(back))) break;
      unit.set_cell({back.x0, back.y0});
    }
    // Recorded before the fallback searches, so the movement is shown even if nobody answers the
    // call.
    if (!(unit.cell_box == old_box)) {
      auto& list = t.outcome().step_backs;
      if (!list) list = std::make_shared<std::vector<action_t::step_back_t>>();
      list->emplace_back(g.unit, old_box, unit.cell_box);
    }
    // If the window around the caller gave nothing, the columns accepted by column_before are
    // tried, and after them any free box.
    box_t box{};
    if (!spawned.unit && find_free_box_near(r, unit, origin, size, column_before{unit.cell_box.x0}, box))
      spawned = r.system.call_reinforcement(unit, {box.x0, box.y0});
    if (!spawned.unit && find_free_box_near(r, unit, origin, size, [](const box_t&) { return true; }, box))
      spawned = r.system.call_reinforcement(unit, {box.x0, box.y0});
    if (!spawned.unit) return;
    LogPrint("battle call: unit %d calls unit %d", unit.info.kind, spawned.unit->info.kind);
  }
  auto& list = t.outcome().splits_and_calls;
  if (!list) list = std::make_shared<std::vector<action_t::split_call_t>>();
  list->emplace_back(g.unit, spawned.unit, spawned.opacity, unit.cell_box, spawned.unit->cell_box, g.call);
}

// Closes one target once all rows and pushes are done: falls and kills are counted, a revival is
// marked, and only a surviving enemy may split or call.
void settle_target(turn_t& t, target_t& g) {
  unit_t& target = *g.unit;
  response_t& record = g.record;
  if (!target.alive()) {
    if (g.alive_before) {
      record.flags |= response_t::kFell;
      t.unit_fell = true;
    }
    if (target.is_party() && g.alive_before) {
      const std::int32_t route = GetScriptVar("Route");
      // The script variable names one member through its race id: a Route of 3 matches race 30.
      const bool route_member = route >= 2 && route <= 6 && target.race_id == 10 * route;
      // Each try must first pass a one-in-four draw and then the gauge's own chance. The matching
      // member gets four tries that ignore the cap, others two that do not.
      for (int i = 0; i < (route_member ? 4 : 2); ++i)
        if (dear_engine_uniform() < 0.25) t.dear(route_member, false, false, kMemberFell, &record);
    } else if (!target.is_party()) {
      t.felled_enemy = true;
      // An enemy that was down already is not counted as a kill again, although felled_enemy above
      // is set for it too.
      if (g.alive_before) {
        target.flush_result();
        t.r.system.count_kill();
        // Set before the gauge is tried, so the fall of such an enemy already suppresses its own
        // raise.
        if (target.extra_flag) t.extra_enemy_fell = true;
        if (t.actor->is_party()) t.dear(false, t.extra_enemy_fell, false, kEnemyFelled, &record);
      }
    }
    return;
  }
  if (!g.alive_before) {
    record.flags |= response_t::kStoodUp;
  } else {
    const float danger = 0.2f * target.max_points[0];
    // Only the blow that crosses one fifth of the maximum counts: with 200 HP at most, going from
    // 50 to 30 passes the line at 40. It replaces a voice already set and does not add one.
    if (record.hp_after < danger && record.hp_before >= danger && record.voice_code != 0) record.voice_code = 30;
  }
  if (!target.is_party() && (g.split || g.call)) split_or_call(t, g);
}

// ---- one action ----

void resolve_one(resolution_t& r, std::size_t index) {
  // Settles one action from aiming to the actions it causes. The order matters: costs are paid
  // before the targets are found, all targets are finished before the chain is judged, and new
  // actions are inserted last because that invalidates references into the list.
  turn_t t{r, index, r.actions[index].actor.lock()};
  unit_t& actor = *t.actor;
  t.chained = t.was_chained = r.chain_armed;
  r.chain_armed = false;
  // Comes before the row is read anywhere below, since aiming may replace the whole action.
  if (r.actions[index].automatic) aim_automatic(r, r.actions[index], actor);
  action_t& action = t.action();
  if ((action.skill.flags_b & kRunSwap) && (actor.info.flags & 0x4u))
    action.skill.flags_b = (action.skill.flags_b & ~kResolutionRuns) | kRunsFar;
  // Using an item takes one from the stock and no HP or MP cost is charged.
  if (action.item) {
    if (auto user = ::gamedata::GetUserData()) user->AddItemCount(static_cast<std::uint32_t>(action.item->id), -1);
  } else if (action.hp_cost != 0 || action.mp_cost != 0) {
    // Paying HP cannot fell the actor: a cost of 50 with 30 HP left leaves 1.
    actor.set_points({std::max(1.0f, actor.points[0] - action.hp_cost), std::max(0.0f, actor.points[1] - action.mp_cost)});
  }
  if (r.grid) {
    // Fixed only now, because earlier actions of the turn may have moved the enemy side's first
    // column.
    const grid_t cell = action.absolute_target(*r.grid);
    action.target.cell = cell;
    action.target.cells = r.grid->area_cells(cell, action.skill.area, true);
    action.target.center = r.grid->cell_to_world(cell, false);
    action.grid_extent = r.grid->extent[side_enemy];
  } else {
    action.target.cells = {action.target.cell};
  }
  unit_refs_t targets = r.units ? find_targets(action, actor, *r.units) : unit_refs_t{};
  t.level = std::max(action.skill.level, actor.level);
  const std::vector<skill_row_t> rows = chain_rows(action.skill, t.level);
  std::int32_t dx = 0, dy = 0;
  for (const skill_row_t& row : rows)
    if (row.effect == 100) dx += static_cast<std::int32_t>(row.param), dy += row.param2;
  // The point lies ten pushes back against the total push: for one column from a target cell in
  // column 3 it is column -7. Units ahead in the push direction are farther from it and go first,
  // clearing the way for those behind.
  const grid_t reference = dx || dy ? grid_t{action.target.cell.x - 10 * dx, action.target.cell.y - 10 * dy}
                                    : action.target.cell;
  std::stable_sort(targets.begin(), targets.end(), farther_from_cell{reference});
  // The first target speaks for all, as find_targets keeps units of one side only.
  t.party_targets = !targets.empty() && targets.front()->is_party();
  // Built after the sorting, so that response i belongs to target i in the loop below.
  action.outcome = std::make_shared<responses_t>(targets);
  const std::int32_t dear_before = r.system.dear_value;
  const std::int32_t kills_before = r.system.kill_count;
  const actor_pairs_t actor_pairs = actor_pairs_t::of_unit(actor);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    target_t g{targets[i], t.outcome().responses[i], targets[i]->alive(), target_pairs_t::of_unit(*targets[i])};
    if (!actor.conditions.has(kCharge))
      if (std::shared_ptr<CEffect> lapsed = actor.take_granted_effect(kCharge)) t.action().lapsed_effect = lapsed;
    for (std::size_t step = 0; step < rows.size(); ++step) {
      if (!run_row(t, g, rows[step], step == 0, actor_pairs)) break;
      // Losing the connection ends the chain, so a miss on the first row keeps later rows from
      // taking effect on this target.
      if (!(g.record.flags & response_t::kConnects)) break;
    }
    // A target the first row missed is not pushed either.
    const bool missed = (g.record.flags & response_t::kDamageRow) && !(g.record.flags & response_t::kConnects);
    if (!missed) {
      for (const skill_row_t& row : rows)
        if (row.effect == 100) knock_back(t, g, row);
      // Runs after all pushes on the target, because the gap is measured from where they left it.
      for (std::size_t step = 0; step < rows.size(); ++step)
        if (rows[step].effect == 420) call_into_gap(t, g, rows[step], step == 0);
    }
    settle_target(t, g);
    // Taken last, so the mask includes what the chain added, cured or shook off.
    g.record.conditions_after = static_cast<std::int32_t>(g.unit->conditions.recompute_mask());
  }

  responses_t& outcome = t.outcome();
  // Goes by whose turn is being resolved, not by the actor, so a party member's counter-attack on
  // the enemy's turn does not count.
  const bool party_action = r.group == side_party;
  if (party_action && !t.hit_map.empty()) {
    // Looks for a living unit that the previous recorded action hit as well. This has to happen
    // before the list is rewritten further down.
    for (const std::weak_ptr<unit_t>& weak : last_hit_units()) {
      const std::shared_ptr<unit_t> unit = weak.lock();
      if (!unit || !unit->alive()) continue;
      const auto hit = std::find_if(t.hit_map.begin(), t.hit_map.end(), [&](const auto& e) { return e.first == unit; });
      if (hit == t.hit_map.end()) continue;
      // A step already set means the armed chain has raised the counter for this action, and it
      // must not rise twice.
      if (outcome.chain_step == 0) {
        t.raise_chain();
        outcome.chain_step = r.chain_counter;
      }
      t.dear(false, t.extra_enemy_fell, true, kFollowUp, nullptr);
      break;
    }
  }
  if (r.system.dear_value != dear_before) outcome.dear_after = r.system.dear_value;
  if (party_action) {
    if (r.system.kill_count != kills_before) outcome.kill_count_after = r.system.kill_count;
  } else if (!(t.damage_row && !t.any_damage)) {
    // On the enemy's turn the chain survives only an action that ran a damage row and dealt
    // nothing; one without a damage row breaks it as well.
    outcome.chain_break = true;
  }
  // A party action without hits empties the list too, while an enemy action without hits leaves it
  // as it was.
  if (!t.hit_map.empty() || party_action) {
    last_hit_units().clear();
    for (const auto& [unit, damage] : t.hit_map) last_hit_units().push_back(unit);
  }
  // The action was given a chain to continue but no damage row took it up, so the count starts
  // over.
  if (t.was_chained && t.chained) r.chain_counter = 0;
  if (t.felled_enemy) r.chain_armed = true;
  // The battle is judged only after a fall. A result of -1 or more drops every later action and
  // returns before counter-attacks or extra actions are added.
  if (t.unit_fell && r.system.judge_outcome() >= -1) {
    r.actions.erase(r.actions.begin() + static_cast<std::ptrdiff_t>(index) + 1, r.actions.end());
    return;
  }
  if ((t.felled_enemy || t.knocked || t.called) && r.units && r.grid) {
    std::int32_t first = INT32_MAX;
    first_enemy_column(*r.units, first);
    const std::int32_t old_first = r.grid->extent[side_enemy].x0;
    // No enemy found leaves the maximum in place and the columns alone. Otherwise the side is
    // moved to start at its nearest unit, though not before column 1.
    if (first != INT32_MAX && std::max(first, 1) != old_first) {
      r.grid->set_min_column(std::max(first, 1));
      const std::int32_t now = r.grid->extent[side_enemy].x0;
      // The shift is this action's own and the offset is the turn's total: starting from 1, with 2
      // before and 4 now, they are 2 and 3.
      outcome.column_shift = now - old_first;
      outcome.column_offset = now - r.start_first_column;
      // The recorded positions belong to the old columns, so they are taken anew just below.
      r.party_positions.reset();
    }
  }
  if (!r.party_positions && r.units && r.grid) {
    r.party_positions = std::make_shared<action_t::party_positions_t>();
    record_party_positions(*r.units, *r.grid, *r.party_positions);
  }
  outcome.party_positions = r.party_positions;

  const std::shared_ptr<unit_t> actor_ref = t.actor;
  const D3DXVECTOR3 ahead(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
  if (t.extra_action) {
    r.actions.insert(r.actions.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                     action_t(actor_ref, ahead, actor_ref->attack_row(), g_Random.Next(),
                              grid_t{actor_ref->cell_box.x0, actor_ref->cell_box.y0}, true, false, false, {0.0f, 0.0f},
                              nullptr));
  }
  // Every insertion goes to the same place, so the counters come before the extra action inserted
  // above, and the last counter-attacker in the list strikes first.
  if (!t.counter_attackers.empty() && t.countered_unit) {
    const box_t box = t.countered_unit->cell_box;
    // The middle cell of the box, rounded towards the far end: columns 3 to 4 give 3 + 2 / 2 = 4.
    const grid_t cell{box.x0 + (box.x1 - box.x0 + 1) / 2, box.y0 + (box.y1 - box.y0 + 1) / 2};
    for (const std::shared_ptr<unit_t>& unit : t.counter_attackers) {
      const bool done = std::any_of(r.countered.begin(), r.countered.end(),
                                    [&](const std::weak_ptr<unit_t>& w) { return w.lock() == unit; });
      // A unit that fell in this action no longer strikes back.
      if (done || !unit->alive()) continue;
      r.countered.push_back(unit);
      LogPrint("battle counter: unit %d counters unit %d", unit->info.kind, t.countered_unit->info.kind);
      r.actions.insert(r.actions.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                       action_t(unit, ahead, unit->attack_row(), g_Random.Next(), cell, false, true, false,
                                {0.0f, 0.0f}, nullptr));
    }
  }
}

}  // namespace

// Resolves a side's turn and returns whether the dear request was accepted. That takes the party's
// turn, a gauge of at least 1 and at least one action.
bool action_t::resolve(phase_host_t& system, std::vector<action_t>& actions, int group, bool dear_request) {
  resolution_t r{system, actions, group, system.units(), system.grid()};
  // Comes before the first action, so the snapshot shows the conditions as the turn began.
  if (r.units) snapshot_conditions(*r.units, group);
  const bool accepted = group == side_party && dear_request && std::max(system.dear_value, 0) >= 1 && !actions.empty();
  if (accepted && !system.dear_active) system.set_dear_active(true);
  if (group == side_party) {
    const std::int32_t length = system.chain_length();
    // A length of 3 carries on from 3, whereas 5 or more starts again from 0. In both cases the
    // chain is armed, so the first action can continue it.
    r.chain_counter = length < 5 ? length : 0;
    r.chain_armed = length > 0;
  }
  if (r.grid) r.start_first_column = r.grid->extent[side_enemy].x0;
  // The size is read again on every pass, since resolving an action may insert others behind it or
  // erase the rest.
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const std::shared_ptr<unit_t> actor = actions[i].actor.lock();
    // A unit gone from the battle, or fallen earlier in the turn, no longer acts.
    if (!actor || !actor->alive()) continue;
    resolve_one(r, i);
  }
  return accepted;
}

}  // namespace velmora::battle
