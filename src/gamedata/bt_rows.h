// The records of the game-data tables as they lie in their files: little-endian words,
// each row exactly its table's record size. Words no code of the game reads keep their
// place as raw words so that rows copy whole.
#pragma once

#include <cstdint>
#include <type_traits>

namespace velmora {

// Game-object kinds: the top byte of an id.
constexpr std::uint32_t id_kind(std::uint32_t id) { return id >> 24; }
constexpr std::uint32_t kKindWeapon = 0x01;
constexpr std::uint32_t kKindLapis = 0x03;
constexpr std::uint32_t kKindItem = 0x04;
constexpr std::uint32_t kKindUsableItem = 0x05;

// btRace base rows: rows flagged relative (bits 1 and 2) add one of these.
constexpr std::int32_t kRaceBase0 = 0xFFFFF0;
constexpr std::int32_t kRaceBase1 = 0xFFFFF1;

// One drop of an enemy race: rate in units of 1/10,000,000.
struct race_drop_t {
  std::int32_t item;
  std::int32_t count;
  std::int32_t rate;
};

struct race_row_t {
  std::int32_t id;
  std::uint32_t flags2;         // copied into the status record
  std::uint32_t flags;          // bit 0 party race, bit 1/2 relative to base row 0/1
  std::int32_t target_weight;   // party races: how often the enemy counts the unit
  std::int32_t activity;        // enemies: activity refill
  std::int32_t element;         // 0..5
  std::int32_t base_level;
  float base[6];                // max HP, max MP, attack, guard, magic, shield at the base level
  float add[6];                 // per-level addend
  float mul[6];                 // per-level multiplier
  // Bytes 100-135: party races hold their default equipment, enemy races their drops.
  union {
    struct {
      std::int32_t weapon;
      std::int32_t lapis[8];
    } equip;
    race_drop_t drops[3];
  };
  std::int32_t file_position;

  bool is_party() const { return (flags & 1u) != 0; }
};

// The 60 bytes that weapons and lapis share.
struct equip_head_t {
  std::int32_t id;
  std::uint32_t flags;          // bit 1 may be equipped
  std::uint32_t unused;
  std::int32_t value1, value2;  // copied into the item record
  std::int32_t stock_limit;
  std::int32_t bonus_type;      // 1 HP/MP, 2 combat, 3 element, 4 field, 5 keyed values
  float bonus[8];
};

struct weapon_row_t {
  equip_head_t head;
  float element_offense[6];
  float element_defense[6];
  std::int32_t attack_skill;
  std::int32_t reach;
  std::int32_t area;
  std::int32_t owner;           // exclusive owner unit id, 0 none
  std::int32_t holes;
  std::int32_t file_position;
};

struct lapis_row_t {
  equip_head_t head;
  std::int32_t skill;           // the skill the lapis grants
  std::int32_t file_position;
};

struct item_row_t {
  std::int32_t id;
  std::uint32_t flags;          // bit 0 usable
  std::uint32_t battle_flags;   // bit 0 listed in battle
  std::int32_t value1, value2;
  std::int32_t stock_limit;
  std::int32_t file_position;
};

struct skill_row_t {
  std::int32_t id;
  std::uint32_t flags_a;        // bit 0 hidden, bit 1 granted by lapis, bit 2 usable outside battle
  std::uint32_t flags_b;        // bit 0 not collected, 1 fallen, 2 party side, 3 user, 4 others ...
  std::int32_t owner;
  std::int32_t level;           // required level of this rank
  float hp_cost;
  float mp_cost;
  std::int32_t activity;
  std::int32_t bonus;           // shown after the name as "%+d"
  std::int32_t power;
  std::int32_t icon;
  std::int32_t reach;
  std::int32_t area;
  std::int32_t effect;
  std::uint32_t param;          // condition mask of a cure; x offset of a move
  std::int32_t param2;          // y offset of a move
  double value;
  double factor;
  double extra;                 // a condition's turn shift; a party unit's activity-change chance
  double chance;                // a condition's chance (NaN: the condition's own)
  std::int32_t chain;           // chained skill id
  char motion[16];              // the skill's motion name, zero-terminated (empty: none)
  std::int32_t preeffect;       // the hit effect id; -1: the acting unit's default
  std::int32_t effect_id;       // the effect of the skill's motion entries; 0: none
  std::int32_t file_position;
};

struct exp_row_t {
  std::int32_t level;
  std::int32_t total;           // negative: left out of the level index
  double exp;                   // experience for defeating an enemy of this level
  double money;
};

struct image_row_t {
  std::int32_t id;
  float x, y;                   // NaN: centred
  float left, top, right, bottom;
  float advance;                // NaN: the source width
  char file[64];
};

struct drop_entry_t {
  std::int32_t item;
  std::int32_t count;
  float probability;
};

struct drop_row_t {
  std::int32_t key;             // quest number
  drop_entry_t entries[4];
};

struct unit_row_t {
  std::int32_t kind;
  std::uint32_t flags;
  std::int32_t character;
  float scale;
  float extent;
  float height;
  float shadow;  // half size of the ground shadow, times the scale
  float centre;
  float skin_x, skin_z;  // the body's offset from its ground point, times the scale
  std::int32_t size;
  float stand_off;
  float duration1, duration2;
  std::int32_t preeffect;
  char voice[8];
  float escape_wait;
};

struct field_row_t {
  char name[32];
  std::uint32_t flags;
  std::int32_t copies;
  float z;
  float angle1, angle2;
  float distance;
  float spacing;
  float mirror_offset;
  char mesh[32];
  float rotation_x;
  float translation_z;
  char extra_mesh[32];
};

struct dear_row_t {
  std::int32_t threshold;
  float chance;
};

struct condition_row_t {
  std::int32_t id;
  std::int32_t marked_bounds[2];
  std::int32_t enemy_bounds[2];
  std::int32_t party_bounds[2];
  float marked_chance, enemy_chance, party_chance;
  float marked_values[2];
  float enemy_values[2];
  float party_values[2];
};

template <class Row, std::size_t Size>
constexpr bool kRowFits = sizeof(Row) == Size && std::is_trivially_copyable_v<Row>;
static_assert(kRowFits<race_row_t, 140>);
static_assert(kRowFits<weapon_row_t, 132>);
static_assert(kRowFits<lapis_row_t, 68>);
static_assert(kRowFits<item_row_t, 28>);
static_assert(kRowFits<skill_row_t, 128>);
static_assert(kRowFits<exp_row_t, 24>);
static_assert(kRowFits<image_row_t, 96>);
static_assert(kRowFits<drop_row_t, 52>);
static_assert(kRowFits<unit_row_t, 72>);
static_assert(kRowFits<field_row_t, 136>);
static_assert(kRowFits<dear_row_t, 8>);
static_assert(kRowFits<condition_row_t, 64>);

}  // namespace velmora
