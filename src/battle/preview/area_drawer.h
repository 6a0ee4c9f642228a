// Area previews outside and inside a battle: `gamedata::CAreaDrawer` is what the town's
// skill menus hold (a panel at a position), `gamedata::CAreaDrawerCache` the area
// computer they share; the battle implements both over its area panel and raw grid.
#pragma once

#include <memory>

#include "battle/grid/raw_grid_manager.h"
#include "battle/preview/area_panel.h"
#include "gamedata/bt_rows.h"

namespace gamedata {

class CAreaDrawer {
 public:
  virtual ~CAreaDrawer() = default;
  virtual const float* GetPosition() = 0;
  virtual void SetPosition(float x, float y) = 0;
  virtual void Draw() = 0;
};

class CAreaDrawerCache {
 public:
  virtual ~CAreaDrawerCache() = default;
};

std::shared_ptr<CAreaDrawerCache> CreateAreaDrawerCache();
// A preview of the skill's area at the position; level 0x80000000 is the level of the
// party member owning the skill. Null for skill 0.
std::unique_ptr<CAreaDrawer> CreateSkillAreaDrawer(float x, float y, std::int32_t skill, std::int32_t level,
                                                   const std::shared_ptr<CAreaDrawerCache>& cache, float size);

}  // namespace gamedata

namespace velmora::battle {

class CAreaDrawerCache : public gamedata::CAreaDrawerCache, public raw_grid_manager_t {
 public:
  explicit CAreaDrawerCache(int enemy_last_row) : raw_grid_manager_t(enemy_last_row) {}
  CAreaDrawerCache(area_table_t table, int enemy_last_row) : raw_grid_manager_t(std::move(table), enemy_last_row) {}
};

class CAreaDrawer : public gamedata::CAreaDrawer {
 public:
  CAreaDrawer(float x, float y, std::int32_t size, std::int32_t caption_value, cell_list_t cells, grid_t direction);
  const float* GetPosition() override { return position_; }
  void SetPosition(float x, float y) override;
  void Draw() override { panel_.draw(); }
  area_panel_t& panel() { return panel_; }

 private:
  float position_[2];
  area_panel_t panel_;
};

// What a skill row's preview shows: the caption value, the side mode and limit of its
// cells, and the summed movement of the moving rows of its chain.
struct skill_preview_t {
  std::int32_t caption_value = caption_none;
  int side_mode = side_enemy;
  int limit = -1;
  grid_t direction{0, 0};
};
skill_preview_t describe_skill_preview(const velmora::skill_row_t& row, std::int32_t level, int party_size);

}  // namespace velmora::battle
