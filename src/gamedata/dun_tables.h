// The dungeon and town tables: feats, dungeon units, quests, alchemy recipes and exchange
// prices, kept in file order until the program ends, and the two alchemy operations.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/dun_rows.h"

namespace gamedata {

// Loads the five tables in order, stopping at the first that fails; with reload, dunFeat
// and dunUnit are read again. True when all five hold records.
bool LoadDunTables(bool reload);

// First record in file order, or null; the lookups do not load the tables.
const dun_feat_row_t* FindFeat(std::int32_t id);
std::int32_t GetFeatIndex(std::int32_t id);  // -1 when absent
const dun_unit_row_t* FindDunUnit(const char* name);
const dun_unit_row_t* FindDunUnitById(std::uint32_t id);
const dun_quest_row_t* FindQuest(std::int32_t id);
const dun_alchemy_row_t* FindAlchemy(std::int32_t product);
const dun_trade_row_t* FindTrade(std::int32_t id);

// Whether the stock holds the recipe's materials; with upgrade, a first material that is the
// weapon its owner wears counts as held. False for a product without a recipe.
bool HasAlchemyMaterials(std::int32_t product, bool upgrade);
// Takes the recipe's materials from the stock.
void ConsumeAlchemyMaterials(std::int32_t product);

bool IsSpecialObjectId(std::uint32_t id);

std::span<const dun_feat_row_t> feat_rows();
std::span<const dun_quest_row_t> quest_rows();
// Empties all five tables (tests).
void empty_dun_tables();

}  // namespace gamedata
