// The ending phase and the stopping of the battle presentation.
#include <cfloat>
#include <cstdarg>
#include <cstdio>

#include "battle/input/command_host.h"
#include "battle/input/input_screen.h"
#include "battle/log_drawer.h"
#include "battle/phase/later_phases.h"
#include "battle/phase/turn_phases.h"
#include "battle/phase/unit_scans.h"
#include "battle/result/result_page.h"
#include "battle/result/rewards.h"
#include "battle/shown_ids.h"
#include "framework/core.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "script/script_vars.h"

namespace velmora::battle {

namespace {

constexpr int kClosingSituation = 92;
constexpr int kVictoryText = 48, kDefeatText = 49;
constexpr int kGrowthText = 22, kLevelUpText = 23, kMoneyText = 31, kOneItemText = 32, kItemsText = 33,
              kSkillText = 34, kLapisSkillText = 35;
constexpr int kLinesPerPage = 20;

// Text and arguments must agree in type and order, since nothing checks them. Output beyond 1023
// characters is cut off.
std::string format(int text, ...) {
  char buffer[1024];
  buffer[0] = '\0';
  va_list args;
  va_start(args, text);
  std::vsnprintf(buffer, sizeof buffer, get_bt_text(text).c_str(), args);  // NOLINT: the format is data
  va_end(args);
  return buffer;
}

unit_list_t units_where(phase_host_t& system, bool party) {
  unit_list_t list;
  if (unit_manager_t* units = system.units())
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->is_party() == party) list.push_back(u);
      return true;
    });
  return list;
}

}  // namespace

void stop_presentation(phase_host_t& system, bool clear_ids) {
  system.hide_dear();
  system.hide_hit_and_kill();
  system.set_dear_active(false);
  system.take_effect_2500_from_all();
  if (clear_ids) shown_ids().clear();
}

void ending_phase_t::begin(const advancer::advance_context_t&) {
  // On a victory the enemies still alive are faded out. The factors returned here are shared with
  // the units and lowered in step.
  if (outcome == 1)
    for (const auto& unit : units_where(system, false))
      if (unit->alive()) fading_enemies.push_back(unit->push_alpha(1.0f));
  const bool near = system.move_ending_camera(outcome);
  // The smallest positive double keeps the timer above 0 for now, but any ordinary elapsed time
  // uses it up in the next clocked step.
  if (timer > 0 && near) timer = DBL_MIN;
  state = 0;
  log_drawer_t* log = system.log();
  if (outcome == -1) {
    speak_by_random_unit(units_where(system, false), kClosingSituation);
    if (log) log->push(get_bt_text(kDefeatText).c_str());
  } else if (outcome == 1) {
    // The winners stay silent while another voice is playing; the defeat line above does not check
    // for that.
    if (!system.voice_playing()) speak_by_random_unit(units_where(system, true), kClosingSituation);
    if (log) log->push(get_bt_text(kVictoryText).c_str());
  }
  input_host = command_host_for(system);
  log_scroll = std::make_shared<log_scroll_t>(system, *input_host);
  system.core().advancables.add(log_scroll);
  if (log) log_group = log->acquire_group(0);
}

void ending_phase_t::step(const advancer::advance_context_t& context) {
  // Drops the page that was closed in an earlier callback. This comes before the clock test, so it
  // also happens while the clock is stopped.
  release_next_frame.reset();
  if (!clock_runs(context)) return;
  for (const auto& factor : fading_enemies) {
    // The factor falls by 3 per second, so a fade takes a third of a second. Factors at or below 0
    // are skipped, so keep_opacity is called once for each, on the step that crosses 0.
    if (*factor <= 0) continue;
    *factor -= static_cast<float>(context.elapsed * 3);
    if (*factor <= 0) system.keep_opacity(factor);
  }
  timer -= context.elapsed;
  // State 0 waits and settles the rewards, 1 waits before the script call and 3 waits for the
  // input to come back. State 2 has no branch here: while pages are open, only their callback
  // moves the phase on.
  if (state == 0) {
    if (timer > 0) return;
    stop_presentation(system, true);
    if (fanfare_pending && outcome == 1) system.fade_music(1500);
    result = system.settle_rewards();
    // This must come before the fanfare test below. A page that opens plays its own sound and
    // clears fanfare_pending, so the separate fanfare and its 1.5 seconds are only used when there
    // is no page.
    if (show_page()) {
      state = 2;
    } else {
      state = 1;
      timer = 0.5;
    }
    if (fanfare_pending && outcome == 1) {
      fanfare_pending = false;
      system.play_sound("se_win");
      timer = 1.5;
    }
  } else if (state == 1) {
    if (timer > 0) return;
    // The outcome is copied so that the queued call does not depend on this phase still existing.
    const int value = outcome;
    system.core().script_calls.push({"battle", "show_result", [value] { SetScriptVar("BtlResult", value); }});
    state = 3;
  } else if (state == 3) {
    if (system.core().context.flags & advancer::advance_context_t::kOwnsInput) next();
  }
}

// Each call builds at most one page and uses up what it shows: growth first, then money, then
// drops in portions. The page's callback calls it again until nothing is left and it returns
// false.
bool ending_phase_t::show_page() {
  system.end_auto_battle();
  if (!result) return false;
  std::shared_ptr<result_page_t> made = system.make_result_page();
  if (!made) return false;
  const char* sound = fanfare_pending ? "se_win" : "se001";
  std::vector<std::string> lines;
  for (const auto& [unit, growth] : result->growth) {
    const bool up = growth.level_before < growth.level_after;
    lines.push_back(format(up ? kLevelUpText : kGrowthText, get_bt_name(unit).c_str(), growth.exp, growth.level_before,
                           growth.level_after));
    for (std::int32_t id : growth.skills) {
      const skill_row_t* row = find_skill_row(id);
      const bool lapis = row && (row->flags_a & 2u);
      lines.push_back(format(lapis ? kLapisSkillText : kSkillText, row ? display_name(*row).c_str() : ""));
    }
    if (up) sound = "se_levelup";
  }
  result->growth.clear();
  // Reached with no lines only when no growth was left. kShown marks the money as done, so the
  // following call goes on to the drops.
  if (lines.empty() && result->money_gained != result_t::kShown) {
    lines.push_back(format(kMoneyText, result->money_gained));
    result->money_gained = result_t::kShown;
  }
  if (lines.empty() && !result->drops.empty()) {
    // The drops are spread evenly instead of filling the first pages. 45 drops give 45 / 2 = 22,
    // still above 20, then 45 / 3 = 15, so three pages of 15. This is worked out once, because the
    // list shrinks with every page.
    if (lines_per_page == 0) {
      const int n = static_cast<int>(result->drops.size());
      lines_per_page = n;
      for (int k = 2; lines_per_page > kLinesPerPage; ++k) lines_per_page = n / k;
    }
    while (!result->drops.empty() && static_cast<int>(lines.size()) < lines_per_page) {
      // Items are taken from the back, so they appear in reverse order of the list.
      const dropped_item_t item = result->drops.back();
      result->drops.pop_back();
      lines.push_back(format(item.count == 1 ? kOneItemText : kItemsText, get_bt_name(item.item).c_str(), item.count));
    }
  }
  if (lines.empty()) return false;
  system.play_sound(sound);
  fanfare_pending = false;
  page = made;
  // The callback may run after the phase is gone, so its members are used only once the lock has
  // succeeded.
  std::weak_ptr<root_phase_t> weak = weak_from_this();
  page->show(lines, [this, weak] {
    std::shared_ptr<root_phase_t> self = weak.lock();
    if (!self) return;
    if (page) page->hide();
    // The page is still running this callback, so it is handed over to be released in a later
    // step. The move also frees the page member for the page that show_page may open next.
    release_next_frame = std::move(page);
    if (!show_page()) {
      state = 1;
      timer = 0.0;
    }
  });
  cursor = system.core().push_cursor(1);
  return true;
}

}  // namespace velmora::battle
