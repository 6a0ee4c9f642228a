/*
 * Collects the commands of a party turn and turns the finished list into actions. begin() brings
 * the units back to their cells, queues commands for units that get none by hand and opens the
 * first screen. A command is made by begin_command() followed by commit_command(), one under edit
 * at a time, and given commands are undone from the end of the list. The input-phase base keeps
 * the chain of screens and calls next() once no screen is left. leave() completes the automatic
 * commands, then resolves and applies the list, unless an escape was chosen.
 */
#include "battle/input/pc_command_phase.h"

#include <algorithm>
#include <cstdio>

#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/move/move_job.h"
#include "battle/phase/phase_support.h"
#include "battle/presentation/status_drawer.h"
#include "battle/preview/elemental_relation_drawer.h"
#include "battle/shown_ids.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "battle/phase/later_phases.h"
#include "core/log.h"
#include "framework/core.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

// Holds the token weakly: it lives as long as an input phase or a borrower holds it, and
// command_input_token() gives null after that.
std::weak_ptr<int>& shared_command_input_token() {
  static std::weak_ptr<int> token;
  return token;
}

}  // namespace

std::shared_ptr<int> command_input_token() { return shared_command_input_token().lock(); }

input_phase_t::input_phase_t(phase_host_t& system, int side, int id, const char* name)
    : root_phase_t(system, side, id, name), base_name(name), host_(command_host_for(system)) {}

// The result shares ownership with the phase itself, so it expires with the phase; while no
// shared_ptr owns the phase it is empty.
std::weak_ptr<input_parent_t> input_phase_t::as_parent() {
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::shared_ptr<input_parent_t>(self, static_cast<input_parent_t*>(this));
}

void input_phase_t::open_screen(const std::shared_ptr<input_sub_phase_t>& screen) {
  if (screen) system.core().advancables.add(screen);
  // The deepest screen is still held by current_screen here, so refresh_chain() can call leave()
  // on it after it is off the chain.
  auto previous = std::move(child);
  child = screen;
  previous.reset();
  refresh_chain();
}

// Walks to the deepest screen, building a path such as pc_command>a>b on the way, and switches
// only if the deepest one changed. Relinking above an unchanged deepest screen thus triggers
// neither leave() nor enter().
void input_phase_t::refresh_chain() {
  std::shared_ptr<input_sub_phase_t> deepest;
  if (child) {
    path = base_name;
    for (auto screen = child; screen; screen = screen->child) {
      path += ">";
      path += screen->name ? screen->name : "";
      deepest = screen;
    }
    name = path.c_str();
  } else {
    path.clear();
    name = base_name;
  }
  if (deepest != current_screen) {
    // The old screen leaves before the new one enters, and current_screen is set before enter(),
    // so a refresh made from inside enter() compares against the new screen.
    auto old = std::move(current_screen);
    if (old) old->leave();
    current_screen = deepest;
    if (deepest) deepest->enter();
  }
  system.core().first_frame = 1;
}

void input_phase_t::step(const advancer::advance_context_t&) {
  if (!command_input_token) {
    command_input_token = shared_command_input_token().lock();
    if (!command_input_token) {
      command_input_token = std::make_shared<int>(0);
      shared_command_input_token() = command_input_token;
    }
  }
  // No screen left, or none opened in begin(), is the signal to go on.
  if (!child) next();
}

first_screen_factory_t& first_command_screen() {
  static first_screen_factory_t factory;
  return factory;
}

// A generator of its own, so the draws in leave() do not shift the sequence of g_Random, which
// supplies the command seeds and the shuffle in begin().
Xorshift128& confusion_random() {
  static Xorshift128 generator;
  return generator;
}

bool is_confused(const unit_t& unit) {
  return unit.points[0] >= 1.0f && unit.conditions.has(12) && !unit.conditions.has(11) && !unit.conditions.has(13);
}

namespace {

constexpr float kPartyCellWidth = 6.0f;
constexpr float kEnemyCellWidth = 7.5f;

// Includes fallen units; callers that need living ones test for that themselves.
std::vector<std::shared_ptr<unit_t>> party_units(phase_host_t& system) {
  std::vector<std::shared_ptr<unit_t>> list;
  if (unit_manager_t* units = system.units())
    for (const auto& u : units->units())
      if (u && u->group == 1) list.push_back(u);
  return list;
}

}  // namespace

pc_command_phase_t::pc_command_phase_t(phase_host_t& system) : input_phase_t(system, 1, 7, "pc_command") {}

pc_command_phase_t::~pc_command_phase_t() {
  if (entered) {
    entered = false;
    leave();
  }
  // The watch callbacks registered in begin() capture this phase by bare pointer, so they must be
  // removed before it is gone.
  for (int id : debug_keys) system.core().remove_watch(id);
}

action_record_t pc_command_phase_t::action_from_row(const skill_row_t& row, std::int32_t hp_cost,
                                                    std::int32_t mp_cost) {
  action_record_t record;
  record.skill = row;
  record.hp_cost = hp_cost;
  record.mp_cost = mp_cost;
  record.display_name = display_name(row).c_str();
  record.description = skill_description(row).c_str();
  return record;
}

action_record_t pc_command_phase_t::default_action(const unit_t& unit) {
  // The row as the unit gives it, the one the attack list offers: the action's later rows
  // answer for the unit's level when the action is carried out.
  return action_from_row(unit.attack_row(), 0, 0);
}

// Sends the unit to its place as worked out at this moment, so callers set the cell offset first.
// With a hop, the run and the arc are two jobs of 0.2 s each and `seconds` is not used.
void pc_command_phase_t::move_to_place(unit_t& unit, double seconds, bool hop) {
  grid_manager_t* grid = system.grid();
  const D3DXVECTOR3 place =
      grid ? grid->box_to_world({unit.cell_box.x0, unit.cell_box.y0}, unit.center_offset, true) : unit.position + unit.cell_offset;
  if (hop) {
    unit.push_job<job::horizontal_move_t>(0.2, place);
    unit.push_job<job::parabola_move_t>(0.2, 2.0f);
  } else {
    unit.push_job<job::straight_move_t>(seconds, place);
  }
}

// Panels of units with commands come first, in command order; the rest keep the unit manager's
// order, because they share one index and the sort is stable. With units A, B, C, D and commands
// from C then A, C gets place 0 and A place 1, while B gets 2 of 4 and D 3 of 4.
void pc_command_phase_t::arrange_status_panels() {
  std::vector<std::pair<std::size_t, unit_t*>> order;
  for (const auto& u : party_units(system)) {
    if (!u->status_panel) continue;
    std::size_t index = 2147483647;
    for (std::size_t i = 0; i < commands.size(); ++i)
      if (commands[i]->subject == u) {
        index = i;
        break;
      }
    order.push_back({index, u.get()});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int count = static_cast<int>(order.size());
  int p = 0;
  for (const auto& [index, unit] : order) {
    if (index == 2147483647)
      unit->status_panel->set_place(false, p, count);
    else
      unit->status_panel->set_place(true, static_cast<int>(index), 0);
    ++p;
  }
}

// Text for the k-th command in the list, empty past its end. A target column of 0 stands for no
// target and is left out.
std::string pc_command_phase_t::debug_line(std::size_t k) const {
  if (commands.size() <= k) return {};
  const command_t& c = *commands[k];
  std::string text = c.subject ? c.subject->name : std::string();
  if (c.verb != 0) text += get_bt_text_entry(3, c.verb).c_str();
  if (const std::int32_t id = c.action.skill.id; id != 0) {
    if (c.action.item) {
      text += get_bt_name(c.action.item->id).c_str();
    } else if (const skill_row_t* row = find_skill_row_for_level(id, c.subject ? c.subject->level : 1)) {
      text += display_name(*row).c_str();
      text += " ";
    } else {
      char hex[32];
      std::snprintf(hex, sizeof hex, "skill(0x%x) ", static_cast<unsigned>(id));
      text += hex;
    }
  }
  if (c.target.x != 0) {
    text += "(" + std::to_string(c.target.x) + "," + std::to_string(c.target.y) + ") ";
    if (c.area > 0x11000001) {
      char hex[32];
      std::snprintf(hex, sizeof hex, "area(0x%x) ", static_cast<unsigned>(c.area));
      text += hex;
    }
  }
  return text;
}

// Waits until every living unit, whatever its group, has settled; fallen units hold nothing up,
// and without a unit manager there is nothing to wait for.
bool pc_command_phase_t::can_begin(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return false;
  if (unit_manager_t* units = system.units())
    for (const auto& u : units->units())
      if (u && u->points[0] >= 1.0f && !u->is_settled_for_input()) return false;
  return true;
}

void pc_command_phase_t::begin(const advancer::advance_context_t&) {
  grid_manager_t* grid = system.grid();
  cell_list_t cells;
  for (const auto& u : party_units(system)) {
    // Back on its cell: an offset is removed and the unit walks there in 0.1 s.
    if (u->set_cell_offset()) move_to_place(*u, 0.1, false);
    cells.push_back({u->cell_box.x0, u->cell_box.y0});
    u->conditions.recompute_mask();
  }
  if (grid && !grid->cell_offsets.empty()) {
    grid->cell_offsets.clear();
    grid->rebuild_pending = true;
  }
  host().settle_auto_stop();
  arrange_status_panels();
  if (!host().auto_battle()) {
    presentation[1] = system.status_display(1);
    presentation[2] = system.status_display(2);
    condition_display = system.conditions_display();
    depth_token = acquire_depth_token();
    if (grid) grid_flags = grid->add_group_flags();
  }
  if (grid) grid->set_selectable(cells);
  system.hide_hit_and_kill();
  system.drop_priority_camera();
  shown_ids().clear();
  for (int k = 9; k >= 0; --k) {
    const int id = system.core().add_watch([this, k](basic_string_t<char>& line) {
      line = basic_string_t<char>(debug_line(static_cast<std::size_t>(k)).c_str());
    });
    if (id != 0) debug_keys.push_back(id);
  }
  elemental = show_elemental_relation(system.core());
  if (log_drawer_t* log = system.log()) {
    log_token = log->acquire_group(-1);
    log->hold_timer = 5.0;
  }
  // Units that get commands without a screen: confused ones (and every able one in an
  // automatic battle), in a shuffled order.
  const bool auto_battle = host().auto_battle();
  std::vector<std::shared_ptr<unit_t>> automatic;
  std::int32_t able_without = 0;
  for (const auto& u : party_units(system)) {
    if (u->points[0] < 1.0f) continue;
    // A confused unit is taken whether or not it can act; the others only in an automatic battle,
    // if able and still without a command.
    if (is_confused(*u) || (auto_battle && u->can_act() && !has_command(*u))) automatic.push_back(u);
    if (u->can_act() && !has_command(*u)) ++able_without;
  }
  for (std::size_t i = 1; i < automatic.size(); ++i) {
    const std::size_t j = g_Random.Next() % (i + 1);
    std::swap(automatic[i], automatic[j]);
  }
  // In an automatic battle the able units are already in the automatic list, so able_without is
  // left out to avoid counting them twice.
  expected_count = static_cast<std::int32_t>(automatic.size()) + (auto_battle ? 0 : able_without);
  for (const auto& u : automatic) {
    if (!begin_command(u, true)) continue;
    under_edit->automatic = 1;
    under_edit->verb = -1;
    under_edit->action = default_action(*u);
    commit_command(true);
  }
  // Taken after the loop: the automatic commands fill the front of the list, and commit_command()
  // counts the given ones from here.
  automatic_count = static_cast<std::int32_t>(commands.size());
  if (first_command_screen())
    if (auto screen = first_command_screen()(*this)) open_screen(screen);
}

// Removes the unit's old entry and expired ones first, so that it ends up in the order once, at
// the back.
void pc_command_phase_t::to_back(const std::shared_ptr<unit_t>& unit) {
  subject_order.erase(std::remove_if(subject_order.begin(), subject_order.end(),
                                     [&](const std::weak_ptr<unit_t>& w) {
                                       auto live = w.lock();
                                       return !live || live == unit;
                                     }),
                      subject_order.end());
  subject_order.push_back(unit);
}

// Refuses anything but a living party unit and then leaves the command under edit untouched; on
// success an earlier unfinished one is discarded. The seed is drawn here, so a command that is
// begun again gets a new draw.
bool pc_command_phase_t::begin_command(const std::shared_ptr<unit_t>& unit, bool step_out) {
  if (!unit || unit->group != 1 || unit->points[0] < 1.0f) return false;
  under_edit = std::make_unique<command_t>();
  under_edit->seed = g_Random.Next();
  under_edit->subject = unit;
  grid_manager_t* grid = system.grid();
  if (grid) subject_cell = grid->add_cell(grid->lists[1], {unit->cell_box.x0, unit->cell_box.y0});
  if (auto* panel = dynamic_cast<pc_status_drawer_t*>(unit->status_drawer.get()))
    subject_status = panel->face_marker();
  else
    subject_status.reset();
  to_back(unit);
  if (step_out && unit->set_cell_offset(D3DXVECTOR3(-0.25f * kPartyCellWidth, 0, 0)))
    move_to_place(*unit, 0.1, false);
  return true;
}

// Finishes what begin_command() started and does nothing without it. Without step_out the offset
// is dropped, nobody walks or speaks, and arranging the panels is left to the caller.
void pc_command_phase_t::commit_command(bool step_out) {
  if (!under_edit || !under_edit->subject) return;
  const std::shared_ptr<unit_t> subject = under_edit->subject;
  grid_manager_t* grid = system.grid();
  const grid_t cell{subject->cell_box.x0, subject->cell_box.y0};
  if (!step_out) {
    subject->set_cell_offset();
  } else if (grid) {
    std::int32_t able_without = 0;
    for (const auto& u : party_units(system))
      if (u->can_act() && !has_command(*u) && u != subject) ++able_without;
    const std::int32_t listed = static_cast<std::int32_t>(commands.size());
    const std::int32_t n = std::max(listed + able_without, expected_count);
    std::int32_t i = listed - automatic_count;
    if (is_confused(*subject)) i += n;
    D3DXVECTOR3 p = grid->world_offset;
    p.x += -(grid->extent[2].x0 - 1) * kEnemyCellWidth + kPartyCellWidth * 0.2f;
    // Spreads the places evenly around the middle, one cell width apart. With n = 4, h is 9 and i
    // = 0, 1, 3 give z offsets of -9, -3 and 9; a confused subject's i is raised by n, so 4 gives
    // 15, past the end of the row. A single place stays in the middle, which also avoids dividing
    // by n - 1 = 0.
    if (n >= 2) {
      const float h = (n - 1) * kPartyCellWidth * 0.5f;
      p.z += -h + static_cast<float>(i) / static_cast<float>(n - 1) * 2.0f * h;
    }
    // In the queue in front: along the ground in 0.2 s with a hop.
    if (subject->set_cell_offset(p - grid->cell_to_world(cell, false))) move_to_place(*subject, 0.2, true);
  }
  if (grid) under_edit->position = grid->box_to_world(cell, subject->center_offset, true);
  to_back(subject);
  // Read before the move below, which leaves under_edit null.
  const bool given = !under_edit->automatic;
  const int situation = under_edit->verb == 3 ? 8 : 7;
  commands.push_back(std::move(under_edit));
  if (step_out) {
    arrange_status_panels();
    if (given) subject->speak(situation);
  }
}

bool pc_command_phase_t::undo_last_command(bool step_back) {
  if (commands.empty() || commands.back()->automatic) return false;
  const std::shared_ptr<unit_t> subject = commands.back()->subject;
  if (subject && subject->points[0] >= 1.0f) {
    // The offset is cleared whether or not step_back is set, as that call comes first in the test;
    // step_back decides only whether the unit hops back.
    if (subject->set_cell_offset() && step_back) move_to_place(*subject, 0.2, true);
    to_back(subject);
  }
  commands.pop_back();
  arrange_status_panels();
  return true;
}

// Puts the units back without a walk, unlike undo_last_command(), and stops at the automatic
// commands. It returns false only when the list was empty at the start.
bool pc_command_phase_t::undo_given_commands() {
  if (commands.empty()) return false;
  while (!commands.empty() && !commands.back()->automatic) {
    if (const auto& subject = commands.back()->subject; subject && subject->points[0] >= 1.0f) {
      subject->set_cell_offset();
      to_back(subject);
    }
    commands.pop_back();
  }
  arrange_status_panels();
  return true;
}

// Looks at committed commands only; the one under edit does not count.
bool pc_command_phase_t::has_command(const unit_t& unit) const {
  for (const auto& c : commands)
    if (c->subject.get() == &unit) return true;
  return false;
}

std::shared_ptr<unit_t> pc_command_phase_t::command_subject(std::size_t index) const {
  return index < commands.size() ? commands[index]->subject : nullptr;
}

// Counts uses by committed commands, keyed by the item row's address, so two commands with the
// same row give 2.
std::map<const item_row_t*, int> pc_command_phase_t::reserved_items() const {
  std::map<const item_row_t*, int> counts;
  for (const auto& c : commands)
    if (c->action.item) ++counts[c->action.item];
  return counts;
}

bool pc_command_phase_t::reset_camera() { return current_screen && current_screen->reset_camera(); }

void pc_command_phase_t::toggle_interrupt() {
  interrupt = !interrupt;
  host().play(interrupt ? "se001" : "se002");
}

// An escape command makes the result the verdict on its subject, asked for once and then
// remembered so that later calls cannot get a different answer. Asking also sets escape_attempted,
// which keeps leave() from resolving the turn. Without such a command the answer is escape_result.
int pc_command_phase_t::result() const {
  for (const auto& c : commands) {
    if (c->verb != 7) continue;
    auto* self = const_cast<pc_command_phase_t*>(this);
    self->escape_attempted = true;
    if (!result_asked_) {
      result_asked_ = true;
      result_ = c->subject ? escape_verdict(system, c->subject->race_id) : 0;
    }
    return result_;
  }
  return escape_result;
}

void pc_command_phase_t::leave() {
  depth_token.reset();
  system.core().reset_mouse_moved();
  if (system.core().dying) return;
  // One line per party turn: the verb and the skill of each command, in the list's order.
  std::string listed;
  for (const auto& c : commands) {
    char one[48];
    std::snprintf(one, sizeof one, " %d:0x%x", c->verb, static_cast<unsigned>(c->action.skill.id));
    listed += one;
  }
  LogPrint("pc_command: %zu commands%s", commands.size(), listed.c_str());
  // An escape command in the list skips the whole turn, even if result() was never asked.
  if (!escape_attempted && !std::any_of(commands.begin(), commands.end(), [](const auto& c) { return c->verb == 7; })) {
    if (automatic_count > 0) {
      // Commands filled in here are taken out and put back at random places; automatic ones whose
      // subject is neither under condition 7 nor confused keep their default action and their
      // order among themselves.
      std::vector<std::unique_ptr<command_t>> changed;
      for (auto it = commands.begin(); it != commands.end();) {
        command_t& c = **it;
        if (!c.automatic) {
          ++it;
          continue;
        }
        c.verb = 1;
        bool taken = false;
        if (c.subject && c.subject->conditions.has(7)) {
          c.action = default_action(*c.subject);
          taken = true;
        } else if (c.subject && is_confused(*c.subject)) {
          // Scales 24 bits of a 32-bit draw to a value from 0 to just under 1. 12582912 / 16777216
          // is exactly 0.75 and so already picks the self skill, which has one chance in four.
          const double u = (confusion_random().Next() >> 8) * (1.0 / 16777216.0);
          if (u < 0.75) {
            c.action = default_action(*c.subject);
          } else {
            // The self skill for the subject's level, on its own cell.
            constexpr std::int32_t kSelfSkill = 0x6200005;
            // If no row is found for the level, a row holding only the id is used.
            skill_row_t row{};
            row.id = kSelfSkill;
            if (const skill_row_t* ranked = find_skill_row_for_level(kSelfSkill, c.subject->level)) row = *ranked;
            c.action = action_from_row(row, 0, 0);
            c.target = {c.subject->cell_box.x0, c.subject->cell_box.y0};
            c.area = row.area;
          }
          taken = true;
        }
        if (taken) {
          changed.push_back(std::move(*it));
          it = commands.erase(it);
        } else {
          ++it;
        }
      }
      for (auto& c : changed) {
        // The + 1 lets a command land after the last one: with 3 left, `at` is 0 to 3.
        const std::size_t at = confusion_random().Next() % (commands.size() + 1);
        commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
      }
    }
    preload_pictures();
    actions.clear();
    for (const auto& c : commands) {
      // Commands the phase gave without a target are aimed when the turn is resolved; the
      // confused unit's self skill keeps its own cell.
      const bool automatic = c->automatic && c->target.x == 0;
      actions.emplace_back(c->subject, c->position, c->action.skill, c->seed, c->target, automatic, false, true,
                           std::pair<float, float>(static_cast<float>(c->action.hp_cost),
                                                   static_cast<float>(c->action.mp_cost)),
                           c->action.item);
    }
    // The log counts the aimed cells from the first enemy column as the turn found it: a
    // knock-back or a fall while the turn is resolved moves that column.
    grid_manager_t* grid = system.grid();
    const int first_enemy_column = grid ? grid->extent[2].x0 : 1;
    action_t::resolve(system, actions, 1, interrupt);
    action_t::apply(actions, system, 1, interrupt, first_enemy_column);
  }
  grid_flags.reset();
  // The grid display settles in this frame.
  if (grid_manager_t* grid = system.grid(); grid && grid->update_pending) {
    grid->rebuild_pending = true;
    advancer::advance_context_t settle;
    settle.flags = advancer::advance_context_t::kClockRuns;
    settle.elapsed = 0.0;
    grid->advance(settle);
    settle.elapsed = 1.0;
    grid->advance(settle);
  }
  log_token.reset();
}

// The cut-in pictures of the commands' actions and their follow-up rows are loaded ahead:
// a row of effect kind 500 names one or two btImage rows (effect parameter words), the
// command's seed choosing between two.
void pc_command_phase_t::preload_pictures() {
  constexpr std::int32_t kCutIn = 500;
  for (const auto& c : commands) {
    const int level = c->subject ? c->subject->level : 1;
    const skill_row_t* row = &c->action.skill;
    // An id already visited ends the walk, so a chain that leads back to itself cannot loop
    // forever.
    std::vector<std::int32_t> seen;
    while (row && row->id != 0 && std::find(seen.begin(), seen.end(), row->id) == seen.end()) {
      seen.push_back(row->id);
      if (row->effect == kCutIn) {
        const std::int32_t first = static_cast<std::int32_t>(row->param), second = row->param2;
        // With words 12 and 15 an odd seed picks 15 and an even one 12; if one word is 0 the other
        // is taken, and two zeros mean no picture.
        const std::int32_t picture = (first != 0 && second != 0) ? ((c->seed & 1u) ? second : first)
                                                                 : (first != 0 ? first : second);
        if (picture != 0) {
          system.preload_picture(picture);
          system.core().first_frame = 1;
        }
      }
      // The level asked for is capped by both this row's level and the subject's, and a chain of 0
      // ends the walk.
      row = row->chain != 0 ? find_skill_row_for_level(row->chain, std::min(row->level, level)) : nullptr;
    }
  }
}

}  // namespace velmora::battle
