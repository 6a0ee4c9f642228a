// The grid manager's meshes: rebuilt from the registrations when one of them changed,
// faded towards their target colours in the other frames, drawn with the grid's states.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "battle/battle_helpers.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "core/settings.h"
#include "framework/graphic/state_guards.h"
#include "framework/shape/image_info.h"

namespace velmora::battle {

using namespace geometry;

namespace {

// Only the tail is trimmed: the newest living registration counts, and an expired one further down
// stays until those after it are gone. Afterwards the list is empty or its last entry is alive.
template <class T>
void pop_expired(std::vector<std::weak_ptr<T>>& list) {
  while (!list.empty() && list.back().expired()) list.pop_back();
}

// Compares control blocks, not objects, so it still works once a registration has expired, and two
// empty pointers count as equal. A remembered weak pointer keeps its control block allocated, so a
// new registration cannot be mistaken for the old one.
bool same_owner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

void cell_size(grid_t cell, float& w, float& d) {
  w = cell.x < 0 ? party_cell_x : enemy_cell_x;
  d = cell.x < 0 ? party_cell_z : enemy_cell_z;
}

constexpr double k16 = 16.0 / 255.0, k32 = 32.0 / 255.0, k64 = 64.0 / 255.0, k96 = 96.0 / 255.0;
// White at alpha 255 and 128, each alpha scaled by 96/255 in integers.
constexpr std::uint32_t bright_frame = (255u * 96u / 255u) << 24 | 0xFFFFFFu;
constexpr std::uint32_t dim_frame = (128u * 96u / 255u) << 24 | 0xFFFFFFu;
// 128 * 96 / 255 is 48.2, cut to 48 = 0x30; 255 * 96 / 255 is exactly 96 = 0x60.
static_assert(bright_frame == 0x60FFFFFFu && dim_frame == 0x30FFFFFFu);

// Creates the cell's state if there is none. Only the target changes; the shown colour catches up
// in `fade`.
void set_target(cell_layer_t& layer, grid_t cell, const grid_colour_t& target) { layer.states[cell].target = target; }

}  // namespace

grid_layer_t& grid_manager_t::layer(int index) {
  if (index >= 0 && index < 3) return cell_layers_[index];
  if (index == 3) return frame_layer_;
  if (index == 4) return arrow_layer_;
  throw std::out_of_range("out of range");
}

// Narrower than `layer`: only these three layers keep a state per cell, while frames and arrows
// are plain meshes.
cell_layer_t& grid_manager_t::cell_layer(int index) {
  if (index < 0 || index >= 3) throw std::out_of_range("out of range");
  return cell_layers_[index];
}

void grid_manager_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns) || !update_pending) return;
  // Both flags are cleared first, and the steps below set them again only if something is left to
  // draw or to change. A grid that has come to rest is then skipped until `update_pending` is set
  // from elsewhere.
  has_content = update_pending = false;
  bool due = rebuild_pending;
  for (int i = 0; i < 5; ++i) {
    pop_expired(lists[i]);
    const std::weak_ptr<void> tail = lists[i].empty() ? std::weak_ptr<void>() : lists[i].back();
    // A change is seen by comparing the newest registration of each list with the one used by the
    // last rebuild, which also catches one that merely expired.
    if (!same_owner(tail, seen_tails[i])) due = true;
  }
  if (due)
    rebuild();
  else
    fade(context.elapsed);
  fade_area_meshes(context.elapsed);
}

// Sets new targets for all cells, then builds the meshes from them. The order matters: later marks
// overwrite earlier shading, and the unit boxes remove covered cells last, before the vertices are
// laid out.
void grid_manager_t::rebuild() {
  rebuild_pending = false;
  for (int i = 0; i < 5; ++i) seen_tails[i] = lists[i].empty() ? std::weak_ptr<void>() : lists[i].back();
  pop_expired(area_list);
  // The newest area registration replaces the selectable cells as the reference for the frames.
  // The cells must be sorted, since they are searched by bisection later.
  cell_vector_t reference = selectable;
  if (!area_list.empty())
    if (auto cells = area_list.back().lock()) reference = *cells;

  for (cell_layer_t& l : cell_layers_)
    for (auto& [cell, state] : l.states) {
      // Alpha 0 is the default target, so a cell that no registration claims below fades out
      // instead of vanishing at once.
      state.target.a = 0.0;
      state.first_vertex = cell_state_t::npos;
    }

  shade_sides();

  // A marked cell is shown by layer 2 alone, so its shading in layers 0 and 1 is removed without a
  // fade.
  const auto drop_shading = [&](grid_t cell) {
    cell_layers_[0].states.erase(cell);
    cell_layers_[1].states.erase(cell);
  };
  // The lists hold untyped pointers and the cast is unchecked, so each list must contain only the
  // type read here: cell groups in 2 and 3, single cells in 1 and 4, a pair of flags in 0.
  if (!lists[2].empty())
    if (auto group = std::static_pointer_cast<group_cells_t>(lists[2].back().lock()))
      for (const grid_t& cell : group->second)
        if (cell_side(cell) == group->first) {
          set_target(cell_layers_[2], cell, {k64, k64, 1.0, 1.0});
          drop_shading(cell);
        }
  if (!lists[1].empty())
    if (auto cell = std::static_pointer_cast<grid_t>(lists[1].back().lock()); cell && cell_side(*cell) != side_none) {
      // Comes after the group so that a cell in both ends up yellow, not blue.
      set_target(cell_layers_[2], *cell, {1.0, 1.0, k64, 1.0});
      drop_shading(*cell);
    }

  cell_boxes.clear();
  std::erase_if(unit_boxes, [](const std::weak_ptr<box_t>& b) { return b.expired(); });
  for (const auto& weak : unit_boxes) {
    const std::shared_ptr<box_t> box = weak.lock();
    if (!box) continue;
    // A unit covering several cells is drawn as one quad at its start cell. For a box of columns
    // 2-3 and rows 1-2, cell (2, 1) keeps its state and (3, 1), (2, 2) and (3, 2) lose theirs in
    // all three layers.
    cell_boxes[{box->x0, box->y0}] = *box;
    for (int y = box->y0; y <= box->y1; ++y)
      for (int x = box->x0; x <= box->x1; ++x) {
        if (x == box->x0 && y == box->y0) continue;
        for (cell_layer_t& l : cell_layers_) l.states.erase({x, y});
      }
  }

  for (int i = 0; i < 3; ++i) {
    cell_layer_t& l = cell_layers_[i];
    l.vertices.clear();
    for (auto& [cell, state] : l.states) {
      // An invisible cell takes the target's hue at alpha 0, so it fades in with its own colour
      // rather than through whatever it showed before.
      if (state.current.a <= 0.0) state.current = {state.target.r, state.target.g, state.target.b, 0.0};
      // Remembers where the cell's six vertices begin, so that `fade` can recolour them without a
      // rebuild.
      state.first_vertex = l.vertices.size();
      float w, d;
      cell_size(cell, w, d);
      const auto box = cell_boxes.find(cell);
      add_cell_quad(l.vertices, cell_to_world(cell, true), w, d, box == cell_boxes.end() ? nullptr : &box->second,
                    nullptr, to_argb(state.current));
    }
    ++l.revision;
    l.ensure_texture(grid_layer_texture[i]);
  }
  build_frames_and_arrows(reference);
  has_content = update_pending = true;
}

void grid_manager_t::shade_sides() {
  if (lists[0].empty()) return;
  const auto flags = std::static_pointer_cast<group_t<bool, bool>>(lists[0].back().lock());
  if (!flags) return;
  const int near = near_limit_column();
  for (int side = side_party; side <= side_enemy; ++side) {
    if (!(side == side_party ? flags->first : flags->second)) continue;
    const box_t& e = extent[side];
    for (int y = e.y0; y <= e.y1; ++y)
      for (int x = e.x0; x <= e.x1; ++x) {
        const grid_t cell{x, y};
        // On the party side only selectable cells are shaded; the enemy side is shaded over its
        // whole extent.
        if (side == side_party && !is_selectable(cell)) continue;
        // Columns below the near limit get the stronger white, alpha 96/255, and the others
        // 32/255.
        const bool before = x < near;
        const double g = before ? k16 : k32, a = before ? k96 : k32;
        set_target(cell_layers_[0], cell, {g, g, g, 0.0});
        set_target(cell_layers_[1], cell, {1.0, 1.0, 1.0, a});
      }
  }
}

// Frames the cells of the newest group in list 3 and, if list 4 holds a displacement, lays an
// arrow on each framed cell. `reference` must be sorted for the binary search.
void grid_manager_t::build_frames_and_arrows(const cell_vector_t& reference) {
  frame_layer_.vertices.clear();
  arrow_layer_.vertices.clear();
  std::shared_ptr<group_cells_t> group;
  if (!lists[3].empty()) group = std::static_pointer_cast<group_cells_t>(lists[3].back().lock());
  std::vector<std::pair<grid_t, std::uint32_t>> framed;
  if (group) {
    // For a group marked 1, cells outside the reference are left out and party cells are bright.
    // For other groups all cells are framed, and those on the enemy side are bright only if at
    // least one cell is of the enemy kind.
    if (group->first == 1) {
      for (const grid_t& cell : group->second)
        if (std::binary_search(reference.begin(), reference.end(), cell))
          framed.push_back({cell, cell_side(cell) == side_party ? bright_frame : dim_frame});
    } else {
      bool any_enemy_kind = false;
      for (const grid_t& cell : group->second) any_enemy_kind |= cell_kind(cell) == side_enemy;
      for (const grid_t& cell : group->second)
        framed.push_back({cell, any_enemy_kind && cell_side(cell) == side_enemy ? bright_frame : dim_frame});
    }
  }
  for (const auto& [cell, colour] : framed) {
    float w, d;
    cell_size(cell, w, d);
    add_cell_quad(frame_layer_.vertices, cell_to_world(cell, true), w, d, nullptr, nullptr, colour);
  }
  ++frame_layer_.revision;
  frame_layer_.ensure_texture(grid_layer_texture[3]);

  std::shared_ptr<grid_t> marked;
  if (!lists[4].empty()) marked = std::static_pointer_cast<grid_t>(lists[4].back().lock());
  // Raised before the early returns, because the vertices were already cleared and an empty mesh
  // is a change too.
  ++arrow_layer_.revision;
  if (!marked || !group || (marked->x == 0 && marked->y == 0)) return;
  const int dx = marked->x, dy = marked->y;
  // `marked` is a step in columns and rows, not a cell: (1, 1) takes the short arrow, (2, 0) the
  // long one.
  const bool long_arrow = std::abs(dx) > 1 || std::abs(dy) > 1;
  const image_info_t row900(900), row901(901);
  const bool has900 = row900.id == 900;
  const image_info_t& chosen = long_arrow ? row901 : row900;
  // An id other than the one asked for means the image row is not there, and then no arrow is
  // built.
  if (chosen.id != (long_arrow ? 901 : 900)) return;
  const float h900 = row900.bottom - row900.top, h_chosen = chosen.bottom - chosen.top;
  // Scales the long image to the short one's height. With heights 64 and 128, a = 0.5, sx = 1.15 *
  // 0.5 = 0.575 and sz = 2 * 0.5 * 0.575 = 0.575. Without row 900, a stays 1 and sz is 2.3.
  const float a = has900 && h_chosen != 0.0f ? h900 / h_chosen : 1.0f;
  const float sx = (long_arrow ? 1.15f : 0.9f) * a;
  const float sz = long_arrow ? (has900 ? 2.0f * a * sx : 2.0f * sx) : sx;
  // Groups not marked 1 mirror the column step, which affects both the angle and the shift.
  const float signed_x = static_cast<float>(group->first == 1 ? dx : -dx);
  const float angle = std::atan2(static_cast<float>(dy), signed_x);
  D3DXMATRIX scale, turn, move, nudge, m;
  D3DXMatrixScaling(&scale, 1.5f * sx, 1.0f, 1.5f * sz);
  D3DXMatrixRotationY(&turn, angle + static_cast<float>(M_PI) / 2.0f);
  // Moves the arrow by half the step: (2, 1) in a group marked 1 gives x = 2 * 7.5 / 2 = 7.5 and z
  // = -4.
  D3DXMatrixTranslation(&move, signed_x * 7.5f / 2.0f, 0.0f, -static_cast<float>(dy) * 8.0f / 2.0f);
  D3DXMatrixTranslation(&nudge, -0.25f, 0.0f, 0.0f);
  // D3DX applies the left matrix first: scale, turn, move, nudge. Moving before turning would
  // swing the arrow around the origin.
  D3DXMatrixMultiply(&m, &scale, &turn);
  D3DXMatrixMultiply(&m, &m, &move);
  D3DXMatrixMultiply(&m, &m, &nudge);
  for (const auto& [cell, colour] : framed) {
    float w, d;
    cell_size(cell, w, d);
    add_cell_quad(arrow_layer_.vertices, cell_to_world(cell, true), w, d, nullptr, &m,
                  group->first == 1 ? bright_frame : colour);
  }
  if (!arrow_layer_.texture_tried || arrow_layer_.long_arrow != long_arrow) {
    arrow_layer_.long_arrow = long_arrow;
    arrow_layer_.texture_name = long_arrow ? long_arrow_texture : arrow_texture;
    // Clearing the mark makes `ensure_texture` try again under the new name when the arrow changes
    // length.
    arrow_layer_.texture_tried = false;
    arrow_layer_.ensure_texture(arrow_layer_.texture_name);
  }
}

// Moves the shown colours towards their targets and writes them into the existing vertices,
// leaving the layout as the last rebuild made it.
void grid_manager_t::fade(double elapsed) {
  const double step = elapsed * 5.0;
  bool any_states = false;
  for (cell_layer_t& l : cell_layers_) {
    for (auto it = l.states.begin(); it != l.states.end();) {
      cell_state_t& s = it->second;
      s.current = fade_towards(s.current, s.target, step);
      if (s.first_vertex != cell_state_t::npos && s.first_vertex + 6 <= l.vertices.size()) {
        const std::uint32_t c = to_argb(s.current);
        for (std::size_t v = 0; v < 6; ++v) l.vertices[s.first_vertex + v].colour = c;
      }
      // Both alphas must be 0, or a cell about to fade in would be removed at its start. The
      // vertices of a removed cell stay in the mesh at alpha 0, so the other cells' indices remain
      // valid.
      if (s.current.a <= 0.0 && s.target.a <= 0.0)
        it = l.states.erase(it);
      else
        ++it;
    }
    any_states |= !l.states.empty();
  }
  if (any_states) has_content = update_pending = true;
  // Frames do not fade, so they need drawing but no further update; `advance` then returns before
  // it would clear `has_content`.
  if (!frame_layer_.vertices.empty()) has_content = true;
}

void grid_manager_t::fade_area_meshes(double elapsed) {
  for (auto it = area_meshes.begin(); it != area_meshes.end();) {
    // While the caller holds the token, the mesh keeps its level; the fade starts once the token
    // is released.
    if (!it->holder.expired()) {
      ++it;
      continue;
    }
    it->level -= elapsed * 1.5;
    if (it->level <= 0.0) {
      it = area_meshes.erase(it);
      continue;
    }
    // The square root keeps the mesh bright at first and drops it faster near the end: level 0.25
    // gives 0.5 * 255 = 127.5, rounded to 128.
    const int alpha = std::clamp(round_half_even(std::sqrt(it->level) * 255.0), 0, 255);
    const std::uint32_t colour = static_cast<std::uint32_t>(alpha) << 24 | (it->base_colour & 0xFFFFFFu);
    for (grid_vertex_t& v : it->vertices) v.colour = colour;
    ++it->revision;
    ++it;
  }
  // Held meshes count as well, so that updates go on and the release of a token is noticed.
  if (!area_meshes.empty()) has_content = update_pending = true;
}

// The returned token is the highlight's lifetime: the mesh holds it weakly, so a caller that drops
// the result starts the fade at once. The result is null when areas are switched off or there are
// no positions.
std::shared_ptr<void> grid_manager_t::add_area_highlight(const area_target_t& target) {
  if (!g_Settings.BtlAreaVisible || target.positions.empty()) return {};
  auto token = std::make_shared<int>(0);
  area_mesh_t& mesh = area_meshes.emplace_back();
  mesh.holder = token;
  float w, d;
  // The origin's side sets the size for all quads of the area.
  cell_size(target.origin, w, d);
  const float hw = w / 2.0f, hd = d / 2.0f;
  struct corner_t {
    float x, z, u, v;
  };
  const corner_t corners[6] = {{-hw, -hd, 0, 0}, {hw, -hd, 1, 0}, {hw, hd, 1, 1},
                               {hw, hd, 1, 1},   {-hw, hd, 0, 1}, {-hw, -hd, 0, 0}};
  for (const D3DXVECTOR3& p : target.positions)
    for (const corner_t& c : corners) mesh.vertices.push_back({p.x + c.x, 0.025f, p.z + c.z, 0xFFFFFFFFu, c.u, c.v});
  // The new mesh is already in the list, so a size of 2 or more means an older one whose texture
  // can be shared.
  if (area_meshes.size() >= 2)
    mesh.texture = area_meshes.front().texture;
  else
    mesh.texture = load_layer_texture(frame_texture);
  update_pending = true;
  return token;
}

// Set 1 draws the frames alone, set 2 the arrows alone, and other values everything. The guards
// put the render states back on each way out.
void grid_manager_t::draw_layer_set(int set) {
  if (!has_content) return;
  if (set == 1 && frame_layer_.vertices.empty()) return;
  if (set == 2 && arrow_layer_.vertices.empty()) return;
  graphic::render_state_guard_t cull(D3DRS_CULLMODE, static_cast<DWORD>(D3DCULL_CW));
  graphic::render_state_guard_t reference(D3DRS_ALPHAREF, static_cast<DWORD>(1));
  // With the depth test off, draw order alone decides what covers what: areas lowest, then the
  // cell layers, frames and arrows.
  graphic::render_state_guard_t depth(D3DRS_ZENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t depth_write(D3DRS_ZWRITEENABLE, static_cast<DWORD>(FALSE));
  graphic::fvf_guard_t fvf(grid_vertex_fvf);
  const auto draw_layer = [](grid_layer_t& l, const char* name) {
    if (l.vertices.empty()) return;
    l.ensure_texture(name);
    draw_mesh(l.vertices, l.texture.get());
  };
  const char* arrow_name = arrow_layer_.long_arrow ? long_arrow_texture : arrow_texture;
  if (set == 1) {
    draw_layer(frame_layer_, grid_layer_texture[3]);
    return;
  }
  if (set == 2) {
    draw_layer(arrow_layer_, arrow_name);
    return;
  }
  for (area_mesh_t& mesh : area_meshes) draw_mesh(mesh.vertices, mesh.texture.get());
  for (int i = 0; i < 3; ++i) draw_layer(cell_layers_[i], grid_layer_texture[i]);
  // In the full set, frames and arrows are drawn unblended, and pixels with alpha below 80 are cut
  // away. The guards unwind in reverse order, so the alpha reference returns to 1 and then to its
  // value before the call.
  graphic::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(TRUE));
  graphic::render_state_guard_t function(D3DRS_ALPHAFUNC, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  graphic::render_state_guard_t reference80(D3DRS_ALPHAREF, static_cast<DWORD>(80));
  draw_layer(frame_layer_, grid_layer_texture[3]);
  draw_layer(arrow_layer_, arrow_name);
}

}  // namespace velmora::battle
