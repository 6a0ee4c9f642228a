// The skill-area display of the town's skill and lapis lists: the grid cells a skill reaches,
// drawn by the battle's area drawer at a fixed place of the reference screen while the list
// is active. A window owns one through its areaView field.
#pragma once

#include <cstdint>
#include <memory>

namespace gamedata {
class CAreaDrawer;
class CAreaDrawerCache;
}  // namespace gamedata

class SkillAreaView {
 public:
  SkillAreaView();
  ~SkillAreaView();
  SkillAreaView(const SkillAreaView&) = delete;
  SkillAreaView& operator=(const SkillAreaView&) = delete;

  // Shows the skill (at its owner's level) at the display place; nothing when it is shown
  // already. True when a drawer exists.
  bool Show(std::int32_t skill);
  void Clear();
  void Draw();
  std::int32_t Skill() const { return skill_; }
  bool HasDrawer() const { return drawer_ != nullptr; }

 private:
  std::shared_ptr<gamedata::CAreaDrawerCache> cache_;
  std::unique_ptr<gamedata::CAreaDrawer> drawer_;
  std::int32_t skill_ = 0;
  std::int32_t level_ = INT32_MIN;
};
