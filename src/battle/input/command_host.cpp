/*
 * Provides the pointer, camera, caption, cursor and clock services that the command input works
 * with. The base class runs on its own stored camera and caption lists, and system_command_host_t
 * replaces part of it by forwarding to a running battle process. Services the adapter leaves
 * alone, such as ground picking, projection, sound and the expectancy display, are shared by both.
 * command_host_for decides which of them a phase host gets.
 */
#include "battle/input/command_host.h"
#include "battle/presentation/status_drawer.h"

#include "battle/battle_system.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit_manager.h"
#include "battle/unit/unit.h"
#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/view.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_tables.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

namespace {

// The values are passed by position, with yaw before pitch, so their order has to match the fields
// of orbit_camera_t.
renderer::orbit_camera_t orbit(const camera_setting_t& c) {
  return {c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
}

// The usable items of a party record listed in battle, with their stock counts.
std::vector<std::pair<const item_row_t*, int>> stock_of(user_data_t* party) {
  std::vector<std::pair<const item_row_t*, int>> stock;
  if (!party) return stock;
  std::vector<const item_row_t*> rows;
  party->get_usable_items(rows);
  // Empty rows are skipped, but a row whose count is 0 stays in the list, so callers have to look
  // at the count.
  for (const item_row_t* row : rows)
    if (row) stock.emplace_back(row, party->GetItemCount(static_cast<std::uint32_t>(row->id), false));
  return stock;
}

// The battle process: its pointer cell, its camera in force and its camera moves.
class system_command_host_t : public command_host_t {
 public:
  // Keeps a plain reference, so the battle has to outlive this host; holding the host does not
  // keep the battle alive.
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
  camera_setting_t current_camera() override { return battle_.current_camera(); }
  camera_setting_t stored_camera() override { return battle_.framing().stored_camera; }
  bool escape_allowed() override { return battle_.escape_allowed; }
  std::shared_ptr<void> lift_fog() override { return battle_.lift_fog(); }
  user_data_t* party() override { return battle_.party.get(); }
  bool has_auto_request() override { return battle_.auto_battle_object != nullptr; }
  void make_auto_request() override {
    // The object's existence is what has_auto_request reports, while auto_battle reads the
    // separate flag. Both are set here and cleared together in settle_auto_stop, which keeps the
    // two answers in step.
    battle_.auto_battle_object = std::make_shared<int>(0);
    battle_.auto_battle = 1;
    battle_.auto_stop_requested = false;
    battle_.decide_held = true;
  }
  std::shared_ptr<grid_cursor_ix> make_grid_cursor(phase_host_t&, grid_cursor_ix::filter_t filter, AREA_ID area,
                                                   std::int32_t colour) override {
    // The phase host argument is ignored because the battle builds the cursor from its own state.
    return battle_.make_grid_cursor(std::move(filter), area, colour);
  }
  std::shared_ptr<int> hold_camera_focus(int n) override { return battle_.hold_camera_focus(n); }
  camera_setting_t camera_for_units(const std::vector<std::shared_ptr<unit_t>>& units, int kind,
                                    bool close_up) override {
    return battle_.camera_for_units(units, kind, close_up);
  }
  std::vector<std::pair<const item_row_t*, int>> item_stock() override { return stock_of(battle_.party.get()); }
  // The battle's own comments: the top caption, or the bottom message for two lines.
  std::shared_ptr<void> push_comment(const std::string& text, bool two_lines) override {
    const basic_string_t<char> line(text.data(), text.data() + text.size());
    return two_lines ? battle_.push_comment2(line) : battle_.push_comment(line);
  }
  bool auto_battle() override { return battle_.auto_battle != 0; }
  void settle_auto_stop() override {
    // Safe to call repeatedly: nothing happens unless the automatic battle is on and a stop was
    // requested. The request is cleared below, so one request stops the battle once.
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
  // The casts cut off the fraction, so 99.7 becomes 99; a caller that wants the nearest pixel has
  // to round first, as grid_key_mover_t does.
  GetCursorPlatform().MovePointer(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
}

D3DXVECTOR3 command_host_t::ground_under(D3DXVECTOR2 point, const camera_setting_t& camera) {
  D3DXVECTOR3 out;
  // Works from the camera passed in, not the one in force, so a caller can try out a setting
  // without moving the view. The drag in scroll_t relies on this for its probes.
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

std::shared_ptr<void> command_host_t::unit_info(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return nullptr;
  // The unit's name over its status anchor; a unit without a status drawer keeps a plain token.
  if (unit->status_drawer) return unit->status_drawer->show_label();
  return unit->info_display();
}

std::shared_ptr<void> command_host_t::push_comment(const std::string& text, bool two_lines) {
  auto handle = std::make_shared<std::string>(text);
  auto& list = comments_[two_lines ? 1 : 0];
  // The list holds weak references and the returned handle is the sole owner, so dropping it ends
  // the caption. Expired entries are removed here, on the next push of the same kind, which keeps
  // the list from growing.
  std::erase_if(list, [](const std::weak_ptr<std::string>& w) { return w.expired(); });
  list.push_back(handle);
  return handle;
}

std::string command_host_t::shown_comment(bool two_lines) {
  auto& list = comments_[two_lines ? 1 : 0];
  // Searches from the newest entry back and steps over expired ones. With A and then B pushed, B
  // is shown; once B's handle is gone, A shows again.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (auto text = it->lock()) return *text;
  return std::string();
}

std::shared_ptr<grid_cursor_ix> command_host_t::make_grid_cursor(phase_host_t& battle, grid_cursor_ix::filter_t filter,
                                                                 AREA_ID area, std::int32_t colour) {
  grid_manager_t* grid = battle.grid();
  if (!grid) return nullptr;
  // The qualifier is needed: a plain call would find this member function instead. The parameter
  // named battle does not get in the way, since a name before :: is looked up among namespaces and
  // types only.
  auto cursor = battle::make_grid_cursor(battle.core().advancables, nullptr, grid, std::move(filter), area, colour);
  // The callbacks capture this host and the unit manager as raw pointers, so both must stay alive
  // for as long as the cursor may call them.
  cursor->pick = [this] { return cell_under_mouse(); };
  unit_manager_t* units = battle.units();
  cursor->units_in_area = [units](const cell_list_t& cells) {
    return units ? units->units_in_area(cells) : unit_list_t{};
  };
  return cursor;
}

std::shared_ptr<void> command_host_t::show_expectancy(const std::shared_ptr<unit_t>& unit,
                                                      const std::shared_ptr<unit_t>& subject, const skill_row_t& action,
                                                      int power, bool* acts_on_user) {
  // Goes in as 1 when the unit is its own subject and 0 otherwise. The preview calls may turn it
  // negative, and that sign is what acts_on_user reports at the end.
  int role = unit == subject ? 1 : 0;
  std::shared_ptr<void> shown;
  if (!unit || !subject || !unit->status_drawer) {
    if (subject) preview_rows(&action, subject->level, role);  // only to learn of drain rows
    // Without a drawer the caller still gets a handle that is not null, though nothing is drawn
    // for it.
    shown = std::make_shared<int>(power);
  } else {
    float expected = 0;
    shown = unit->status_drawer->preview(*subject, power, &action, role, expected, 0.0f, false);
  }
  if (acts_on_user) *acts_on_user = role < 0;
  return shown;
}

void command_host_t::auto_move_pointer(D3DXVECTOR2 point) {
  // Only records the goal; the pointer itself is not moved here.
  MousePointerTarget = POINT{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
}
double command_host_t::now() { return g_diApp ? g_diApp->clock : 0.0; }
double command_host_t::key_delay() { return g_diApp ? g_diApp->repeatDelay : 0.5; }
double command_host_t::key_repeat() { return g_diApp ? g_diApp->repeatInterval : 0.1; }

std::vector<std::pair<const item_row_t*, int>> command_host_t::item_stock() {
  // The temporary returned by live_user_data lasts until the full expression ends, so the record
  // stays held while the stock is read.
  return stock_of(live_user_data().get());
}

std::shared_ptr<command_host_t> command_host_for(phase_host_t& host) {
  // The empty deleter makes this a view of the host, which therefore has to outlive the pointer.
  // The other two branches build a new object on each call, so captions or a camera stored in a
  // plain default are not shared between calls.
  if (auto* own = dynamic_cast<command_host_t*>(&host)) return std::shared_ptr<command_host_t>(own, [](command_host_t*) {});
  if (auto* battle = dynamic_cast<system_t*>(&host)) return std::make_shared<system_command_host_t>(*battle);
  return std::make_shared<command_host_t>();
}

}  // namespace velmora::battle
