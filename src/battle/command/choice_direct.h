// The list screens after the verb: the unit's skills (attack or skill), the party's items
// and, for developers, every skill of the game. They share one base that builds the menu,
// previews the highlighted entry's area on a small grid picture, shows the entry's help
// and hands the chosen entry to the target screen as the command's action. An empty list
// puts a notice in the screen's place.
#pragma once

#include <functional>
#include <memory>

#include "battle/command/command_labels.h"
#include "battle/command/command_screen.h"
#include "battle/input/pc_command_phase.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

class pc_choice_direct_t : public pc_command_sub_phase_t {
 public:
  // The area preview of the highlighted entry: it wraps the menu's cursor-moved callback,
  // shows the grid's sample drawer of the entry's row and then runs the saved callback.
  class sample_drawer_t {
   public:
    sample_drawer_t(pc_choice_direct_t& screen, std::int32_t limit, std::int32_t level, std::int32_t x,
                    std::int32_t y, std::int32_t size, menu2::CMenu2& menu);
    // The preview of the row under the cursor, then the saved callback.
    void cursor_moved(menu2::CMenu2& menu, const menu2::GridT& cell);

    std::weak_ptr<input_sub_phase_t> screen;
    std::int32_t limit;
    std::int32_t level;
    std::int32_t x, y;
    std::int32_t size;
    std::function<void(menu2::CMenu2&, const menu2::GridT&)> saved;
    std::shared_ptr<int> preview;
  };

  // Rows a list grows to before it scrolls.
  static constexpr int kVisibleRows = 11;

  pc_choice_direct_t(const screen_context_t& context, const char* name);
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override;
  void leave() override;

  // Fills the menu for the unit; false when the screen was replaced by a notice.
  virtual bool fill_list(menu2::CMenu2& menu, const std::shared_ptr<unit_t>& unit,
                         const action_record_t& previous) = 0;
  // The skill row a cell stands for (the sample drawer's preview), or none.
  virtual const skill_row_t* row_of(menu2::CMenu2& menu, const menu2::GridT& cell) = 0;

  std::shared_ptr<menu2::CMenu2> menu() const;

  std::shared_ptr<sample_drawer_t> sampler;
  std::shared_ptr<int> elemental_token;
  std::shared_ptr<void> caption2;

 protected:
  // Appends a row to the menu's current item; a column reaching 11 rows fixes the menu's
  // height there, so later rows scroll.
  static void append(menu2::CMenu2& menu, const menu_cell_t& cell);
  // The cursor on the first row whose value the test takes, else on row 0.
  static void place_cursor(menu2::CMenu2& menu, const std::function<bool(std::uintptr_t)>& wanted);
  // The choose callback of the lists: a cancel goes back to the verbs, a decide without a
  // cell does nothing, a decide on a cell asks `choose` for the action and opens the target
  // screen ("se003" when the cell gives none).
  void install_choose(menu2::CMenu2& menu);
  virtual bool choose(const menu2::CMenu2Item& cell, action_record_t& action) = 0;
  void on_choose(menu2::CMenu2& menu, bool chosen, const menu2::GridT* cell);
  describe_unit_t describe_subject() const;
};

// The unit's skills: verb 1 the attack rows after its default action, verb 2 the others.
class pc_choice_skill_t : public pc_choice_direct_t {
 public:
  explicit pc_choice_skill_t(const screen_context_t& context) : pc_choice_direct_t(context, "choice_skill") {}
  bool fill_list(menu2::CMenu2& menu, const std::shared_ptr<unit_t>& unit, const action_record_t& previous) override;
  const skill_row_t* row_of(menu2::CMenu2& menu, const menu2::GridT& cell) override;
  // The unit's default action row, listed first in the attack list.
  skill_row_t attack_row{};

 protected:
  bool choose(const menu2::CMenu2Item& cell, action_record_t& action) override;
};

// The party's usable items, less those the turn's commands already use.
class pc_choice_supply_t : public pc_choice_direct_t {
 public:
  explicit pc_choice_supply_t(const screen_context_t& context) : pc_choice_direct_t(context, "choice_supply") {}
  bool fill_list(menu2::CMenu2& menu, const std::shared_ptr<unit_t>& unit, const action_record_t& previous) override;
  const skill_row_t* row_of(menu2::CMenu2& menu, const menu2::GridT& cell) override;

 protected:
  bool choose(const menu2::CMenu2Item& cell, action_record_t& action) override;
};

// Every shown skill of the game in five columns (developers only).
class pc_choice_omni_t : public pc_choice_direct_t {
 public:
  explicit pc_choice_omni_t(const screen_context_t& context) : pc_choice_direct_t(context, "choice_omni") {}
  bool fill_list(menu2::CMenu2& menu, const std::shared_ptr<unit_t>& unit, const action_record_t& previous) override;
  const skill_row_t* row_of(menu2::CMenu2& menu, const menu2::GridT& cell) override;

 protected:
  bool choose(const menu2::CMenu2Item& cell, action_record_t& action) override;
};

}  // namespace velmora::battle
