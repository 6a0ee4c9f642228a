// The scene of a 3D mode: a registry of 2D drawables drawn after the scene and a registry
// of renderables drawn in seven numbered passes, each with its fixed blend, all inside a
// scope that saves and restores the device state of the frame.
#pragma once

#include <memory>

#include "framework/advancer.h"

namespace velmora::renderer {

// The passes in frame order: {blend preset, pass number}.
struct render_pass_t {
  int preset;
  int pass;
};
inline constexpr render_pass_t kRenderPasses[7] = {{0, 1}, {5, 6}, {3, 14}, {1, 9}, {1, 10}, {2, 13}, {0, 15}};

using renderable_registry_t = enumeratable::enumeratables_t<renderable_t>;

class renderables_t : public drawer::drawables_t, public renderable_registry_t {
 public:
  // Draws the owner's overlay at priority 1 among the drawables.
  class drawer_t : public drawer::drawable_t {
   public:
    explicit drawer_t(renderables_t* owner) : owner_(owner) { set_priority(1); }
    void draw() override { owner_->draw_overlay(); }

   private:
    renderables_t* owner_;
  };

  renderables_t();
  ~renderables_t() override = default;
  using entries_t = enumeratable::enumeratables_t<void>::entries_t;

  // Joins the drawables when it is one and the renderables when it is one (or both).
  template <class U>
  void add(const std::shared_ptr<U>& object) {
    if (auto d = std::dynamic_pointer_cast<drawer::drawable_t>(object)) drawables().add(d);
    if (auto r = std::dynamic_pointer_cast<renderable_t>(object)) renderables().add(r);
  }

  // Both registries: expired entries first, then priority, then (renderables) sort key.
  void sort(entries_t::iterator first, entries_t::iterator last, bool again) override;
  // One frame (see the .cpp for the order).
  void draw() override;
  virtual void setup_view() {}
  // The seven passes over the renderables.
  virtual void render_scene();
  // Whether render_scene clears the whole viewport it is given, colour and depth, before it
  // draws (a frame then needs no clear of the view before it).
  virtual bool scene_fills_viewport() const { return false; }
  virtual void draw_overlay() {}

  drawer::drawables_t& drawables() { return *this; }
  renderable_registry_t& renderables() { return *this; }

 private:
  std::shared_ptr<drawer_t> overlay_drawer_;
};

}  // namespace velmora::renderer
