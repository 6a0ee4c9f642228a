#include "battle/input/command_host.h"

#include "battle/battle_system.h"
#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/view.h"
#include "framework/renderer/picking.h"

namespace velmora::battle {

namespace {

renderer::orbit_camera_t orbit(const camera_setting_t& c) {
  return {c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
}

// The battle process: its pointer cell, its camera in force and its camera moves.
class system_command_host_t : public command_host_t {
 public:
  explicit system_command_host_t(system_t& battle) : battle_(battle) {}
  grid_t cell_under_mouse() override { return battle_.cell_under_mouse(); }
  camera_setting_t camera() override { return battle_.scene.camera; }
  void move_camera(const camera_setting_t& setting, float speed) override {
    battle_.move_camera_a(nullptr, setting, speed);
  }
  bool focus_with_override() override {
    return battle_.framing().focus_active() && battle_.framing().camera_override().has_value();
  }
  camera_setting_t framing_camera(int kind) override { return battle_.framing_camera(kind); }
  bool auto_battle() override { return battle_.auto_battle != 0; }
  void settle_auto_stop() override {
    if (battle_.auto_battle == 0 || !battle_.auto_stop_requested) return;
    battle_.auto_battle_object.reset();
    battle_.auto_battle = 0;
    battle_.auto_stop_requested = false;
    battle_.decide_held = true;
  }

 private:
  system_t& battle_;
};

}  // namespace

mouse_snapshot_t command_host_t::pointer() { return read_mouse(); }

void command_host_t::warp_pointer(float x, float y) {
  GetCursorPlatform().MovePointer(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
}

D3DXVECTOR3 command_host_t::ground_under(D3DXVECTOR2 point, const camera_setting_t& camera) {
  D3DXVECTOR3 out;
  renderer::unproject_to_ground_from(&out, point, orbit(camera), D3DXVECTOR3(0, 0, 0), 0.0f);
  return out;
}

D3DXVECTOR2 command_host_t::project(const D3DXVECTOR3& world, const camera_setting_t& camera) {
  D3DXVECTOR3 out;
  renderer::project_to_screen(&out, world, orbit(camera), D3DXVECTOR3(0, 0, 0));
  return {out.x, out.y};
}

RECT command_host_t::view_rect() { return CurrentView().rect; }
float command_host_t::view_scale() { return static_cast<float>(CurrentView().scale); }

void command_host_t::play(const char* cue) { sound::play(cue, 1.0f, 0.0f); }
double command_host_t::now() { return g_diApp ? g_diApp->clock : 0.0; }
double command_host_t::key_delay() { return g_diApp ? g_diApp->repeatDelay : 0.5; }
double command_host_t::key_repeat() { return g_diApp ? g_diApp->repeatInterval : 0.1; }

std::shared_ptr<command_host_t> command_host_for(phase_host_t& host) {
  if (auto* own = dynamic_cast<command_host_t*>(&host)) return std::shared_ptr<command_host_t>(own, [](command_host_t*) {});
  if (auto* battle = dynamic_cast<system_t*>(&host)) return std::make_shared<system_command_host_t>(*battle);
  return std::make_shared<command_host_t>();
}

}  // namespace velmora::battle
