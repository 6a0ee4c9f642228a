/*
 * Builds an action from an item by copying its effect row and adding the item's own name and
 * description.
 */
#include "battle/command/command_actions.h"

#include "battle/phase/phase_support.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {
std::string text(const basic_string_t<char>& s) { return std::string(s.c_str(), s.size()); }
}  // namespace

action_record_t item_action(const skill_row_t& effect, const item_row_t& item) {
  action_record_t action;
  action.skill = effect;
  // Kept as a pointer, so the item row must outlive the action.
  action.item = &item;
  action.display_name = text(get_bt_name(item.id));
  action.description = text(item_description(item));
  return action;
}

}  // namespace velmora::battle
