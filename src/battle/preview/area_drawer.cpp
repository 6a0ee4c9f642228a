/*
 * Turns a skill number into a panel that shows the skill's area at a screen position.
 * CreateSkillAreaDrawer settles the level and finds the skill row, describe_skill_preview reads
 * caption, side and movement from it, the cache computes the cells, and a CAreaDrawer takes the
 * result. Previews made with the same cache share its area computer.
 */
#include "battle/preview/area_drawer.h"

#include <algorithm>
#include <set>

#include "battle/battle_helpers.h"
#include "gamedata/bt_tables.h"
#include "gamedata/unit_status.h"
#include "gamedata/user_data.h"

namespace velmora::battle {

CAreaDrawer::CAreaDrawer(float x, float y, std::int32_t size, std::int32_t caption_value, cell_list_t cells,
                         grid_t direction)
    : position_{x, y}, panel_(size, caption_value, std::move(cells), direction, 3) {
  panel_.move_by(x, y);
}

// The panel takes relative moves only, so position_ must stay equal to the sum of the moves made
// so far; the step is worked out from it.
void CAreaDrawer::SetPosition(float x, float y) {
  const float dx = x - position_[0], dy = y - position_[1];
  if (dx == 0.0f && dy == 0.0f) return;
  position_[0] = x;
  position_[1] = y;
  panel_.move_by(dx, dy);
}

skill_preview_t describe_skill_preview(const skill_row_t& row, std::int32_t level, int party_size) {
  skill_preview_t p;
  const bool allies = (row.flags_b & 0x4) != 0;
  p.limit = allies ? party_size : -1;
  p.side_mode = allies ? side_party : side_enemy;
  // Flag 0x8 decides the caption alone; side and limit still follow flag 0x4. The panel shows a
  // reach one higher: 2 reads as 3.
  if (row.flags_b & 0x8)
    p.caption_value = caption_self;
  else if (allies)
    p.caption_value = caption_allies;
  else
    p.caption_value = row.reach;
  // The chain of linked skills; a chain that comes back to a skill already seen ends there.
  std::set<std::int32_t> seen;
  for (const skill_row_t* r = &row; r && seen.insert(r->id).second;) {
    if (r->effect == 100) {
      p.direction.x += static_cast<std::int32_t>(r->param);
      p.direction.y += r->param2;
    }
    if (r->chain == 0) break;
    r = find_skill_row_for_level(r->chain, std::max(r->level, level));
  }
  return p;
}

}  // namespace velmora::battle

namespace gamedata {

std::shared_ptr<CAreaDrawerCache> CreateAreaDrawerCache() {
  // The enemy block of a preview is as deep as the party's lines.
  int rows = 0;
  if (auto user = GetUserData()) rows = std::max(user->GetPlayerNum() - 1, 0);
  return std::make_shared<velmora::battle::CAreaDrawerCache>(rows);
}

std::unique_ptr<CAreaDrawer> CreateSkillAreaDrawer(float x, float y, std::int32_t skill, std::int32_t level,
                                                   const std::shared_ptr<CAreaDrawerCache>& cache, float size) {
  using namespace velmora;
  using namespace velmora::battle;
  if (skill == 0) return nullptr;
  std::shared_ptr<CUserData> user = GetUserData();
  if (level == INT32_MIN) {
    // Level 1 stays when the skill has no row or there is no user data.
    level = 1;
    if (const skill_row_t* any = find_skill_row(skill); any && user) {
      unit_status_t status{};
      level = user->GetStatus(status, static_cast<std::uint32_t>(any->owner)).level;
    }
  }
  const std::int32_t pixels = round_half_even(size);
  const skill_row_t* row = find_skill_row_for_level(skill, level);
  // Without a row for the level the caller still gets a panel: the origin cell alone, with no
  // arrow.
  if (!row) return std::make_unique<battle::CAreaDrawer>(x, y, pixels, caption_none, cell_list_t{{0, 0}}, grid_t{0, 0});
  std::shared_ptr<battle::CAreaDrawerCache> areas = std::dynamic_pointer_cast<battle::CAreaDrawerCache>(cache);
  // A null cache, or one of another class, is replaced for this call. The static cast holds
  // because CreateAreaDrawerCache makes exactly this class.
  if (!areas) areas = std::static_pointer_cast<battle::CAreaDrawerCache>(CreateAreaDrawerCache());
  const skill_preview_t p = describe_skill_preview(*row, level, user ? user->GetPlayerNum() : 0);
  cell_list_t cells = areas->area_cells_on_side({0, 0}, row->area, p.side_mode, p.limit);
  return std::make_unique<battle::CAreaDrawer>(x, y, pixels, p.caption_value, std::move(cells), p.direction);
}

}  // namespace gamedata
