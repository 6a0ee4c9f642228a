// The target screen: where the command's action goes. The grid cursor is limited to the
// cells the action may target (the first enemy columns within its reach, or the party
// units it may be used on), every unit the area at the cursor would hit shows its expected
// result, and a decide on an accepted cell writes the target into the command and commits
// it; a cancel goes back to the list.
#pragma once

#include <map>
#include <memory>

#include "battle/command/command_screen.h"
#include "battle/command/target_rules.h"

namespace velmora::battle {

struct command_t;

class pc_choice_indirect_t : public pc_command_sub_phase_t {
 public:
  static constexpr std::uint32_t kCursorColour = 0xFFFF4040u;
  enum : int { kCursor = 2, kGroupFlags = 3 };

  explicit pc_choice_indirect_t(const screen_context_t& context);

  // Party side: framing the party units (farther back with the grid's zoom); enemy side:
  // the framing camera over the occupied columns.
  camera_setting_t camera_view() override;
  void enter() override;
  void leave() override;
  unsigned cursor_unit_code() override;

  // The grid cursor's filter: the action's side, and on the party side a valid target.
  bool accept_cell(grid_t cell, const unit_list_t& units) const;
  // 1 while the cursor's cell is a valid target.
  unsigned hit_test(D3DXVECTOR2 point);
  // Button 0 commits on an accepted cell, button 1 goes back.
  void on_press(int button, int code);
  // The expected results over the units the area at the cell hits.
  void on_hover_cell(grid_t cell);

  // The rule of the command's action, and the grid cursor held while entered.
  target_rule_t rule() const;
  std::shared_ptr<grid_cursor_ix> cursor() const;

  std::shared_ptr<void> fog_token;
  std::shared_ptr<grid_t> null_cell;
  std::shared_ptr<int> focus_token;
  std::shared_ptr<void> panel_token;
  std::shared_ptr<grid_t> preview_move;
  std::map<const unit_t*, std::shared_ptr<void>> previews;
  std::shared_ptr<int> elemental_token;
  std::shared_ptr<box_t> reach_box;

 private:
  command_t* command() const;
  bool party_side() const;
  // With "CursorAutoMove": a start cell that is no valid target moves the pointer to the
  // accepted unit nearest to the ground under it.
  void move_pointer_to_target();
};

}  // namespace velmora::battle
