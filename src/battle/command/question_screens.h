// The small one-menu command screens: the auto battle and escape questions (a caption,
// the question and yes/no, the cursor starting on no) and the notice that takes the place
// of a screen with nothing to offer and closes on any confirmation.
#pragma once

#include <memory>

#include "battle/command/command_screen.h"
#include "core/value/basic_string.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

// The shared part of the two questions: verb `verb`'s caption, general text `question`.
class pc_question_t : public pc_command_sub_phase_t {
 public:
  pc_question_t(const screen_context_t& context, const char* name, int verb, int question);
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override;
  void leave() override;
  void on_choose(menu2::CMenu2& menu, bool chosen, const menu2::GridT* cell);
  // What yes does; false leaves the question open (with "se003").
  virtual bool answer_yes() = 0;

  std::shared_ptr<void> caption;

 private:
  int verb_, question_;
};

// Every free party unit fights on its own from now on.
class pc_auto_object_t : public pc_question_t {
 public:
  explicit pc_auto_object_t(const screen_context_t& context) : pc_question_t(context, "auto_object", 6, 42) {}
  bool answer_yes() override;
};

// One free unit, drawn at random, tries to run; the others follow.
class pc_escape_object_t : public pc_question_t {
 public:
  explicit pc_escape_object_t(const screen_context_t& context) : pc_question_t(context, "escape_object", 7, 37) {}
  bool answer_yes() override;
};

class pc_notice_t : public pc_command_sub_phase_t {
 public:
  pc_notice_t(const screen_context_t& context, basic_string_t<char> text)
      : pc_command_sub_phase_t(context, "notice"), text(std::move(text)) {}
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override;
  void on_close(menu2::CMenu2& menu, bool chosen, const menu2::GridT* cell);

  basic_string_t<char> text;
};

}  // namespace velmora::battle
