/*
 * Runs small menus that take one answer and then close. enter() builds the menu with a callback
 * that reaches the screen through a weak pointer and leads to on_choose() for the questions and
 * on_close() for the notice. For a yes, on_choose() calls the virtual answer_yes(), whose result
 * decides whether the question closes or stays open.
 */
#include "battle/command/question_screens.h"

#include "battle/command/auto_escape.h"
#include "battle/command/command_labels.h"
#include "battle/command/command_menu.h"
#include "battle/command/subject_screen.h"
#include "battle/input/pc_command_phase.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

std::string text_of(const bt_string_t& s) { return std::string(s.c_str(), s.size()); }

}  // namespace

pc_question_t::pc_question_t(const screen_context_t& context, const char* name, int verb, int question)
    : pc_command_sub_phase_t(context, name), verb_(verb), question_(question) {}

void pc_question_t::enter() {
  pc_command_phase_t& phase = *command_phase;
  phase.subject_cell.reset();
  host().move_camera(default_camera_view(), 1.0f);
  caption = host().push_comment(text_of(get_bt_text_line(3, verb_, 1)), false);
  // The menu sits in this screen's slots, so a strong pointer in its callback would form a cycle
  // and keep both alive.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  auto menu = make_command_menu(host(), 0.4f, [weak](menu2::CMenu2& m, bool chosen, const menu2::GridT* cell) {
    if (auto self = std::static_pointer_cast<pc_question_t>(weak.lock())) self->on_choose(m, chosen, cell);
  });
  if (!menu) {
    // Opening another screen may drop this one, and host() is still needed afterwards.
    auto keep = shared_from_this();
    phase.open_screen(make_choice_subject(phase));
    host().play("se003");
    return;
  }
  slots[kMenu] = menu;
  use_battle_font(*menu, 20);
  add_cells(*menu, confirm_cells(text_of(get_bt_text(question_))));
  menu->SetCursor({menu->GetCursor().column, 2}, true);
  show_interrupt();
}

void pc_question_t::leave() {
  pc_command_sub_phase_t::leave();
  caption.reset();
}

void pc_question_t::on_choose(menu2::CMenu2& menu, bool chosen, const menu2::GridT* at) {
  auto keep = shared_from_this();
  const menu2::CMenu2Item* cell = at ? menu.GetCell(*at) : nullptr;
  if (!chosen || (cell && cell->value == 2)) {
    close();
    host().play("se002");
    return;
  }
  // answer_yes() runs only for a cell of value 1; a confirmation without a cell is refused just
  // like a failed yes.
  if (!cell || cell->value != 1 || !answer_yes()) {
    host().play("se003");
    return;
  }
  close();
  host().play("se001");
}

bool pc_auto_object_t::answer_yes() {
  pc_command_phase_t& phase = *command_phase;
  // With no free unit the answer fails before an automatic request is made.
  if (free_party_units(phase).empty()) return false;
  if (!host().has_auto_request()) host().make_auto_request();
  std::shared_ptr<void> kept_by_the_battle = std::make_shared<int>(0);
  return give_automatic_commands(phase, kept_by_the_battle);
}

bool pc_escape_object_t::answer_yes() { return give_escape_commands(*command_phase); }

void pc_notice_t::enter() {
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  auto menu = make_command_menu(host(), 0.4f, [weak](menu2::CMenu2& m, bool chosen, const menu2::GridT* cell) {
    if (auto self = std::static_pointer_cast<pc_notice_t>(weak.lock())) self->on_close(m, chosen, cell);
  });
  if (!menu) {
    close();
    host().play("se003");
    return;
  }
  slots[kMenu] = menu;
  use_battle_font(*menu, 20);
  menu->AddCell(menu2::CMenu2Item(0x1A, text.c_str(), kCellWhite, 0, std::string()));
  menu->decideWithoutCell = true;
}

// Confirming and cancelling both close the notice; only the sound differs, and the cell is not
// looked at.
void pc_notice_t::on_close(menu2::CMenu2&, bool chosen, const menu2::GridT*) {
  auto keep = shared_from_this();
  close();
  host().play(chosen ? "se001" : "se002");
}

}  // namespace velmora::battle
