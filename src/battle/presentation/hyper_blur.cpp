/*
 * Adding a source finds or creates the one manager and hands the caller a handle; the manager
 * holds that handle weakly, so dropping it is what ends the source. Before drawing, `aim` turns
 * the live sources into a target strength and a target point on the screen, `advance` eases the
 * current values towards them, and `draw` lays enlarged copies of the frame over it. A NaN in an x
 * coordinate means "no place yet" throughout, and the steps that would use such a point are
 * skipped. With the target strength at zero the blur fades and the manager removes itself.
 */
#include "battle/presentation/hyper_blur.h"

#include <algorithm>
#include <cmath>

#include "battle/grid/grid_manager.h"
#include "battle/unit/unit.h"
#include "core/log.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_plane.h"
#include "graphics/bounding_sphere.h"

namespace velmora::battle {

namespace {

// A source's point in the world: a screen point is taken down to the ground.
D3DXVECTOR3 world_point(const grid_manager_t* grid, const pick_view_t& view, const blur_point_t& p) {
  if (p.world) return p.point;
  // Without a grid there is no ground to reach, and the NaN tells `aim` that the source has no
  // place.
  if (!grid) return D3DXVECTOR3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  return grid->unproject_to_ground(view, D3DXVECTOR2(p.point.x, p.point.y), 0.0f);
}

// The finished frame copied into the kept plane (made, or made anew for another size, when
// needed); false when any step fails, and the plane is then dropped.
bool capture_back_buffer(IDirect3DDevice9* device, D3DPlane*& plane, UINT& w, UINT& h) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  bool ok = SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back;
  if (ok) {
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    w = desc.Width;
    h = desc.Height;
    // A plane of another size, or one that has lost its texture, can't take the copy and is
    // replaced.
    if (plane && (plane->width != w || plane->height != h || !plane->texture || !plane->texture->texture)) {
      plane->Release();
      plane = nullptr;
    }
    if (!plane && w > 0 && h > 0) {
      plane = new D3DPlane();
      if (FAILED(plane->CreateTexture(w, h))) ok = false;
    }
    const RECT whole{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    ok = ok && plane && plane->texture && plane->texture->texture &&
         SUCCEEDED(plane->texture->texture->GetSurfaceLevel(0, &copy)) && copy &&
         SUCCEEDED(device->StretchRect(back, &whole, copy, &whole, D3DTEXF_LINEAR));
  }
  // Getting either surface adds a reference, so both are released on every path, also after a
  // failure halfway.
  if (copy) copy->Release();
  if (back) back->Release();
  // Setting the pointer to null lets the next frame start afresh instead of using a half-made
  // plane.
  if (!ok && plane) {
    plane->Release();
    plane = nullptr;
  }
  return ok;
}

}  // namespace

system_t::blur_manager_t::blur_manager_t(const grid_manager_t* grid) : grid(grid) {
  drawer::drawable_t::set_priority(2);
}

system_t::blur_manager_t::~blur_manager_t() {
  if (capture) capture->Release();
}

void system_t::blur_manager_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  // Until `aim` has found a first target nothing is eased, and the accumulator keeps what it
  // holds.
  if (std::isnan(target_point.x)) return;
  accumulator += context.elapsed;
  while (accumulator >= kStep) {
    accumulator -= kStep;
    // Rises by half the gap per step (0.5, 0.75, 0.875 towards 1) but falls by a tenth, so fading
    // from 1 to the 0.01 tested below takes 44 steps, about 1.5 s.
    strength += (target_strength - strength) * (target_strength > strength ? 0.5f : 0.1f);
  }
  if (!(point == target_point)) {
    const float dx = target_point.x - point.x, dy = target_point.y - point.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // At most 50 pixels a second at a view scale of 1. The minimum with the distance keeps the
    // point from running past its target.
    const float step = static_cast<float>(context.elapsed * CurrentView().scale * 50.0);
    const float angle = std::atan2(dy, dx);
    const float move = std::min(dist, step);
    point.x += std::cos(angle) * move;
    point.y += std::sin(angle) * move;
  }
  // Has to stay the last statement, as no member may be touched after it.
  if (target_strength <= 0.0f && strength <= 0.01f) suicide();  // may destroy the manager
}

void system_t::blur_manager_t::prepare() { aim(pick_view_t::from_device()); }

void system_t::blur_manager_t::aim(const pick_view_t& view) {
  // Starts from zero each time, so the strength fades once the sources are gone. The centre isn't
  // reset, and the fading blur stays where it was.
  target_strength = 0.0f;
  if (sources.size() == 1) {
    if (const std::shared_ptr<blur_point_t> p = sources.front().position.lock()) {
      centre = world_point(grid, view, *p);
      target_strength = sources.front().strength;
    } else {
      sources.clear();
    }
  } else if (!sources.empty()) {
    // Expired sources go first; the loop below dereferences the locked handles without a test.
    std::erase_if(sources, [](const source_t& s) { return s.position.expired(); });
    std::vector<D3DXVECTOR3> points;
    for (const source_t& s : sources) {
      points.push_back(world_point(grid, view, *s.position.lock()));
      target_strength = std::max(target_strength, s.strength);
    }
    if (points.size() == 1) {
      centre = points.front();
    } else if (!points.empty()) {
      // A point without a place (a screen point off the ground) keeps the previous centre.
      ComputeBoundingSphere(points.data(), points.size(), &centre, nullptr);
    }
  }
  if (!std::isnan(centre.x)) {
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &centre, &view.viewport, &view.projection, &view.view, &view.world);
    // A centre outside the depth range, such as one behind the camera, leaves the earlier target
    // in place.
    if (s.z >= 0.0f && s.z <= 1.0f) target_point = D3DXVECTOR2(s.x, s.y);
  }
  // The first target is taken over at once, as there is no earlier point to glide from.
  if (std::isnan(point.x)) point = target_point;
}

void system_t::blur_manager_t::draw() {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device || std::isnan(point.x)) return;
  // Each copy's opacity; a copy of none would blend the whole screen to what it was (the
  // strength eases in from nothing and fades out to a hundredth), so none is drawn, and
  // without any to draw the frame is not copied either.
  static constexpr float kWeights[4] = {0.2f, 0.1f, 0.1f, 0.1f};
  BYTE alphas[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    // Rounds to the nearest step of 255: full strength gives 51 for the first copy and 26 for the
    // others, while at 0.01 the first still gets 1 and the rest 0.
    const float alpha = std::trunc(kWeights[i] * strength * 255.0f + 0.5f);
    alphas[i] = static_cast<BYTE>(std::clamp(alpha, 0.0f, 255.0f));
    any = any || alphas[i] != 0;
  }
  if (!any) return;
  UINT w = 0, h = 0;
  if (!capture_back_buffer(device, capture, w, h)) return;
  D3DPlane* plane = capture;
  const RECT& view = CurrentView().rect;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The pivot is the blur's point in the texture's pixels and the position is where that point
  // lands, so scaling leaves it in place and pushes the rest outwards.
  plane->pivot[0] = (point.x - static_cast<float>(view.left)) * fw / static_cast<float>(view.left + view.right);
  plane->pivot[1] = (point.y - static_cast<float>(view.top)) * fh / static_cast<float>(view.top + view.bottom);
  plane->position[0] = std::trunc(point.x - static_cast<float>(view.left) + 0.5f);
  plane->position[1] = std::trunc(point.y - static_cast<float>(view.top) + 0.5f);
  graphic::render_state_guard_t z(D3DRS_ZENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(TRUE));
  for (int i = 0; i < 4; ++i) {
    if (alphas[i] == 0) continue;
    plane->SetAlpha(alphas[i]);
    // At full strength the copies are 1.05, 1.10, 1.15 and 1.20 times the frame's size. The scale
    // is written straight into the fields, so the plane has to be flagged as changed before it is
    // drawn.
    plane->scale[0] = plane->scale[1] = 1.0f + strength * 0.25f * static_cast<float>(i + 1) / 5.0f;
    plane->flags |= D3DPLANE_GEOMETRYCHANGED;
    plane->Draw(TRUE);
  }
}

// The caller must keep the returned handle, or the source is gone by the next `aim`.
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
  // Puts about thirty steps of time in store, enough for the strength to reach its target in a
  // single `advance`. With a new manager this waits until a target point exists.
  if (immediate && manager->sources.empty()) manager->accumulator = 1.0;
  // The square root lifts small values: 0.25 gives 0.5. Negative values count as 0, and anything
  // above 1 stays at 1.
  manager->sources.push_back({handle, std::min(std::sqrt(std::max(value, 0.0f)), 1.0f)});
  return handle;
}

void system_t::capture_hyper_blur(const std::shared_ptr<unit_t>& unit) {
  // Keeps the source's point on the unit's centre until either is gone.
  class provider_t : public advancer::advancable_t, public suicidable_t {
   public:
    provider_t(const std::shared_ptr<blur_point_t>& position, const std::shared_ptr<unit_t>& unit)
        : position(position), unit(unit) {}
    void advance(const advancer::advance_context_t&) override {
      const std::shared_ptr<blur_point_t> at = position.lock();
      const std::shared_ptr<unit_t> target = unit.lock();
      // Both are held weakly, so the provider keeps neither the blur nor the unit alive and ends
      // itself when one is gone.
      if (!at || !target) {
        suicide();  // may destroy the provider
        return;
      }
      at->point = target->half_height_point();
    }
    std::weak_ptr<blur_point_t> position;
    std::weak_ptr<unit_t> unit;
  };
  if (!unit) return;
  LogPrint("battle blur: unit %d strength %.2f", unit->info.kind, std::min(1.0, std::sqrt(dear() / 100.0)));
  // Replaces the handle held before, which ends the earlier source unless someone else holds it
  // too. A `dear()` of 49 gives a strength of 0.7, eased in rather than reached at once.
  hyper_blur = add_blur_source(unit->half_height_point(), true, static_cast<float>(dear()) / 100.0f, false);
  auto provider = std::make_shared<provider_t>(hyper_blur, unit);
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(provider));
  owned.add(provider);
}

void system_t::capture_hyper_blur_at(const D3DXVECTOR3& point) {
  LogPrint("battle blur: at (%.2f,%.2f,%.2f) strength %.2f", point.x, point.y, point.z, std::min(1.0, std::sqrt(dear() / 100.0)));
  hyper_blur = add_blur_source(point, true, static_cast<float>(dear()) / 100.0f, false);
}

// Frees the texture while the blur itself goes on; the next `draw` that needs a copy makes the
// plane again. The pointer must become null, because the destructor and the capture both test it.
void system_t::let_blur_copy_go() {
  const std::shared_ptr<blur_manager_t> manager = std::static_pointer_cast<blur_manager_t>(blur.lock());
  if (!manager || !manager->capture) return;
  manager->capture->Release();
  manager->capture = nullptr;
}

}  // namespace velmora::battle
