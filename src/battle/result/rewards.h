// What a battle earns: the tallies every defeated enemy adds to, and the settlement that,
// once per battle, counts the battle in the party's records, writes the units back and,
// after a victory, pays money and experience and rolls the drops. Drops are drawn from
// decks of 1000 bits per chance (of every 1000 draws at a chance t/1000 exactly t hit), which
// last as long as the program.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "battle/result/battle_hook.h"
#include "gamedata/bt_rows.h"

namespace velmora {
class user_data_t;
}

namespace velmora::battle {

using drop_tally_t = std::map<float, std::int32_t>;  // probability (or weight) -> count

struct reward_tallies_t {
  std::map<std::int32_t, drop_tally_t> defeats_by_level;  // enemy level -> weight -> count
  std::map<std::int32_t, drop_tally_t> defeats_by_race;   // btRace id -> weight -> count
  std::map<std::int32_t, drop_tally_t> extra_drops;       // item id -> probability -> count
  bool results_pending = false;
};

struct growth_t {
  std::int32_t exp = 0;
  std::int32_t level_before = 0;
  std::int32_t level_after = 0;
  std::vector<std::int32_t> skills;  // newly learnt, ascending
};

// An item that dropped: its id (the first field of its weapon, lapis or item row) and count.
struct dropped_item_t {
  std::int32_t item = 0;
  std::int32_t count = 0;
};

struct result_t {
  static constexpr std::int32_t kShown = INT32_MIN;
  std::int32_t money_gained = 0;
  std::int32_t money_before = 0;
  std::int32_t money_after = 0;
  std::map<std::int32_t, growth_t> growth;
  std::vector<dropped_item_t> drops;  // items first, each group by descending order value
};

// The battle's side of the settlement.
struct settle_input_t {
  std::int32_t outcome = -3;
  user_data_t* party = nullptr;
  std::function<void()> write_back;  // every unit writes its state into the party record
  hook_figures_t figures;            // for "btl_lapis_spall"
  lua_State* script = nullptr;       // the hook's state; null: the script host's
};

// Weight 0.5 with the half-reward flag, else 1; the party's hunt count of the race grows.
void record_defeat(reward_tallies_t& tallies, user_data_t* party, const race_row_t& race, std::int32_t level,
                   bool half_reward);

// Once per battle (while results are pending): records and write-back; after a victory the
// result record, else none.
std::unique_ptr<result_t> settle_rewards(reward_tallies_t& tallies, const settle_input_t& input);

// The process-wide generators of the drops and of the special item, and the decks.
std::mt19937& drop_engine();
std::mt19937& special_item_engine();
std::map<std::int32_t, std::vector<bool>>& drop_decks();
// A bit from the deck of `threshold` (1..1000), refilled and shuffled three times when empty.
bool draw_from_deck(std::int32_t threshold);

constexpr std::int32_t kSpecialItem = 0x04F00001;

}  // namespace velmora::battle
