/*
 * Maps table names to descriptions of their binary records. Each entry pairs a JSON list of fields
 * with the size of the matching engine row, and FindBuiltinLayout hands out a pointer to the
 * entry. The JSON is only stored here: nothing in this code parses it or compares its field widths
 * with the size. The size follows the row struct by itself when that changes, but the field list
 * is plain text and has to be edited by hand along with it.
 */
#include "bt_layouts.h"

#include "gamedata/bt_rows.h"
#include "gamedata/dun_rows.h"

namespace value_tool {

namespace {

// The fields that btWeapon and btLapis records both start with. It is a macro because the compiler
// joins adjacent string literals only, so a constexpr pointer could not stand between "[" and the
// rest of the list. It holds no brackets and ends in a comma, so the user supplies the "[" and
// must follow it with at least one more field. With four bytes for each i32, u32 and f32 and for
// the pad, it covers 28 + 32 = 60 bytes, and a change here moves the later fields of both tables.
#define EQUIP_HEAD                                                                                   \
  R"({"name": "id", "type": "i32"}, {"name": "flags", "type": "u32"}, {"type": "pad[4]"},)"           \
  R"({"name": "value1", "type": "i32"}, {"name": "value2", "type": "i32"},)"                          \
  R"({"name": "stock_limit", "type": "i32"}, {"name": "bonus_type", "type": "i32"},)"                 \
  R"({"name": "bonus", "type": "f32[8]"},)"

// Fields are listed in record order, and gaps are spelled out as pad entries without a name. In
// btSkill, sixteen 4-byte fields put "value" at offset 64, the four f64 end at 96, and chain,
// motion, preeffect and effect_id reach 124, which the pad brings to 128. A missing or extra field
// shows up as a difference from record_size, but swapping two fields of equal width does not, so
// compare the order with the row struct when editing. Line breaks inside the raw strings are
// ordinary JSON whitespace.
constexpr builtin_layout_t kLayouts[] = {
    {"btRace", sizeof(velmora::race_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "flags2", "type": "u32"}, {"name": "flags", "type": "u32"},
         {"name": "target_weight", "type": "i32"}, {"name": "activity", "type": "i32"},
         {"name": "element", "type": "i32"}, {"name": "base_level", "type": "i32"},
         {"name": "base", "type": "f32[6]"}, {"name": "add", "type": "f32[6]"}, {"name": "mul", "type": "f32[6]"},
         {"name": "slots", "type": "i32[9]"}, {"type": "pad[4]"}])"},
    {"btWeapon", sizeof(velmora::weapon_row_t),
     "[" EQUIP_HEAD R"({"name": "element_offense", "type": "f32[6]"}, {"name": "element_defense", "type": "f32[6]"},
         {"name": "attack_skill", "type": "i32"}, {"name": "reach", "type": "i32"}, {"name": "area", "type": "i32"},
         {"name": "owner", "type": "i32"}, {"name": "holes", "type": "i32"}, {"type": "pad[4]"}])"},
    {"btLapis", sizeof(velmora::lapis_row_t), "[" EQUIP_HEAD R"({"name": "skill", "type": "i32"}, {"type": "pad[4]"}])"},
    {"btItem", sizeof(velmora::item_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "flags", "type": "u32"}, {"name": "battle_flags", "type": "u32"},
         {"name": "value1", "type": "i32"}, {"name": "value2", "type": "i32"},
         {"name": "stock_limit", "type": "i32"}, {"type": "pad[4]"}])"},
    {"btSkill", sizeof(velmora::skill_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "flags_a", "type": "u32"}, {"name": "flags_b", "type": "u32"},
         {"name": "owner", "type": "i32"}, {"name": "level", "type": "i32"},
         {"name": "hp_cost", "type": "f32"}, {"name": "mp_cost", "type": "f32"},
         {"name": "activity", "type": "i32"}, {"name": "bonus", "type": "i32"}, {"name": "power", "type": "i32"},
         {"name": "icon", "type": "i32"}, {"name": "reach", "type": "i32"}, {"name": "area", "type": "i32"},
         {"name": "effect", "type": "i32"}, {"name": "param", "type": "u32"}, {"name": "param2", "type": "i32"},
         {"name": "value", "type": "f64"}, {"name": "factor", "type": "f64"},
         {"name": "extra", "type": "f64"}, {"name": "chance", "type": "f64"}, {"name": "chain", "type": "i32"},
         {"name": "motion", "type": "char[16]"}, {"name": "preeffect", "type": "i32"},
         {"name": "effect_id", "type": "i32"}, {"type": "pad[4]"}])"},
    {"btExp", sizeof(velmora::exp_row_t),
     R"([{"name": "level", "type": "i32"}, {"name": "total", "type": "i32"},
         {"name": "exp", "type": "f64"}, {"name": "money", "type": "f64"}])"},
    {"btImage", sizeof(velmora::image_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "x", "type": "f32"}, {"name": "y", "type": "f32"},
         {"name": "rect", "type": "f32[4]"}, {"name": "advance", "type": "f32"},
         {"name": "file", "type": "char[64]"}])"},
    {"btDrop", sizeof(velmora::drop_row_t),
     R"([{"name": "key", "type": "i32"},
         {"name": "item0", "type": "i32"}, {"name": "count0", "type": "i32"}, {"name": "rate0", "type": "f32"},
         {"name": "item1", "type": "i32"}, {"name": "count1", "type": "i32"}, {"name": "rate1", "type": "f32"},
         {"name": "item2", "type": "i32"}, {"name": "count2", "type": "i32"}, {"name": "rate2", "type": "f32"},
         {"name": "item3", "type": "i32"}, {"name": "count3", "type": "i32"}, {"name": "rate3", "type": "f32"}])"},
    {"btUnit", sizeof(velmora::unit_row_t),
     R"([{"name": "kind", "type": "i32"}, {"name": "flags", "type": "u32"}, {"name": "character", "type": "i32"},
         {"name": "scale", "type": "f32"}, {"name": "extent", "type": "f32"}, {"name": "height", "type": "f32"},
         {"name": "shadow", "type": "f32"}, {"name": "centre", "type": "f32"},
         {"name": "skin_x", "type": "f32"}, {"name": "skin_z", "type": "f32"}, {"name": "size", "type": "i32"},
         {"name": "stand_off", "type": "f32"}, {"name": "duration1", "type": "f32"},
         {"name": "duration2", "type": "f32"}, {"name": "preeffect", "type": "i32"},
         {"name": "voice", "type": "char[8]"}, {"name": "escape_wait", "type": "f32"}])"},
    {"btField", sizeof(velmora::field_row_t),
     R"([{"name": "name", "type": "char[32]"}, {"name": "flags", "type": "u32"}, {"name": "copies", "type": "i32"},
         {"name": "z", "type": "f32"}, {"name": "angle1", "type": "f32"}, {"name": "angle2", "type": "f32"},
         {"name": "distance", "type": "f32"}, {"name": "spacing", "type": "f32"},
         {"name": "mirror_offset", "type": "f32"}, {"name": "mesh", "type": "char[32]"},
         {"name": "rotation_x", "type": "f32"}, {"name": "translation_z", "type": "f32"},
         {"name": "extra_mesh", "type": "char[32]"}])"},
    {"btDear", sizeof(velmora::dear_row_t),
     R"([{"name": "threshold", "type": "i32"}, {"name": "chance", "type": "f32"}])"},
    {"btCondition", sizeof(velmora::condition_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "marked_bounds", "type": "i32[2]"},
         {"name": "enemy_bounds", "type": "i32[2]"}, {"name": "party_bounds", "type": "i32[2]"},
         {"name": "chances", "type": "f32[3]"}, {"name": "marked_values", "type": "f32[2]"},
         {"name": "enemy_values", "type": "f32[2]"}, {"name": "party_values", "type": "f32[2]"}])"},
    // The dungeon tables are headerless ("format": "headerless").
    {"dunFeat", sizeof(gamedata::dun_feat_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "name", "type": "char[32]"}, {"name": "comment", "type": "char[256]"}])"},
    {"dunUnit", sizeof(gamedata::dun_unit_row_t),
     R"([{"name": "id", "type": "u32"}, {"name": "name", "type": "char[32]"}, {"name": "motion_kind", "type": "i32"},
         {"name": "model_file", "type": "char[64]"}, {"name": "fixed_motion", "type": "char[32]"},
         {"name": "motion_state", "type": "i32"}, {"name": "speed", "type": "f64"},
         {"name": "scale", "type": "f32"},
         {"name": "shadow_size", "type": "f32"}, {"name": "shadow_height", "type": "f32"}, {"name": "height_offset", "type": "f32"},
         {"name": "body_height", "type": "f32"}, {"name": "sprite_size", "type": "f32"},
         {"name": "yaw_offset", "type": "f32"}, {"name": "motion_play", "type": "f32"}])"},
    {"dunQuest", sizeof(gamedata::dun_quest_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "script", "type": "char[32]"}, {"name": "name", "type": "char[32]"},
         {"name": "map", "type": "i32"}, {"name": "level", "type": "i32"}, {"name": "money", "type": "i32"},
         {"name": "reward", "type": "char[32]"}, {"name": "client", "type": "char[32]"},
         {"name": "description", "type": "char[256]"}, {"name": "monsters", "type": "char[128]"}])"},
    {"dunAlchemy", sizeof(gamedata::dun_alchemy_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "price", "type": "i32"}, {"name": "materials", "type": "i32[10]"}])"},
    {"dunTrade", sizeof(gamedata::dun_trade_row_t),
     R"([{"name": "id", "type": "i32"}, {"name": "price", "type": "i32"}])"},
};

#undef EQUIP_HEAD

}  // namespace

// Compares whole names with case, so "btRace" is found and "btrace" is not. The first match wins,
// so a second entry with the same name would never be reached. The result points into the constant
// table: it stays valid for the whole run and the caller must not free it.
const builtin_layout_t* FindBuiltinLayout(const std::string& name) {
  // The loop variable has to be a reference: with a copy, the returned address would be that of a
  // local that is gone after the return.
  for (const builtin_layout_t& layout : kLayouts)
    if (name == layout.name) return &layout;
  // An unknown name is not an error here; the caller has to test for null before using the layout.
  return nullptr;
}

}  // namespace value_tool
