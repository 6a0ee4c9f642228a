// Display names and help texts of game objects by id, as the scripts' id_to_name and
// id_to_comment and the party record give them. The texts are owned copies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora::battle {

std::string id_to_name(std::int32_t id);
std::string id_to_comment(std::int32_t id);

// Names a skill by the rank of the party member who owns it while a party record lives;
// without one (nullopt) the skill's first row names it.
using skill_namer_t = std::function<std::optional<std::string>(std::int32_t skill)>;
void set_skill_namer(skill_namer_t namer);

}  // namespace velmora::battle
