/*
 * Keeps one area drawer for the skill last asked for and rebuilds it when the skill changes,
 * reusing one drawer cache across rebuilds.
 */
#include "dungeon/town/skill_area_view.h"

#include <climits>

#include "battle/preview/area_drawer.h"
#include "dungeon/town/menu_window.h"

SkillAreaView::SkillAreaView() : cache_(gamedata::CreateAreaDrawerCache()) {}
// Defined here because destroying the drawer needs its full type, which the header only declares
// forward.
SkillAreaView::~SkillAreaView() = default;

bool SkillAreaView::Show(std::int32_t skill) {
  // A skill whose drawer could not be made is tried again on the next call.
  if (skill == skill_ && level_ == INT32_MIN && (drawer_ || skill == 0)) return drawer_ != nullptr;
  skill_ = skill;
  level_ = INT32_MIN;
  drawer_.reset();
  if (skill != 0) {
    // Every caller places it at (90, 500) of the reference screen, 128 pixels large.
    const MenuGrid g = CurrentMenuGrid();
    const float x = static_cast<float>(g.left + 90.0 * g.scale), y = static_cast<float>(g.top + 500.0 * g.scale);
    drawer_ = gamedata::CreateSkillAreaDrawer(x, y, skill, level_, cache_, static_cast<float>(128.0 * g.scale));
  }
  return drawer_ != nullptr;
}

void SkillAreaView::Clear() {
  skill_ = 0;
  drawer_.reset();
}

void SkillAreaView::Draw() {
  if (drawer_) drawer_->Draw();
}
