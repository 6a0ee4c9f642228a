// A command phase on a test battle whose pointer, pointer cell, clock and sound cues the
// test sets and reads, with the program's input object replaced by one the test fills.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle/input/command_host.h"
#include "battle/input/input_screen.h"
#include "battle/input/pc_command_phase.h"
#include "core/input/di_application.h"
#include "core/settings.h"

namespace velmora::battle::testing {

class input_battle_t : public test_battle_t, public command_host_t {
 public:
  mouse_snapshot_t pointer() override { return mouse; }
  void warp_pointer(float x, float y) override {
    mouse.x = x;
    mouse.y = y;
    warps.push_back({x, y});
  }
  grid_t cell_under_mouse() override { return cell; }
  double now() override { return clock; }
  double key_delay() override { return 0.5; }
  double key_repeat() override { return 0.25; }
  void play(const char* cue) override { cues.push_back(cue); }
  void move_camera(const camera_setting_t& setting, float speed) override {
    camera_ = setting;
    camera_moves.push_back(speed);
  }
  void set_camera(const camera_setting_t& c) { camera_ = c; }
  // A flat ground seen straight from above: ten pixels a world unit along x.
  D3DXVECTOR3 ground_under(D3DXVECTOR2 p, const camera_setting_t& c) override {
    return {p.x / 10.0f + c.target_x, 0.0f, p.y / 10.0f};
  }
  bool focus_with_override() override { return focus; }
  // The same ground seen as a map: ten pixels a world unit, the origin at (500, 300); with
  // `camera_follows` the picture moves with the camera's target x.
  D3DXVECTOR2 project(const D3DXVECTOR3& w, const camera_setting_t& c) override {
    return {(w.x - (camera_follows ? c.target_x : 0.0f)) * 10.0f + 500.0f, w.z * 10.0f + 300.0f};
  }
  bool camera_follows = false;
  void preload_picture(std::int32_t id) override { preloaded.push_back(id); }
  std::vector<std::int32_t> preloaded;
  RECT view_rect() override { return {0, 0, 1024, 576}; }
  float view_scale() override { return 1.0f; }
  bool focus = false;
  bool auto_battle() override { return automatic; }
  bool automatic = false;
  std::vector<std::pair<const item_row_t*, int>> item_stock() override { return stock; }
  std::vector<std::pair<const item_row_t*, int>> stock;

  mouse_snapshot_t mouse{100.5f, 100.5f, true};
  grid_t cell{0, 0};
  double clock = 0;
  std::vector<std::string> cues;
  std::vector<D3DXVECTOR2> warps;
  std::vector<float> camera_moves;
};

// A screen that writes down what it is told.
class probe_screen_t : public input_sub_phase_t {
 public:
  probe_screen_t(const screen_context_t& c, const char* n, std::vector<std::string>* log)
      : input_sub_phase_t(c, n), log(log) {}
  void advance(const advancer::advance_context_t&) override {}
  camera_setting_t camera_view() override { return view; }
  void enter() override { log->push_back(std::string("enter ") + name); }
  void leave() override {
    log->push_back(std::string("leave ") + name);
    input_sub_phase_t::leave();
  }
  std::shared_ptr<clickable_t> get_clickable() override { return clickable; }
  std::vector<std::string>* log;
  camera_setting_t view{0, 0, 0, 0, 0.5f, 40.0f};
  std::shared_ptr<clickable_t> clickable;
};

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_settings_ = g_Settings;
    battle_ = new input_battle_t;
    battle_->AddRef();
    phase_ = std::make_shared<pc_command_phase_t>(*battle_);
  }
  void TearDown() override {
    screens_.clear();
    phase_->child.reset();
    phase_->current_screen.reset();
    phase_.reset();
    battle_->owned.clear();
    while (battle_->Release() > 0) {
    }
    g_Settings = saved_settings_;
    g_diApp = saved_app_;
  }

  std::shared_ptr<probe_screen_t> make_screen(const char* name, const std::shared_ptr<input_sub_phase_t>& opener,
                                              std::weak_ptr<input_parent_t> parent) {
    auto s = std::make_shared<probe_screen_t>(screen_context_t{*phase_, opener, std::move(parent)}, name, &log_);
    screens_.push_back(s);
    return s;
  }
  static std::weak_ptr<input_parent_t> parent_of(const std::shared_ptr<input_sub_phase_t>& s) {
    return std::shared_ptr<input_parent_t>(s, static_cast<input_parent_t*>(s.get()));
  }

  // One frame of the battle's advancables with the clock running and the pointer input free.
  void frame(double elapsed = 1.0 / 60, std::uint8_t flags = advancer::advance_context_t::kClockRuns |
                                                                 advancer::advance_context_t::kOverlayInput) {
    battle_->context.flags = flags;
    battle_->context.elapsed = elapsed;
    battle_->advancables.advance(battle_->context);
  }
  void key(int code, bool down) { input_.keys[code] = down ? 0x80 : 0; }
  void mouse_button(int b, bool down) { input_.mouse.buttons[b] = down ? 0x80 : 0; }

  DIApplication input_;
  DIApplication* saved_app_ = nullptr;
  Settings saved_settings_;
  input_battle_t* battle_ = nullptr;
  std::shared_ptr<pc_command_phase_t> phase_;
  std::vector<std::string> log_;
  std::vector<std::shared_ptr<probe_screen_t>> screens_;
};

}  // namespace velmora::battle::testing
