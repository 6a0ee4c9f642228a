/*
 * Runs the verb menu for the unit under edit. On entry it clears the earlier verb and action,
 * builds the menu from the unit's state and puts the cursor back on the verb chosen before. A
 * choice comes back through the menu's callback, which stores the verb and then opens the matching
 * screen, or commits guard on the spot. The command under edit is shared through the phase, so it
 * has to exist with a subject before the menu is built.
 */
#include "battle/command/verb_screen.h"

#include "battle/command/auto_escape.h"
#include "battle/command/command_menu.h"
#include "battle/debug_command.h"
#include "battle/input/pc_command_phase.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_kinds.h"
#include "framework/debug.h"
#include "gamedata/bt_tables.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

namespace {

constexpr std::int32_t kGuardRow = 0x6200001;

// Only a party unit with data can know a skill; rows carrying flag 0x1000 do not count, so a unit
// holding nothing else gets false.
bool knows_skill(const unit_t& unit) {
  const auto* member = dynamic_cast<const pc_unit_t*>(&unit);
  if (!member || !member->data) return false;
  std::vector<const skill_row_t*> rows;
  member->data->collect_skills(rows, 0x3, false, false);
  for (const skill_row_t* row : rows)
    if (row && !(row->flags_b & 0x1000u)) return true;
  return false;
}

bool item_left(user_data_t* party, const std::map<const item_row_t*, int>& reserved) {
  if (!party) return false;
  std::vector<const item_row_t*> items;
  party->get_usable_items(items);
  for (const item_row_t* item : items) {
    if (!item || !(item->battle_flags & 1u)) continue;
    const auto r = reserved.find(item);
    const int taken = r != reserved.end() ? r->second : 0;
    // Items promised to other commands this turn are still in the party's count, so the count must
    // exceed them: with 2 held and 2 reserved none is left, with 3 held one is.
    if (party->GetItemCount(static_cast<std::uint32_t>(item->id), false) > taken) return true;
  }
  return false;
}

}  // namespace

verb_state_t verb_state_of(pc_command_phase_t& phase, const unit_t& unit) {
  verb_state_t s;
  s.blocked = unit.conditions.has(11) || unit.conditions.has(13);
  s.silenced = unit.conditions.has(15);
  s.knows_skill = knows_skill(unit);
  s.item_left = item_left(phase.host().party(), phase.reserved_items());
  s.dear = phase.system.dear_value;
  s.escape_allowed = phase.host().escape_allowed();
  s.omni = g_omni && debug_t::unlock_allowed();
  return s;
}

pc_choice_verb_t::pc_choice_verb_t(const screen_context_t& context) : pc_command_sub_phase_t(context, "choice_verb") {}

void pc_choice_verb_t::enter() {
  pc_command_phase_t& phase = *command_phase;
  if (!phase.under_edit) {
    close();
    return;
  }
  if (!phase.under_edit->subject) {
    host().play("se003");
    close();
    return;
  }
  // Read before the reset below, since it is what puts the cursor back on the earlier verb.
  const std::int32_t previous = phase.under_edit->verb;
  phase.under_edit->verb = 0;
  phase.under_edit->action = action_record_t{};
  host().move_camera(default_camera_view(), 1.0f);

  // The screen owns the menu through its slot and the menu owns this callback, so a strong pointer
  // here would keep both alive for good. A callback that outlives the screen does nothing.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  auto menu = make_command_menu(host(), 0.2f, [weak](menu2::CMenu2& m, bool chosen, const menu2::GridT* cell) {
    if (auto self = std::static_pointer_cast<pc_choice_verb_t>(weak.lock())) self->on_choose(m, chosen, cell);
  });
  if (!menu) {
    host().play("se003");
    close();
    return;
  }
  slots[kMenu] = menu;
  use_battle_font(*menu, 20);
  add_cells(*menu, verb_cells(verb_state_of(phase, *phase.under_edit->subject)));
  menu->EnableWrap();
  // A verb of 0 means nothing was chosen before, and a verb with no row in the new menu gives a
  // negative row; in both cases the cursor stays where the menu put it.
  if (const int row = row_of_value(*menu, static_cast<std::uintptr_t>(previous)); previous > 0 && row >= 0) {
    menu->SetCursor({menu->GetCursor().column, row}, true);
    menu->AutoSize();
    menu->MoveMouseToCursor(false, false);
  }
  watch_cursor(false);
  show_interrupt();
}

bool pc_choice_verb_t::give_guard() {
  pc_command_phase_t& phase = *command_phase;
  const skill_row_t* row = get_skill_row(kGuardRow);
  if (!row) return false;
  phase.under_edit->action = action_from_row(*row);
  // A row that yields no usable action leaves the command uncommitted, and false sends the caller
  // on to the refusal sound.
  if (phase.under_edit->action.skill.id == 0) return false;
  const std::shared_ptr<unit_t>& subject = phase.under_edit->subject;
  phase.under_edit->target = grid_t{subject->cell_box.x0, subject->cell_box.y0};
  phase.under_edit->area = row->area;
  phase.commit_command(true);
  close();
  host().play("se001");
  return true;
}

void pc_choice_verb_t::on_choose(menu2::CMenu2& menu, bool chosen, const menu2::GridT* at) {
  // Closing the screen can drop the last outside reference to it, so this one keeps it alive until
  // the function returns.
  auto keep = shared_from_this();
  pc_command_phase_t& phase = *command_phase;
  if (!chosen) {
    close();
    host().play("se002");
    return;
  }
  const menu2::CMenu2Item* cell = at ? menu.GetCell(*at) : nullptr;
  if (!cell || !phase.under_edit) return;
  const int verb = static_cast<int>(cell->value);
  phase.under_edit->verb = verb;
  bool opened = true;
  switch (verb) {
    // Both verbs open the same skill screen; the verb stored above is what tells them apart.
    case 1:
    case 2: opened = open_skill() != nullptr; break;
    case 4: opened = open_supply() != nullptr; break;
    case 6: opened = open_auto() != nullptr; break;
    case 7: opened = open_escape() != nullptr; break;
    case 8: opened = open_omni() != nullptr; break;
    case 5:
      // A guard that was given has already closed the screen and played its sound. One that failed
      // falls through to the refusal, which clears the stored verb and leaves the menu open.
      if (give_guard()) return;
      [[fallthrough]];
    default:
      if (phase.under_edit) phase.under_edit->verb = 0;
      host().play("se003");
      return;
  }
  if (opened) host().play("se001");
}

}  // namespace velmora::battle
