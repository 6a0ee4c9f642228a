#include "battle/presentation/hyper_blur.h"

#include <algorithm>
#include <cmath>

#include "battle/grid/grid_manager.h"
#include "core/view.h"

namespace velmora::battle {

namespace {

// A source's point in the world: a screen point is taken down to the ground.
D3DXVECTOR3 world_point(const grid_manager_t* grid, const pick_view_t& view, const blur_point_t& p) {
  if (p.world) return p.point;
  if (!grid) return D3DXVECTOR3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  return grid->unproject_to_ground(view, D3DXVECTOR2(p.point.x, p.point.y), 0.0f);
}

// The centre of the points' bounding sphere: their mean.
D3DXVECTOR3 sphere_centre(const std::vector<D3DXVECTOR3>& points) {
  D3DXVECTOR3 sum{0, 0, 0};
  for (const D3DXVECTOR3& p : points) sum += p;
  return sum * (1.0f / static_cast<float>(points.size()));
}

}  // namespace

system_t::blur_manager_t::blur_manager_t(const grid_manager_t* grid) : grid(grid) {
  drawer::drawable_t::set_priority(2);
}

void system_t::blur_manager_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  if (std::isnan(target_point.x)) return;
  accumulator += context.elapsed;
  while (accumulator >= kStep) {
    accumulator -= kStep;
    strength += (target_strength - strength) * (target_strength > strength ? 0.5f : 0.1f);
  }
  if (!(point == target_point)) {
    const float dx = target_point.x - point.x, dy = target_point.y - point.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    const float step = static_cast<float>(context.elapsed * CurrentView().scale * 50.0);
    const float angle = std::atan2(dy, dx);
    const float move = std::min(dist, step);
    point.x += std::cos(angle) * move;
    point.y += std::sin(angle) * move;
  }
  if (target_strength <= 0.0f && strength <= 0.01f) suicide();  // may destroy the manager
}

void system_t::blur_manager_t::prepare() { aim(pick_view_t::from_device()); }

void system_t::blur_manager_t::aim(const pick_view_t& view) {
  target_strength = 0.0f;
  if (sources.size() == 1) {
    if (const std::shared_ptr<blur_point_t> p = sources.front().position.lock()) {
      centre = world_point(grid, view, *p);
      target_strength = sources.front().strength;
    } else {
      sources.clear();
    }
  } else if (!sources.empty()) {
    std::erase_if(sources, [](const source_t& s) { return s.position.expired(); });
    std::vector<D3DXVECTOR3> points;
    for (const source_t& s : sources) {
      points.push_back(world_point(grid, view, *s.position.lock()));
      target_strength = std::max(target_strength, s.strength);
    }
    if (points.size() == 1) {
      centre = points.front();
    } else if (!points.empty()) {
      centre = sphere_centre(points);
    }
  }
  if (!std::isnan(centre.x)) {
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &centre, &view.viewport, &view.projection, &view.view, &view.world);
    if (s.z >= 0.0f && s.z <= 1.0f) target_point = D3DXVECTOR2(s.x, s.y);
  }
  if (std::isnan(point.x)) point = target_point;
}

std::shared_ptr<blur_point_t> system_t::add_blur_source(const D3DXVECTOR3& at, bool world, float value,
                                                        bool immediate) {
  std::shared_ptr<blur_manager_t> manager = std::static_pointer_cast<blur_manager_t>(blur.lock());
  if (!manager) {
    manager = std::make_shared<blur_manager_t>(raw_grid);
    blur = manager;
    advancables.add(std::static_pointer_cast<advancer::advancable_t>(manager));
    scene.drawables().add(std::static_pointer_cast<drawer::drawable_t>(manager));
    owned.add(manager);
  }
  auto handle = std::make_shared<blur_point_t>(blur_point_t{at, world});
  if (immediate && manager->sources.empty()) manager->accumulator = 1.0;
  manager->sources.push_back({handle, std::min(std::sqrt(std::max(value, 0.0f)), 1.0f)});
  return handle;
}

}  // namespace velmora::battle
