// A small articulated figure for battle tests, "articulated/ch900", whose motions have known
// lengths at 10 frames a second: "stand", "stand_2", "death", "run" and "attack" 1.0 s,
// "damage" 0.8 s, "damage_01" 1.0 s, "damage_03" 0.4 s; and the way to give a unit its body.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "battle/unit/unit.h"
#include "core/scratch_folder.h"

namespace velmora::battle::testing {

inline constexpr int kTestCharacter = 900;

// Writes the figure into the program folder `game` (its disk path).
inline void put_test_figure(const std::string& game) {
  const std::vector<std::pair<const char*, int>> motions = {
      {"stand", 10}, {"stand_2", 10}, {"death", 10}, {"run", 10},       {"attack", 10},
      {"damage", 8}, {"damage_01", 10}, {"damage_03", 4}};
  std::string animes;
  for (const auto& [name, frames] : motions)
    animes += std::string("<anime><name>") + name + "</name><settings><fps>10</fps><frameCount>" +
              std::to_string(frames) +
              "</frameCount></settings><partAnimes><partAnime><partName>p</partName><attributes>"
              "<attribute tag=\"CELL\"><key time=\"0\" ipType=\"none\"><value><mapId>0</mapId><name>c</name>"
              "</value></key></attribute><attribute tag=\"HIDE\"><key time=\"0\" ipType=\"none\"><value>0</value>"
              "</key></attribute></attributes></partAnime></partAnimes></anime>";
  const std::filesystem::path folder = std::filesystem::path(game) / "articulated";
  std::filesystem::create_directories(folder);
  ScratchFolder::Write((folder / "ch900.sspj").string(),
                       "<SpriteStudioProject><settings></settings><cellmapNames><value>ch900.ssce</value>"
                       "</cellmapNames><animepackNames><value>ch900.ssae</value></animepackNames>"
                       "</SpriteStudioProject>");
  ScratchFolder::Write((folder / "ch900.ssae").string(),
                       "<SpriteStudioAnimePack><name>ch900</name><Model><partList><value><name>p</name>"
                       "<arrayIndex>0</arrayIndex><parentIndex>-1</parentIndex><type>normal</type></value>"
                       "</partList></Model><cellmapNames><value>ch900.ssce</value></cellmapNames><animeList>" +
                           animes + "</animeList></SpriteStudioAnimePack>");
  ScratchFolder::Write((folder / "ch900.ssce").string(),
                       "<SpriteStudioCellMap><name>ch900</name><imagePath></imagePath><cells><cell><name>c</name>"
                       "<pos>0 0</pos><size>8 8</size><pivot>0 0</pivot><rotated>0</rotated></cell></cells>"
                       "</SpriteStudioCellMap>");
}

// Gives the unit a body of the test figure the way entering does (its idle motion resolved and
// started); false when the figure cannot be loaded.
inline bool give_test_skin(unit_t& unit) {
  unit.info.character = kTestCharacter;
  unit.skin = skin::make_skin(unit.battle, "ch900", 3, 1.0f);
  if (!unit.skin) return false;
  unit.idle_motion = unit.resolve_motion("stand");
  unit.return_to_stand(false);
  return true;
}

// One frame of the unit and its body on the battle clock.
inline void advance_body(unit_t& unit, double seconds) {
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns;
  context.elapsed = seconds;
  if (unit.skin) unit.skin->advance(context);
  unit.advance(context);
}

}  // namespace velmora::battle::testing
