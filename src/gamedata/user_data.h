// The party record interface: every part of the game reads and changes the party (its
// members, stock, money, quest, almighty counter and battle records) through these
// operations, in this slot order. Operations never report errors: ids without a record or
// row answer 0, false, -1, an empty text or an all-zero record.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/unit_status.h"

namespace gamedata {

using velmora::unit_status_t;

// Defines two flat records that describe a skill and an item, and the abstract interface through
// which callers reach the one live party. The info operations fill a record supplied by the caller
// and return that same object, so a call can run straight into a field read, as get_item_max_count
// does with values[2]. Texts are copied into fixed buffers, so a record does not depend on the
// party once it is filled. Applying a skill or item and paying for it are separate operations that
// the caller has to combine.
struct skill_info_t {
  std::uint32_t id;
  // GetSkillInfo starts from the row's flags_a and adds 8 for an area up to 0x11000001, 16 for
  // effect 203 and 32 for effects 205, 307 and 357.
  std::uint32_t flags;
  char name[32];
  char note[32];
  std::int32_t level;
  // Both costs are cut to whole numbers: a row cost of 12.7 reads 12 here, while ConsumeSkill
  // subtracts the full 12.7.
  double hp_cost;
  double mp_cost;
  double values[2];
  std::int32_t power;
  // At most one entry is filled, 2 or 4 depending on the effect, with its partner in factors; the
  // others stay 0.
  double parameters[7];
  double factors[7];
  double rate;
  std::int32_t count;
  char description[256];
};

// Filled from an item row or from an equipment head, not from both; fields that the source does
// not supply stay zero.
struct item_info_t {
  std::uint32_t id;
  std::uint32_t flags;
  std::int32_t values[3];  // the row's words at 12, 16 and 20 (the last the stock limit)
  double element_offense[6];
  double element_defense[6];
  // Entries 0 and 1 come from bonus type 1 and entries 2 to 5 from bonus type 2, in the addends
  // and the rates alike; entry 6 stays 0.
  double stat_addends[7];
  double stat_rates[7];
  char name[32];
  char note[32];
  char description[256];
};

// Skill levels: this value stands for the level of the party member who owns the skill.
constexpr std::int32_t kOwnerLevel = INT32_MIN;

// Adding an operation in the middle or reordering them shifts the slots of those that follow, so
// all callers have to be rebuilt together.
class CUserData {
 public:
  virtual ~CUserData() = default;
  virtual std::int32_t CheckPlayerIndex(std::uint32_t index) = 0;
  virtual std::string IdToName(std::int32_t id) = 0;
  virtual std::string IdToComment(std::int32_t id) = 0;
  virtual std::int32_t GetQuest() = 0;
  virtual void SetQuest(std::int32_t quest) = 0;
  virtual double GetEncountRatio() = 0;
  virtual std::int32_t GetMaxMoney() = 0;
  virtual std::int32_t GetMoney() = 0;
  virtual std::int32_t SetMoney(std::int32_t amount) = 0;
  virtual std::int32_t AddMoney(std::int32_t delta) = 0;
  virtual bool IsMoneyOverflow(std::int32_t delta) = 0;
  virtual std::int32_t GetAlmighty() = 0;
  virtual std::int32_t SetAlmighty() = 0;
  virtual bool IsExistPlayer(std::uint32_t unit) = 0;
  virtual bool SetExistPlayer(std::uint32_t unit, bool exist) = 0;
  virtual std::int32_t GetPlayerNum() = 0;
  virtual std::uint32_t GetPlayerID(std::int32_t index) = 0;
  virtual std::int32_t GetNextExp(std::uint32_t unit, bool remaining) = 0;
  virtual unit_status_t& GetStatus(unit_status_t& out, std::uint32_t unit) = 0;
  virtual unit_status_t& GetStatusWithLapis(unit_status_t& out, std::uint32_t unit, std::uint32_t slot,
                                            std::uint32_t lapis) = 0;
  virtual unit_status_t& GetStatusWithWeapon(unit_status_t& out, std::uint32_t unit, std::uint32_t weapon) = 0;
  virtual bool IsPoison(std::uint32_t unit) = 0;
  // rate is a fraction: the Lua method divides its percentage by 100.
  virtual double SetPoisonDamage(std::uint32_t unit, double rate) = 0;
  virtual void ResetBad(std::uint32_t unit) = 0;
  virtual void ResetStatus(std::uint32_t unit, bool also_bad) = 0;
  virtual std::int32_t GetMaxLevel() = 0;
  virtual std::int32_t GetLevelCap() = 0;
  virtual skill_info_t& GetPlayerSkillInfo(skill_info_t& out, std::uint32_t unit, std::int32_t skill) = 0;
  // level may be kOwnerLevel, which becomes the owner's level, or 1 for a skill without an owner.
  virtual skill_info_t& GetSkillInfo(skill_info_t& out, std::int32_t skill, std::int32_t level) = 0;
  virtual bool IsHealSkill(std::int32_t skill, std::int32_t level) = 0;
  virtual bool IsCureSkill(std::int32_t skill, std::int32_t level) = 0;
  virtual bool IsCurePoisonSkill(std::int32_t skill, std::int32_t level) = 0;
  virtual std::int32_t GetSkillIcon(std::int32_t skill, std::int32_t level) = 0;
  // Unit 0 gathers from the party instead of one member. out is replaced, not appended to, and the
  // return value is its new size.
  virtual std::int32_t GetMasterSkill(std::vector<std::int32_t>& out, std::uint32_t unit, std::int32_t flags) = 0;
  // Takes no cost from the caster; ConsumeSkill does that as a separate call.
  virtual bool ApplySkill(std::uint32_t target, std::uint32_t caster, std::int32_t skill) = 0;
  virtual bool ConsumeSkill(std::uint32_t caster, std::int32_t skill) = 0;
  virtual std::string& GetSkillName(std::string& out, std::int32_t skill, std::int32_t level) = 0;
  virtual item_info_t& GetItemInfo(item_info_t& out, std::uint32_t id) = 0;
  virtual std::int32_t GetItemIcon(std::uint32_t id) = 0;
  virtual std::int32_t GetItemSkill(std::uint32_t id) = 0;
  virtual std::int32_t GetItems(std::vector<std::uint32_t>& out, std::int32_t flags) = 0;
  virtual bool IsItemCollect(std::uint32_t id) = 0;
  virtual std::int32_t GetItemCount(std::uint32_t id, bool with_equipped) = 0;
  virtual std::int32_t SetItemCount(std::uint32_t id, std::int32_t count) = 0;
  virtual std::int32_t AddItemCount(std::uint32_t id, std::int32_t delta) = 0;
  virtual bool IsItemOverflow(std::uint32_t id, std::int32_t delta) = 0;
  virtual bool IsHealItem(std::uint32_t id) = 0;
  virtual bool IsCureItem(std::uint32_t id) = 0;
  virtual bool IsCurePoisonItem(std::uint32_t id) = 0;
  // Leaves the stock untouched; the caller lowers the count itself, as consume_item does for
  // scripts.
  virtual bool ApplyItem(std::uint32_t target, std::uint32_t item) = 0;
  virtual bool CanEquipItem(std::uint32_t unit, std::uint32_t id) = 0;
  virtual std::uint32_t GetWeaponOwner(std::uint32_t weapon) = 0;
  virtual std::int32_t GetLapisHoleCount(std::uint32_t weapon) = 0;
  virtual std::int32_t GetEquipCount(std::uint32_t unit, std::uint32_t id) = 0;
  virtual bool HasWeapon(std::uint32_t unit) = 0;
  virtual bool HasLapis(std::uint32_t unit, std::uint32_t slot) = 0;
  virtual std::uint32_t GetWeapon(std::uint32_t unit) = 0;
  virtual std::uint32_t GetLapis(std::uint32_t unit, std::uint32_t slot) = 0;
  virtual bool SetWeapon(std::uint32_t unit, std::uint32_t weapon) = 0;
  virtual bool SetLapis(std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis) = 0;
  virtual std::int32_t GetHuntCount(std::int32_t race) = 0;
  virtual std::int32_t GetBattleCount() = 0;
  virtual std::int32_t GetWinCount() = 0;
  virtual std::int32_t GetLoseCount() = 0;
  virtual std::int32_t GetEscapeCount() = 0;
  virtual std::int32_t GetShinAiCount() = 0;
  virtual std::int32_t GetMaxHitCount() = 0;
  virtual std::int32_t GetMaxKillCount() = 0;
  virtual std::int32_t GetMaxDamage() = 0;
  virtual std::int32_t GetMaxTotalDamage() = 0;
  virtual std::int32_t GetMaxShinAiPower() = 0;
};

// The live party record, made on first demand.
std::shared_ptr<CUserData> GetUserData();

}  // namespace gamedata
