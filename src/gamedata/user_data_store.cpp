// The store's life: the holder with its pending payload, making and ending stores, the
// members, money, the almighty counter, status and the battle records.
#include "gamedata/user_data_store.h"

#include <algorithm>
#include <cfloat>
#include <climits>

#include "core/value/binary_value_parse.h"
#include "gamedata/bt_tables.h"
#include "gamedata/game_names.h"
#include "script/script_system.h"

namespace velmora {

namespace {

constexpr std::int32_t kMaxMoney = 99999999;

// The store is held weakly so that the holder does not keep it alive. The payload carries the
// party from one store's destructor to the next store's constructor.
struct user_data_holder_t {
  std::vector<std::uint8_t> pending;
  std::weak_ptr<user_data_t> live;
};

user_data_holder_t& holder() {
  static auto* h = new user_data_holder_t;  // outlives every store
  return *h;
}

std::int32_t g_levelCap = 99;

// The script host's state (null while no script host runs).
lua_State* host_state() {
  ScriptStack* stack = GetScriptStack();
  return stack ? stack->lua.State() : nullptr;
}

// Hands a new object to the script host: it co-owns it until the script side collects it.
// The stack is left as it was.
void push_to_host(lua::full_userdata_t& object) {
  // Without a script host nothing takes a share, and the object lives only as long as its C++
  // owners.
  if (lua_State* L = host_state()) {
    lua::stack_guard_t guard(L);
    object.push(L);
  }
}

// Takes 64 bits so that callers can add two 32-bit amounts without wrapping before the clamp.
std::int32_t clamp_money(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaxMoney));
}

}  // namespace

// Recursive because locked functions call each other: clear_players_exist holds it while
// get_user_data takes it again, and the constructor takes it a third time. It is never deleted, so
// a store that dies during program exit can still lock it.
std::recursive_mutex& user_data_lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

std::int32_t get_level_cap() { return g_levelCap; }
void set_level_cap(std::int32_t level) { g_levelCap = std::clamp(level, 1, 99); }

// The weak pointer is set only after the constructor has returned. While a store is reading its
// payload, live_user_data still gives null, and a call back into this function would make another
// store.
std::shared_ptr<user_data_t> get_user_data() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  std::shared_ptr<user_data_t> store = holder().live.lock();
  if (!store) {
    store = std::make_shared<user_data_t>();
    holder().live = store;
  }
  return store;
}

// Scripts may go on holding the old store after this. Detaching it keeps its destructor from
// writing a payload later, which would bring the old party back into the next store. Only the
// values in reset_values are cleared; the old store keeps its units and stock until it dies.
void reset_user_data() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  if (std::shared_ptr<user_data_t> store = holder().live.lock()) {
    store->reset_values();
    store->detach();
  }
  holder().live.reset();
  holder().pending.clear();
  g_levelCap = 99;
}

std::shared_ptr<user_data_t> live_user_data() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  return holder().live.lock();
}

// Returns a copy. The constructor takes the payload away, so the state of a living store is not in
// here until that store is destroyed.
std::vector<std::uint8_t> pending_user_data() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  return holder().pending;
}

// A store that already lives does not read this, and its destructor replaces it unless the store
// was detached. Call reset_user_data first and this second, because the reset also clears the
// payload.
void set_pending_user_data(std::vector<std::uint8_t> payload) {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  holder().pending = std::move(payload);
}

// Works when no store lives, too: get_user_data loads the pending payload, the flags are changed,
// and the store's destructor writes the payload again once its last owner is gone.
void clear_players_exist() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  std::shared_ptr<user_data_t> store = get_user_data();
  std::vector<std::int32_t> ids;
  for (const auto& [id, storage] : store->units()) ids.push_back(id);
  for (std::int32_t id : ids)
    if (auto unit = store->find_player(static_cast<std::uint32_t>(id))) unit->set_exist(false);
}

user_data_t::user_data_t() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  // The payload is taken out of the holder, so no second store can start from the same data.
  std::vector<std::uint8_t> pending = std::move(holder().pending);
  holder().pending.clear();
  if (!pending.empty()) {
    binary_value::document_t root;
    binary_value::parse(root, pending);
    // A payload whose root is not an object is dropped, and the store keeps its default values.
    if (root.is_object()) read_sections(root);
  }
  loaded_ = true;
  // The names of skills follow the ranks their owners have reached while a party lives.
  battle::set_skill_namer([](std::int32_t skill) -> std::optional<std::string> {
    // The store is looked up at each call instead of being captured, so the namer can stay
    // registered after this store dies. It then gives no name until another store lives.
    std::shared_ptr<user_data_t> live = holder().live.lock();
    if (!live) return std::nullopt;
    std::string name;
    return live->GetSkillName(name, skill, gamedata::kOwnerLevel);
  });
}

// The last owner is gone by now, so holder().live no longer yields this store, and get_user_data
// called from write_sections would make a new one. A detached store writes nothing.
user_data_t::~user_data_t() {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  if (loaded_) {
    binary_value::writer_t writer;
    write_sections(writer);
    holder().pending = writer.finish();
  }
}

// Assigning fresh records also puts max_enemy_rows back to 3, not 0. Units and stock are left
// alone.
void user_data_t::reset_values() {
  money_ = quest_ = almighty_ = 0;
  records_ = battle_records_t{};
}

// The storage in units_ is the lasting record; the unit_data_t is a handle built over it on
// demand. Its weak pointer makes all callers share one handle while any of them holds it, and a
// later call builds a new one over the same data.
std::shared_ptr<unit_data_t> user_data_t::find_player(std::uint32_t unit) {
  auto it = units_.find(static_cast<std::int32_t>(unit));
  if (it == units_.end()) return nullptr;
  if (auto live = it->second->live.lock()) return live;
  const race_row_t* race = find_race_row(static_cast<std::int32_t>(unit));
  if (!race) return nullptr;  // the race left the table: nothing to build the member from
  auto member = std::make_shared<unit_data_t>(shared_self(), it->second, *race);
  it->second->live = member;
  return member;
}

std::shared_ptr<unit_data_t> user_data_t::find_or_create_player(std::uint32_t unit) {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  if (auto member = find_player(unit)) return member;
  // The record exists but its race row is gone. Returning null here keeps the stored member from
  // being overwritten by a blank one.
  if (units_.count(static_cast<std::int32_t>(unit))) return nullptr;
  // New records are made for party races only, whereas find_player accepts any race row for a
  // record that is already there.
  const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit));
  if (!race) return nullptr;
  auto storage = std::make_shared<unit_storage_t>();
  auto member = std::make_shared<unit_data_t>(shared_self(), storage, *race);
  // Set before the member is handed out, so that the next find_player returns this same object and
  // not a second handle.
  storage->live = member;
  units_[static_cast<std::int32_t>(unit)] = storage;
  push_to_host(*member);
  return member;
}

namespace lua {
std::shared_ptr<user_data_t> cast_user_data(const std::shared_ptr<full_userdata_t>& object) {
  return std::dynamic_pointer_cast<user_data_t>(object);
}
std::shared_ptr<unit_data_t> cast_unit_data(const std::shared_ptr<full_userdata_t>& object) {
  return std::dynamic_pointer_cast<unit_data_t>(object);
}
}  // namespace lua

// The list shares ownership, so its units stay valid after the lock is released and whatever later
// happens to the map. Records whose race row is gone are left out.
std::vector<std::shared_ptr<unit_data_t>> user_data_t::recorded_units(bool existing_only) {
  std::lock_guard<std::recursive_mutex> guard(user_data_lock());
  std::vector<std::shared_ptr<unit_data_t>> out;
  for (const auto& [id, storage] : units_)
    if (auto unit = find_player(static_cast<std::uint32_t>(id)); unit && (!existing_only || unit->exist()))
      out.push_back(std::move(unit));
  return out;
}

void user_data_t::push_units(lua_State* L, bool existing_only) {
  // The index is taken once, before any push, because each unit then lies above the table.
  // lua_rawseti pops it again, so the stack ends at the height it had.
  const int table = lua_gettop(L);
  int key = 0;
  for (const std::shared_ptr<unit_data_t>& unit : recorded_units(existing_only)) {
    unit->push(L);
    lua_rawseti(L, table, ++key);
  }
}

// The ids are copied first, so units that f adds are not visited. The exist flag is read just
// before each call, so a change f makes to a later unit does count. The local pointer keeps the
// unit alive while f runs.
void user_data_t::walk_units(bool existing_only, const std::function<void(unit_data_t&)>& f) {
  std::vector<std::int32_t> ids;
  for (const auto& [id, storage] : units_) ids.push_back(id);
  for (std::int32_t id : ids) {
    std::shared_ptr<unit_data_t> unit = find_player(static_cast<std::uint32_t>(id));
    if (unit && (!existing_only || unit->exist())) f(*unit);
  }
}

void user_data_t::for_each_existing_unit(const std::function<void(unit_data_t&)>& f) { walk_units(true, f); }

// Adds to what the pair already holds, so the caller sets the starting values. Each worn piece
// counts, copies included: two lapis with 0.1 in bonus[1] raise the first rate by 0.2.
void user_data_t::sum_party_equip_bonus(std::pair<double, double>& rates) {
  walk_units(true, [&](unit_data_t& unit) {
    auto add = [&](std::uint32_t id) {
      const equip_head_t* head = find_equip_head(id);
      if (head && head->bonus_type == 4) {
        rates.first += head->bonus[1];
        rates.second += head->bonus[2];
      }
    };
    add(unit.weapon());
    for (std::uint32_t id : unit.lapis())
      if (id != 0) add(id);
  });
}

// Valid places are 0 to 5. A negative number passed in becomes a large unsigned one and gives -1
// as well.
std::int32_t user_data_t::CheckPlayerIndex(std::uint32_t index) {
  return index < 6 ? static_cast<std::int32_t>(index) : -1;
}

std::string user_data_t::IdToName(std::int32_t id) { return battle::id_to_name(id); }
std::string user_data_t::IdToComment(std::int32_t id) { return battle::id_to_comment(id); }

// The rates are not summed. The direction with more pieces wins, and its strongest piece sets the
// ratio: -0.5 and -0.25 against a single +1.0 give 0.5. Equal numbers on both sides give 1.0,
// whatever their strength.
double user_data_t::GetEncountRatio() {
  int lower = 0, higher = 0;
  float min = 0.0f, max = 0.0f;
  walk_units(true, [&](unit_data_t& unit) {
    auto look = [&](std::uint32_t id) {
      const equip_head_t* head = find_equip_head(id);
      if (!head || head->bonus_type != 4) return;
      const float v = head->bonus[0];
      if (v < 0.0f) ++lower, min = std::min(min, v);
      if (v > 0.0f) ++higher, max = std::max(max, v);
    };
    look(unit.weapon());
    for (std::uint32_t id : unit.lapis()) look(id);
  });
  // Tested before the counts are compared, so one piece below -100 gives 0 even when more pieces
  // raise the ratio.
  if (min < -100.0f) return 0.0;
  if (lower > higher) return static_cast<double>(min) + 1.0;
  if (higher > lower) return static_cast<double>(max) + 1.0;
  return 1.0;
}

std::int32_t user_data_t::GetMaxMoney() { return kMaxMoney; }

std::int32_t user_data_t::SetMoney(std::int32_t amount) {
  const std::int32_t old = money_;
  money_ = clamp_money(amount);
  return money_ - old;
}

// Returns the change really made: 99999990 plus 20 stops at 99999999 and returns 9.
std::int32_t user_data_t::AddMoney(std::int32_t delta) {
  const std::int32_t old = money_;
  money_ = clamp_money(static_cast<std::int64_t>(money_) + delta);
  return money_ - old;
}

// Looks at the upper bound only; a delta that would take the money below 0 is not reported.
bool user_data_t::IsMoneyOverflow(std::int32_t delta) { return static_cast<std::int64_t>(money_) + delta > kMaxMoney; }

// Takes no value but moves one step on each call, 0 to 1 to 2, and then stays at 2.
std::int32_t user_data_t::SetAlmighty() {
  if (almighty_ < 2) ++almighty_;
  return almighty_;
}

bool user_data_t::IsExistPlayer(std::uint32_t unit) {
  if (!units_.count(static_cast<std::int32_t>(unit))) return false;
  auto member = find_player(unit);
  return member && member->exist();
}

// Switching a unit on creates its record if needed. Switching off never creates one, so a unit
// without a record gives false.
bool user_data_t::SetExistPlayer(std::uint32_t unit, bool exist) {
  auto member = exist ? find_or_create_player(unit) : find_player(unit);
  if (!member) return false;
  member->set_exist(exist);
  return true;
}

std::int32_t user_data_t::GetPlayerNum() {
  std::int32_t count = 0;
  walk_units(true, [&](unit_data_t&) { ++count; });
  return count;
}

// The index counts existing members from 0 in ascending id: with 1, 3 and 4 existing, index 1
// gives 3. An index outside the party gives 0.
std::uint32_t user_data_t::GetPlayerID(std::int32_t index) {
  std::uint32_t found = 0;
  std::int32_t i = 0;
  walk_units(true, [&](unit_data_t& unit) {
    if (i++ == index) found = unit.id();
  });
  return found;
}

// A party race without a record is treated as level 1. If level 1 needs 10 in total and level 2
// needs 40, the answer is 40, or 30 when only the remainder is asked for. A level cap of 1 leaves
// no next level, hence 0.
std::int32_t user_data_t::GetNextExp(std::uint32_t unit, bool remaining) {
  if (auto member = find_player(unit)) return member->next_exp(remaining);
  if (!find_party_race_row(static_cast<std::int32_t>(unit))) return 0;
  if (get_level_cap() < 2) return 0;
  const std::int32_t e = get_exp_for_level(2);
  return remaining ? std::max(e - get_exp_for_level(1), 0) : e;
}

// The output is cleared first, so a unit that is neither recorded nor a party race leaves default
// values instead of the caller's old ones.
unit_status_t& user_data_t::GetStatus(unit_status_t& out, std::uint32_t unit) {
  out = unit_status_t{};
  if (auto member = find_player(unit)) {
    out = member->get_status();
  } else if (const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit))) {
    out = compute_race_status(*race, party());
  }
  return out;
}

namespace {

// A party race without a record, previewed with a weapon and one lapis slot.
unit_status_t preview_race(const race_row_t& race, std::uint32_t weapon, std::uint32_t slot, std::uint32_t lapis,
                           bool set_slot, const party_values_t& party) {
  const exp_row_t* first = find_exp_row(1);
  const std::int32_t exp = first && first->total >= 1 ? first->total : 0;
  const weapon_row_t* row = id_kind(weapon) == kKindWeapon ? find_weapon_row(static_cast<std::int32_t>(weapon)) : nullptr;
  // The weapon's holes decide how many lapis count. With 3 holes the race's first three are used
  // and a preview for slot 3 changes nothing; without a weapon row there are no slots.
  lapis_list_t slots(row ? static_cast<std::size_t>(std::clamp(row->holes, 0, 8)) : 0);
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint32_t>(race.equip.lapis[i]);
  if (set_slot && slot < slots.size()) slots[slot] = lapis;
  return compute_unit_status(race, 1, exp, weapon, slots, FLT_MAX, FLT_MAX, party);
}

}  // namespace

unit_status_t& user_data_t::GetStatusWithLapis(unit_status_t& out, std::uint32_t unit, std::uint32_t slot,
                                               std::uint32_t lapis) {
  out = unit_status_t{};
  if (auto member = find_player(unit)) {
    out = member->status_with_lapis(slot, lapis);
  } else if (const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit))) {
    out = preview_race(*race, static_cast<std::uint32_t>(race->equip.weapon), slot, lapis, true, party());
  }
  return out;
}

unit_status_t& user_data_t::GetStatusWithWeapon(unit_status_t& out, std::uint32_t unit, std::uint32_t weapon) {
  out = unit_status_t{};
  if (auto member = find_player(unit)) {
    out = member->status_with_weapon(weapon);
  } else if (const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit))) {
    // With set_slot false the two zeros are ignored, and the race's own lapis fill the holes of
    // the weapon being previewed.
    out = preview_race(*race, weapon, 0, 0, false, party());
  }
  return out;
}

bool user_data_t::IsPoison(std::uint32_t unit) {
  auto member = find_player(unit);
  return member && member->is_poison();
}

double user_data_t::SetPoisonDamage(std::uint32_t unit, double rate) {
  auto member = find_player(unit);
  return member ? member->set_poison_damage(rate) : 0.0;
}

void user_data_t::ResetBad(std::uint32_t unit) {
  // Unit 0 means every recorded unit, including those whose exist flag is off, unlike the party
  // totals. ResetStatus treats 0 the same way.
  if (unit == 0) return walk_units(false, [](unit_data_t& u) { u.reset_bad(); });
  if (auto member = find_player(unit)) member->reset_bad();
}

void user_data_t::ResetStatus(std::uint32_t unit, bool also_bad) {
  if (unit == 0) return walk_units(false, [&](unit_data_t& u) { u.reset_status(also_bad); });
  if (auto member = find_player(unit)) member->reset_status(also_bad);
}

std::int32_t user_data_t::GetHuntCount(std::int32_t race) {
  auto it = records_.hunt.find(race);
  return it == records_.hunt.end() ? 0 : it->second;
}

}  // namespace velmora

namespace gamedata {

std::shared_ptr<CUserData> GetUserData() {
  std::lock_guard<std::recursive_mutex> guard(velmora::user_data_lock());
  // A store that was already living has another owner, so a use count of 1 marks a new one.
  // Without a script host it dies with the caller's pointer, and the party passes through the
  // pending payload to the next call.
  std::shared_ptr<velmora::user_data_t> store = velmora::get_user_data();
  // A store made just now is handed to the script host too, which keeps it between the
  // one-answer calls of the access functions until the script side collects it.
  if (store.use_count() == 1) velmora::push_to_host(*store);
  return store;
}

}  // namespace gamedata
