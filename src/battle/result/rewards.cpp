/*
 * Counts defeats during a battle and turns them into experience, money and items at its end.
 * record_defeat fills the tallies; settle_rewards uses them once, updating the battle records for
 * any of the three outcomes but paying for a win alone. Money and experience are paid first, then
 * the drops are drawn, and last a script hook may add a special item. The random engines and drop
 * decks are static, so their state carries over from one battle to the next.
 */
#include "battle/result/rewards.h"

#include <algorithm>
#include <cfloat>

#include "battle/battle_helpers.h"
#include "battle/enemy/think_random.h"
#include "core/random.h"
#include "gamedata/bt_tables.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

namespace {

// Maps the engine's 32-bit output to 0 up to but excluding 1.
double uniform(std::mt19937& engine) { return static_cast<double>(engine()) * (1.0 / 4294967296.0); }

// Sorted because pay_experience searches the earlier list with a binary search.
std::vector<std::int32_t> skill_ids(const unit_data_t& unit) {
  std::vector<std::int32_t> ids;
  unit.collect_skill_ids(ids, 3);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// One table's dropped items with their order values.
struct listed_t {
  std::int32_t item;
  std::int32_t order;
  std::int32_t count;
};

// Splits the whole sum evenly among existing units below the level cap; units at the cap take no
// share and do not reduce the others'.
void pay_experience(user_data_t& party, double exp, result_t& result) {
  std::vector<std::shared_ptr<unit_data_t>> recipients;
  const std::int32_t cap = get_level_cap();
  for (const auto& unit : party.recorded_units(true))
    if (unit->exist() && unit->level() < cap) recipients.push_back(unit);
  if (recipients.empty()) return;
  std::int32_t share = 0;
  // A positive sum pays each at least 1: 100 over 3 units gives 33 each, 2 over 5 rounds to 0 and
  // gives 1.
  if (exp > 0) share = std::max(round_half_even(exp / static_cast<double>(recipients.size())), 1);
  for (const auto& unit : recipients) {
    growth_t growth;
    // Must be taken before add_exp, or new skills could not be told from old ones.
    const std::vector<std::int32_t> before = skill_ids(*unit);
    growth.exp = share;
    growth.level_before = unit->level();
    unit->add_exp(share);
    growth.level_after = unit->level();
    if (growth.level_after != growth.level_before) {
      for (std::int32_t id : skill_ids(*unit))
        if (!std::binary_search(before.begin(), before.end(), id)) growth.skills.push_back(id);
    }
    result.growth[static_cast<std::int32_t>(unit->id())] = std::move(growth);
  }
}

}  // namespace

std::mt19937& drop_engine() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

// A separate engine, so rolls for the special item leave the drop sequence untouched.
std::mt19937& special_item_engine() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

std::map<std::int32_t, std::vector<bool>>& drop_decks() {
  static std::map<std::int32_t, std::vector<bool>> decks;
  return decks;
}

// Draws without replacement from 1000 shuffled bits of which `threshold` are true. A threshold of
// 50 thus gives exactly 50 hits in each full deck, and a run of misses raises the odds of the next
// draws. Each threshold has its own deck, shared by all items with that chance.
bool draw_from_deck(std::int32_t threshold) {
  threshold = std::clamp(threshold, 1, 1000);
  std::vector<bool>& deck = drop_decks()[threshold];
  if (deck.empty()) {
    deck.assign(1000, false);
    std::fill(deck.begin(), deck.begin() + threshold, true);
    for (int i = 0; i < 3; ++i) engine_shuffle(deck, drop_engine());
  }
  const bool bit = deck.back();
  deck.pop_back();
  return bit;
}

void record_defeat(reward_tallies_t& tallies, user_data_t* party, const race_row_t& race, std::int32_t level,
                   bool half_reward) {
  // Both weights are exact in binary, so they work as float map keys.
  const float weight = half_reward ? 0.5f : 1.0f;
  ++tallies.defeats_by_level[level][weight];
  ++tallies.defeats_by_race[race.id][weight];
  if (race.id != 0 && party) ++party->records().hunt[race.id];
}

std::unique_ptr<result_t> settle_rewards(reward_tallies_t& tallies, const settle_input_t& input) {
  // The flag is cleared before anything is recorded or paid, so a second call does nothing.
  if (!tallies.results_pending) return nullptr;
  tallies.results_pending = false;
  user_data_t* party = input.party;
  if (party) {
    battle_records_t& records = party->records();
    if (input.outcome == 1) ++records.win;
    if (input.outcome == -1) ++records.lose;
    if (input.outcome == 0) ++records.escape;
  }
  // Runs for every outcome and before any reward is added to the party.
  if (input.write_back) input.write_back();
  if (input.outcome != 1) return nullptr;
  auto result = std::make_unique<result_t>();

  double exp_sum = 0, money_sum = 0;
  for (const auto& [level, counts] : tallies.defeats_by_level) {
    const exp_row_t* row = nullptr;
    for (const exp_row_t& r : exp_rows())
      if (r.level == level) {
        row = &r;
        break;
      }
    if (!row) continue;
    for (const auto& [w, n] : counts) {
      // Two full defeats and one half defeat at 40 experience give 80 + 20 = 100.
      exp_sum += w * row->exp * n;
      money_sum += w * row->money * n;
    }
  }

  // Works on a copy, keyed by item and then by chance. Equal chances add up their counts;
  // different ones are rolled separately.
  std::map<std::int32_t, drop_tally_t> drops = tallies.extra_drops;
  for (const auto& [race_id, counts] : tallies.defeats_by_race) {
    const race_row_t* race = find_race_row(race_id);
    if (!race || race->is_party()) continue;
    for (const auto& [w, n] : counts)
      for (const race_drop_t& slot : race->drops) {
        if (slot.item == 0) continue;
        // A rate of 5000000 gives 0.5, or 0.25 for a half-reward defeat.
        const float p = static_cast<float>(static_cast<double>(slot.rate) / 100 / 100000 * w);
        drops[slot.item][p] += slot.count * n;
      }
  }
  if (party)
    for (const drop_row_t& row : find_drop_rows(party->GetQuest()))
      for (const drop_entry_t& slot : row.entries)
        if (slot.item != 0) drops[slot.item][slot.probability] += slot.count;

  std::pair<double, double> rates{1.0, 1.0};
  if (party) party->sum_party_equip_bonus(rates);

  const double money = money_sum * rates.second;
  // Any positive sum pays at least 1, even if it rounds to 0.
  const std::int32_t payment = money > 0 ? std::max(round_half_even(money), 1) : 0;
  if (party) {
    result->money_before = party->GetMoney();
    party->AddMoney(payment);
    result->money_after = party->GetMoney();
  }
  result->money_gained = payment;
  if (party) pay_experience(*party, exp_sum * rates.first, *result);

  std::vector<listed_t> weapons, lapis, items;
  for (const auto& [id, chances] : drops) {
    // The first table that knows the id decides the list; an id found in none is skipped before
    // any draw.
    const weapon_row_t* weapon = find_weapon_row(id);
    const lapis_row_t* gem = weapon ? nullptr : find_lapis_row(id);
    const item_row_t* item = weapon || gem ? nullptr : find_item_row(id);
    if (!weapon && !gem && !item) continue;
    double bonus = 0;
    if (party) {
      // An item the party has none of gets 0.1, one not yet collected 0.2 more, so 0.3 at most.
      if (party->GetItemCount(static_cast<std::uint32_t>(id), true) <= 0) bonus = 0.1;
      if (!party->IsItemCollect(static_cast<std::uint32_t>(id))) bonus += 0.2;
    }
    std::int32_t dropped = 0;
    for (const auto& [p, n] : chances) {
      if (p <= 0) continue;
      // Chances above 0.99 count as certain and take nothing from the decks.
      if (p > 0.99f) {
        dropped += n;
        bonus = 0;
        continue;
      }
      const std::int32_t threshold = std::max(round_half_even(static_cast<double>(p) * 1000), 1);
      for (std::int32_t i = 0; i < n; ++i) {
        // The bonus is a second try when the deck misses. It applies to the first roll alone,
        // which is the item's lowest positive chance, as the map is in ascending order.
        if (draw_from_deck(threshold) || (bonus > 0 && bonus > uniform(drop_engine()))) ++dropped;
        bonus = 0;
      }
    }
    if (dropped <= 0 || !party) continue;
    // The result lists the count the party took, which is what AddItemCount returns, not the count
    // drawn.
    const std::int32_t taken = party->AddItemCount(static_cast<std::uint32_t>(id), dropped);
    if (taken <= 0) continue;
    if (weapon) weapons.push_back({id, weapon->file_position, taken});
    else if (gem) lapis.push_back({id, gem->file_position, taken});
    else items.push_back({id, item->file_position, taken});
  }

  hook_answer_t answer;
  if (lua_State* L = hook_state(input.script)) {
    const hook_figures_t& f = input.figures;
    answer = read_hook_answer("btl_lapis_spall", call_btl_lapis_spall(L, f.group, f.party_level, f.enemy_level,
                                                                      f.party_count, f.enemy_count));
  }
  if (answer.answered) {
    bool special = false;
    // Numbers are tested first because Lua counts 0 as true. A number is a percentage, so 25 wins
    // on rolls below about 0.25; any other value decides by its truth.
    if (answer.is_number) {
      const double chance = answer.number / 100;
      // Without the test for a positive chance, the added epsilon would let a chance of 0 win on a
      // roll of exactly 0.
      special = chance > 0 && chance + DBL_EPSILON > uniform(special_item_engine());
    } else {
      special = answer.is_true;
    }
    if (special && party && find_item_row(kSpecialItem)) {
      const std::int32_t taken = party->AddItemCount(kSpecialItem, 1);
      if (taken > 0) items.push_back({kSpecialItem, find_item_row(kSpecialItem)->file_position, taken});
    }
  }

  for (std::vector<listed_t>* list : {&weapons, &lapis, &items}) {
    std::stable_sort(list->begin(), list->end(), [](const listed_t& a, const listed_t& b) { return a.order < b.order; });
    for (const listed_t& entry : *list) result->drops.push_back({entry.item, entry.count});
  }
  // The reversal puts items first, then lapis, then weapons, each from the highest order value
  // down: weapons 1 and 2, lapis 5 and item 7 come out as 7, 5, 2, 1.
  std::reverse(result->drops.begin(), result->drops.end());
  return result;
}

}  // namespace velmora::battle
