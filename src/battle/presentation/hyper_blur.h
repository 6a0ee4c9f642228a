// The battle's hyper blur: a radial zoom of the frame around a point on the screen, as strong
// as the strongest of its sources. A source lasts while someone holds its point handle; the
// manager eases its strength towards the target in steps of 1/30 s of battle clock, glides
// its point towards where the sources' centre shows on the screen, and ends itself once the
// strength has decayed with no source left. It draws after the screen fade: the finished
// frame is copied into a texture and laid over itself four times, larger each time. The
// texture is kept from frame to frame (made anew only when the frame's size changes): one
// made and dropped each frame left several of the frame's size waiting to be freed.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "framework/suicidable.h"

class D3DPlane;

namespace velmora::battle {

struct pick_view_t;

// A source's point: a world position, or (world false) a screen position in x and y.
struct blur_point_t {
  D3DXVECTOR3 point{0, 0, 0};
  bool world = true;
};

class system_t::blur_manager_t : public advancer::advancable_t, public drawer::drawable_t, public suicidable_t {
 public:
  static constexpr double kStep = 1.0 / 30.0;
  struct source_t {
    std::weak_ptr<blur_point_t> position;
    float strength = 0;  // at most 1
  };

  explicit blur_manager_t(const grid_manager_t* grid);
  ~blur_manager_t() override;
  blur_manager_t(const blur_manager_t&) = delete;
  blur_manager_t& operator=(const blur_manager_t&) = delete;
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override;
  void draw() override;
  // The target strength and target point from the live sources, seen through `view`.
  void aim(const pick_view_t& view);

  const grid_manager_t* grid;
  std::vector<source_t> sources;
  D3DXVECTOR3 centre{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  D3DXVECTOR2 target_point{std::numeric_limits<float>::quiet_NaN(), 0};
  D3DXVECTOR2 point{std::numeric_limits<float>::quiet_NaN(), 0};
  float target_strength = 0;
  float strength = 0;
  double accumulator = 0;
  D3DPlane* capture = nullptr;  // the copy of the last frame drawn
};

}  // namespace velmora::battle
