// A battle for phase tests: the battle-framework core with the phase machine's host, and
// frames driven straight through the advancables with a chosen clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/bare_unit.h"
#include "battle/enemy/reinforcements.h"
#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/phase/phase_host.h"
#include "battle/result/result_page.h"
#include "battle/result/rewards.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/process.h"
#include "framework/core.h"

namespace velmora::battle::testing {

// A result page that keeps its lines; `close` is the player's dismissal.
class test_page_t : public result_page_t {
 public:
  void show(const std::vector<std::string>& shown, std::function<void()> on_close) override {
    lines = shown;
    closed = std::move(on_close);
  }
  void hide() override { hidden = true; }
  void close() {
    if (auto f = std::move(closed)) f();
  }
  std::vector<std::string> lines;
  std::function<void()> closed;
  bool hidden = false;
};

// Units, grid and log of its own; the presentation calls are written down in `calls`.
class test_battle_t : public core_t, public phase_host_t {
 public:
  test_battle_t() : core_t(nullptr) {}
  core_t& core() override { return *this; }
  unit_manager_t* units() override { return &unit_list; }
  grid_manager_t* grid() override { return &grid_manager; }
  log_drawer_t* log() override { return &log_lines; }
  bool intro_camera() const override { return intro; }
  void sweep_opening_camera(double seconds) override { calls.push_back("sweep " + std::to_string(seconds)); }
  void frame_units(const std::vector<std::shared_ptr<unit_t>>& list, int kind) override {
    calls.push_back("frame " + std::to_string(list.size()) + " kind " + std::to_string(kind));
  }
  void frame_near_column() override { calls.push_back("near column"); }
  void pop_number(int kind, int number, unit_t&) override {
    calls.push_back("pop " + std::to_string(kind) + " " + std::to_string(number));
  }
  void play_damage(unit_t&, double, std::uint32_t colour) override {
    char text[32];
    std::snprintf(text, sizeof text, "damage %08X", colour);
    calls.push_back(text);
  }
  void launch_preeffect(int id, unit_t&) override { calls.push_back("preeffect " + std::to_string(id)); }
  void launch_hit_preeffect(int code, int, const std::shared_ptr<unit_t>&, const std::shared_ptr<unit_t>&) override {
    if (code > 0) calls.push_back("hit effect " + std::to_string(code));
  }
  std::shared_ptr<result_t> settle_rewards() override { return std::move(next_result); }
  std::shared_ptr<result_page_t> make_result_page() override {
    auto page = std::make_shared<test_page_t>();
    pages.push_back(page);
    return page;
  }
  void play_sound(const char* name) override { calls.push_back(std::string("sound ") + name); }
  void fade_music(int milliseconds) override { calls.push_back("music fade " + std::to_string(milliseconds)); }
  void escape_camera(bool success, float offset, double seconds) override {
    calls.push_back("escape camera " + std::to_string(success) + " " + std::to_string(offset) + " " +
                    std::to_string(seconds));
  }
  void shift_scenery(float offset) override { calls.push_back("scenery " + std::to_string(offset)); }
  std::int32_t group_number() const override { return group; }
  // Called and split-off units: bare enemies made on the cell asked for; their leaps are
  // written down.
  spawned_t call_reinforcement(const unit_t&, grid_t cell) override { return spawn_bare(cell); }
  spawned_t spawn_enemy_in_free_cell(const box_t&, grid_t cell, const unit_row_t&, const unit_record_t&,
                                     bool) override {
    return spawn_bare(cell);
  }
  void whelp_enemy(const std::shared_ptr<unit_t>&, const std::shared_ptr<float>&, double delay) override {
    calls.push_back("whelp " + std::to_string(delay));
  }
  spawned_t spawn_bare(grid_t cell) {
    auto unit = std::make_shared<bare_unit_t>(this, 2);
    unit->cell_box = {cell.x, cell.y, cell.x, cell.y};
    unit->points[0] = 10;
    unit->max_points[0] = 100;
    unit_list.add(unit);
    return {unit, std::make_shared<float>(0.0f)};
  }

  unit_manager_t unit_list;
  grid_manager_t grid_manager{area_table_t{}};
  log_drawer_t log_lines;
  bool intro = false;
  std::vector<std::string> calls;
  std::shared_ptr<result_t> next_result;
  std::vector<std::shared_ptr<test_page_t>> pages;
  std::int32_t group = 0;
};

// A job that keeps its unit busy until the test finishes it.
class held_job_t : public job::job_t {};

// Battle voices while it lives: each name tried is written down (with its kind, 14 sound or 16
// voice) and plays when `plays` says so (every voice, no sound, by default).
class voice_recorder_t {
 public:
  using rule_t = std::function<bool(const std::string& name, int kind)>;
  explicit voice_recorder_t(rule_t plays = [](const std::string&, int kind) { return kind == 16; })
      : plays(std::move(plays)) {
    current() = this;
    set_voice_sink(&sink);
  }
  ~voice_recorder_t() {
    set_voice_sink(nullptr);
    current() = nullptr;
  }
  voice_recorder_t(const voice_recorder_t&) = delete;
  voice_recorder_t& operator=(const voice_recorder_t&) = delete;

  rule_t plays;
  std::vector<std::string> tried;

 private:
  static voice_recorder_t*& current() {
    static voice_recorder_t* recorder = nullptr;
    return recorder;
  }
  static bool sink(const char* name, int kind) {
    voice_recorder_t* self = current();
    self->tried.push_back((kind == 14 ? "sound " : "") + std::string(name));
    return self->plays(name, kind);
  }
};

// Owns a test battle with an extra reference (the one a frame update holds), so a machine
// that ends and drops the creation reference leaves it alive until the test is done.
class battle_holder_t {
 public:
  battle_holder_t() : battle(new test_battle_t) { battle->AddRef(); }
  ~battle_holder_t() {
    const std::int32_t last = g_lastBattleResult;
    // Jobs and paths go first: they refer to units the test still holds.
    battle->owned.clear();
    while (battle->Release() > 0) {
    }
    g_lastBattleResult = last;
  }
  battle_holder_t(const battle_holder_t&) = delete;
  battle_holder_t& operator=(const battle_holder_t&) = delete;

  void frame(double elapsed, bool clock = true) {
    battle->context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
    battle->context.elapsed = elapsed;
    battle->advancables.advance(battle->context);
  }
  std::shared_ptr<bare_unit_t> make_unit(int side = 1) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle);
    unit->group = side;
    return unit;
  }
  // A unit registered with the battle, standing on an inclusive box.
  std::shared_ptr<bare_unit_t> add_unit(int side, box_t box, float hp = 10) {
    auto unit = make_unit(side);
    unit->cell_box = box;
    unit->points[0] = hp;
    unit->max_points[0] = 100;
    battle->unit_list.add(unit);
    // Units advance themselves, as an entered unit does.
    battle->advancables.add(std::static_pointer_cast<advancer::advancable_t>(unit));
    return unit;
  }

  test_battle_t* battle;
};

}  // namespace velmora::battle::testing
