// The records of the dungeon and town tables: plain arrays of little-endian records with
// no file header. Texts are zero-terminated code page 932 strings.
#pragma once

#include <cstdint>

namespace gamedata {

struct dun_feat_row_t {
  std::int32_t id;
  char name[32];
  char comment[256];
};

#pragma pack(push, 4)
struct dun_unit_row_t {
  std::uint32_t id;
  char name[32];
  std::int32_t motion_kind;
  char model_file[64];
  char fixed_motion[32];
  std::int32_t motion_state;
  double speed;  // at offset 140: the records are packed to four bytes
  float scale;
  float shadow_size;  // 0: no shadow
  float shadow_height;
  float height_offset;
  float body_height;
  float sprite_size;  // negative on a sprite unit: its size is 20 x the magnitude
  float yaw_offset;
  float motion_play;
};
#pragma pack(pop)

struct dun_quest_row_t {
  std::int32_t id;
  char script[32];
  char name[32];
  std::int32_t map;
  std::int32_t level;
  std::int32_t money;
  char reward[32];
  char client[32];
  char description[256];
  char monsters[128];
};

struct dun_alchemy_row_t {
  std::int32_t id;
  std::int32_t price;
  struct {
    std::int32_t id, count;
  } materials[5];
};

struct dun_trade_row_t {
  std::int32_t id;
  std::int32_t price;
};

static_assert(sizeof(dun_feat_row_t) == 292);
static_assert(sizeof(dun_unit_row_t) == 180);
static_assert(sizeof(dun_quest_row_t) == 528);
static_assert(sizeof(dun_alchemy_row_t) == 48);
static_assert(sizeof(dun_trade_row_t) == 8);

// The currency item that the exchange shop's prices count in.
constexpr std::uint32_t kTradeCurrency = 0x04F00001u;

}  // namespace gamedata
