// The quest board's and feats' progress: cleared quests, the scripts' quest parameters, the
// current quest's script name and the awarded feats, saved as one section of the game save;
// beside them the scripts' weighted lottery, which is not saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

struct quest_state_t {
  std::vector<std::int32_t> cleared;
  std::vector<std::int32_t> params;
  char script[32] = {};
  std::vector<std::int32_t> feats;  // in the feats' dunFeat file order
};

const quest_state_t& QuestState();

void SetClearQuest(std::int32_t quest);
bool IsClearQuest(std::int32_t quest);
void InitQuestParam();
// The highest index a script may set: the list never grows past 65 536 entries (256 KiB) on a
// script's word. A save holding a longer list still loads whole (its length is checked against
// the section's bytes only), and its entries past the bound still read back and change.
constexpr std::int32_t kMaxQuestParamIndex = 65535;
// Refused (false, nothing changes) for a negative index, and for one past the list that is
// above kMaxQuestParamIndex; the list grows with zeros up to index + 1.
bool SetQuestParam(std::int32_t index, std::int32_t value);
std::int32_t GetQuestParam(std::int32_t index);  // 0 past the list or below 0
// A null name or one starting with '*' stands for the running script. Other names are
// taken only when they name a quest script of dunQuest or are a bare identifier (letters,
// digits, '_'; at most 31 bytes); false when refused.
bool SetQuestScript(const char* name);
void AwardFeat(std::int32_t feat);
void RevokeFeat(std::int32_t feat);
bool IsAwardFeat(std::int32_t feat);

void ResetQuestState(bool also_feats);
// Loads the dungeon tables, empties all four members and clears the dungeon's state kept
// between scenes, opened boxes included.
void InitData();

// The dungeon's state kept between scenes is the dungeon's (it lies above game data): the
// composition root installs what clears it. `clear_boxes` forgets the opened boxes too.
using DungeonStateClearer = void (*)(bool clear_boxes);
void SetDungeonStateClearer(DungeonStateClearer clearer);
// Runs the installed clearer; without one there is no dungeon state to clear.
void ClearDungeonStateKept(bool clear_boxes);

// Appends the section: version 1, cleared quests, parameters, the 32-byte script buffer,
// awarded feats (little-endian 32-bit words).
bool SaveQuestState(std::vector<std::uint8_t>& out);
// Replaces the members from the section at [pos, end); the position after it, or null when
// the section is damaged (a count past the remaining bytes, a script buffer over 32 bytes,
// a script name that would be refused), leaving the members as they were.
const std::uint8_t* LoadQuestState(const std::uint8_t* pos, const std::uint8_t* end);
// The same checks without changing the members.
const std::uint8_t* CheckQuestState(const std::uint8_t* pos, const std::uint8_t* end);

// The lottery: at most 32 entries; appends past that and negative weights are refused. An
// entry appended with a negative value draws as its own position (0 for the first).
void InitLots();
bool AddLot(std::int32_t weight, std::int32_t value);
std::int32_t GetTotalLots();
// The value of the entry that the draw r (0 <= r < total) falls into; -1 for an empty lottery.
std::int32_t LotForDraw(std::uint32_t r);
// A weighted draw with the process-wide generator.
std::int32_t DrawLot();

}  // namespace gamedata
