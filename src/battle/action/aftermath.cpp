// What an action's timeline shows of its outcome at its hits and after them: the hit moment,
// the per-hit display, the knock-back slides, the outcome display with its log lines, and
// the step-backs and entrances of split-off and called units. Every number comes from the
// outcome records; nothing is computed again here.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>

#include "battle/action/action_callbacks.h"
#include "battle/action/hit_display.h"
#include "battle/action/list_helpers.h"
#include "battle/action/schedule.h"
#include "battle/battle_system.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/move/move_job.h"
#include "battle/presentation/pops.h"
#include "battle/unit/departure.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/unit.h"
#include "core/checked_format.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

using response_t = action_t::response_t;

constexpr std::int32_t kUnset = kUnsetField;
constexpr std::int32_t kDamagePop = 110, kHpPop = 120, kMpPop = 130;
constexpr std::int32_t kMissIcon = 400, kNoDamageIcon = 402;
constexpr float kPopSize = 0.05f;
constexpr std::int32_t kNoDamageEffect = 2501;
constexpr std::int32_t kHitVoice = 34, kHurt = 32, kHurtHard = 33, kFallVoice = 31;
constexpr std::uint32_t kStrongFlags = 0x2000100;
// Bits 11 and 15 of the condition mask; either one silences the voice of a hit that did no damage.
constexpr std::uint32_t kMuteMask = 0x800 | 0x8000;
constexpr std::int32_t kConditionNames = 4;

// Battle text numbers. The arguments given with each one must keep the order and types its text
// expects.
enum : std::int32_t {
  kKnockBackText = 69,
  kDamageText = 70,
  kPartyFellText = 71,
  kEnemyFellText = 72,
  kHpText = 73,
  kMpText = 74,
  kFlaggedMpText = 75,
  kNoDamageText = 76,
  kMissText = 77,
  kSplitText = 79,
  kCallText = 80,
  kEntranceText = 81,
  kDefeatedText = 82,
  kDownText = 83,
  kRevivedText = 84,
  kPartyName = 86,
  kAddedHeader = 87,
  kEndedHeader = 88,
  kJoinText = 89,
  kAddedClose = 90,
  kShakenClose = 91,
  kCuredClose = 92,
};

// A host without a log and an empty text are both passed over, so callers need not test for
// either.
void log_line(phase_host_t& host, const std::string& text) {
  if (log_drawer_t* log = host.log(); log && !text.empty()) log->push(text);
}

// Gives null when the host is not a battle system; the callers then leave out what only the battle
// can show.
system_t* battle_of(phase_host_t* host) { return dynamic_cast<system_t*>(host); }

// An icon over the unit's head (pop size 0.05).
void pop_icon_over(phase_host_t& host, const unit_t& unit, std::int32_t image) {
  system_t* system = battle_of(&host);
  if (!system) return;
  D3DXVECTOR3 at = unit.position;
  at.y += unit.info.height * unit.info.scale;
  pop_icon(image, *system, system->scene.drawables(), at, kPopSize);
}

// HP is tested first, so a record that restored both HP and MP is shown as an HP recovery.
std::int32_t pop_kind(std::uint32_t flags) {
  if (flags & response_t::kRestoredHp) return kHpPop;
  if (flags & response_t::kRestoredMp) return kMpPop;
  return kDamagePop;
}

// The line of an amount: recovery of HP or MP, else damage, or the fall of the unit when it
// fell and its fall is not logged yet (which marks it logged).
std::string amount_line(response_t& record, const unit_t& target, std::int32_t amount, bool may_log_fall) {
  const std::string name = target.colored_name();
  if (record.flags & response_t::kRestoredHp) return bt_text_line(kHpText, {name.c_str(), amount});
  if (record.flags & response_t::kRestoredMp) return bt_text_line(kMpText, {name.c_str(), amount});
  if (may_log_fall && (record.flags & response_t::kFell) && !(record.flags & response_t::kFallLogged)) {
    // Marking the record here keeps the outcome display from logging a second fall line for the
    // same enemy.
    record.flags |= response_t::kFallLogged;
    return bt_text_line(target.is_party() ? kPartyFellText : kEnemyFellText, {name.c_str(), amount, name.c_str()});
  }
  return bt_text_line(kDamageText, {name.c_str(), amount});
}

bool reacts(const unit_t& unit) { return !unit.voice_prefix.empty(); }

}  // namespace

// Appends two points at three quarters of the unit's height, one width off the cells at the ends
// of the box. On a one-cell box they lie on either side of it: a cell at x 10 and a width of 2
// give 8 and 12. Without a grid nothing is appended, which the caller must expect.
void unit_side_points(const unit_t& unit, const box_t& box, std::vector<D3DXVECTOR3>& out) {
  const grid_manager_t* grid = unit.system ? unit.system->grid() : nullptr;
  if (!grid) return;
  const float height = unit.info.height * unit.info.scale * 0.75f;
  const float w = unit.width();
  D3DXVECTOR3 right = grid->cell_to_world({box.x1, box.y1}, false);
  D3DXVECTOR3 left = grid->cell_to_world({box.x0, box.y1}, false);
  right.x -= w;
  left.x += w;
  right.y += height;
  left.y += height;
  out.push_back(right);
  out.push_back(left);
}

void log_condition_names(phase_host_t& host, const std::string& name, std::int32_t header,
                         std::vector<std::int32_t> ids, condition_kind_t kind, std::int32_t closing) {
  // The list was taken by value, so this filtering never reaches the outcome record. The kind
  // `any` passes both filters by and keeps the whole list.
  if (kind == condition_kind_t::bad) drop_good_condition_ids(ids);
  if (kind == condition_kind_t::good) drop_bad_condition_ids(ids);
  std::string names;
  for (const std::int32_t id : ids) {
    // Ids of 0 or less, such as the group marks -2 and -3, have no name to look up and are
    // skipped.
    if (id <= 0) continue;
    const std::string one = get_bt_text_entry(kConditionNames, id).c_str();
    if (one.empty()) continue;
    if (!names.empty()) names += get_bt_text(kJoinText).c_str();
    names += one;
  }
  // Without a single name no line is written, so a header never stands alone.
  if (names.empty()) return;
  log_line(host, format_checked("%s%s%s%s%s", {name.c_str(), get_bt_text(header).c_str(), names.c_str(),
                                              get_bt_text(closing).c_str(), ""}));
}

// Handles what belongs to the hit moment itself: the chain reset, the effects chosen by comment
// code, the voices, standing up and the entrance of reinforcements. The records are only read
// here; the amounts and the fall marks are changed by the per-hit and outcome displays.
void hit_moment_t::operator()(const std::shared_ptr<unit_t>& actor) const {
  if (!host || !outcome) return;
  // Program runs and their tests follow the hits of each action.
  LogPrint("battle hit moment: unit %d, frame %ld", actor ? actor->info.kind : 0, FrameState().ticks);
  // A broken chain is cleared before the targets are handled, so hits counted after this start
  // from 1 again. The kill count and the display belong to the host and are reset even when it is
  // not a battle system.
  if (outcome->chain_break) {
    if (system_t* system = battle_of(host)) system->hit_chain = {0, 0, 0};
    host->kill_count = 0;
    host->hide_hit_and_kill();
  }
  for (const response_t& record : outcome->responses) {
    const std::shared_ptr<unit_t> target = record.target.lock();
    if (!target) continue;
    // A record with a comment code gets its effect here, and the per-hit display leaves out its
    // own effect for such a record. The two conditions must be changed together, or a target shows
    // two effects or none.
    if (!(record.flags & response_t::kNoDamage) && record.comment_code != 0)
      host->launch_hit_preeffect(record.comment_code, element, actor, target);
    // No damage wins over damage dealt when both bits are set. Its voice also needs a voice
    // prefix, a living unit and none of the mute bits, while the hurt voice is asked for without
    // these tests.
    if (record.flags & response_t::kNoDamage) {
      if (reacts(*target) && target->alive() && !(target->conditions.mask & kMuteMask)) target->play_voice(kHitVoice);
    } else if (record.flags & response_t::kDamageDealt) {
      target->speak((flags & kStrongFlags) ? kHurtHard : kHurt, {});
    }
    // The 0 here is the counterpart of the 1 pushed by the outcome display when a unit falls.
    if (record.flags & response_t::kStoodUp) target->push_job<job::burial_outfit_t>(std::uint8_t{0});
  }
  if (reinforcements)
    for (const auto& [unit, value, delay] : *reinforcements)
      if (const std::shared_ptr<unit_t> called = unit.lock()) {
        host->whelp_enemy(called, value, delay);
        log_line(*host, bt_text_line(kEntranceText, {called->colored_name().c_str()}));
      }
}

void action_t::reaction_proc_t::operator()(const std::shared_ptr<unit_t>& actor) const {
  if (!host || !outcome) return;
  system_t* system = battle_of(host);
  for (response_t& record : outcome->responses) {
    const std::shared_ptr<unit_t> target = record.target.lock();
    if (!target) continue;
    // Four cases: no damage shows the fixed effect; a miss that does not connect shows none; a
    // comment code shows none because the hit moment launches that effect; the rest show the
    // action's hit effect.
    if (record.flags & response_t::kNoDamage)
      host->launch_hit_preeffect(kNoDamageEffect, element, actor, target);
    else if (!((outcome->miss && !(record.flags & response_t::kConnects)) || record.comment_code != 0))
      host->launch_hit_preeffect(hit_effect, element, actor, target);
    // A per-hit action spends the amount in shares: each call shows one and writes the rest back
    // into the shared record, so the next call divides only what is left. The record no longer
    // holds the total afterwards.
    if (per_hit && !(record.flags & response_t::kNoDamage) && record.amount != kUnset) {
      const hit_share_t share = hit_share(record.amount, left);
      record.amount = share.rest;
      host->pop_number(pop_kind(record.flags), share.share, *target);
      // The fall may be logged only with the last hit (`left` is 1), so a unit is not reported
      // fallen while more hits are to come.
      log_line(*host, amount_line(record, *target, share.share, left == 1));
    }
    // The chain counts targets, not hit times: one hit time on three targets of a party damage row
    // adds 3.
    if (party_actor && (record.flags & response_t::kDamageRow) && system) {
      ++system->hit_chain[0];
      // An unset amount is recorded as 0, because the unset mark is itself the lowest 32-bit
      // integer.
      system->record_hit(record.amount == kUnset ? 0 : record.amount, outcome->chain_step);
      system->show_hits();
    }
    if (record.flags & response_t::kDamageDealt) host->play_damage(*target, display_length, 0);
  }
}

void knock_back_display_t::operator()(const std::shared_ptr<unit_t>&) const {
  if (!host || !outcome) return;
  for (const response_t& record : outcome->responses) {
    const std::shared_ptr<unit_t> target = record.target.lock();
    // An unset column in the cell after means the resolution did not move this target.
    if (!target || record.cell_after.x == kUnset) continue;
    // Fallen enemies do not slide, since the outcome display sends them off the field; fallen
    // party members still do.
    if ((record.flags & response_t::kFell) && !target->is_party()) continue;
    // The drawn cell must be read before `set_display_cell` replaces it, or the distance would be
    // measured from the new cell.
    const grid_t from{target->display_box.x0, target->display_box.y0};
    // 0.05 s plus 0.075 s for each unit of distance: a distance of 2 takes 0.2 s.
    const double slide = cell_distance(from, record.cell_after) * 0.075 + 0.05;
    // This comes before the job because `display_position` supplies the end of the slide and has
    // to reflect the new cell.
    target->set_display_cell(record.cell_after);
    target->push_job<job::straight_move_t>(slide, target->display_position(), std::int32_t{3});
    // The log counts columns from the first enemy column and rows from 1: with that column at 3, a
    // target landing in column 5, row 0 is reported as column 3, row 1.
    std::string line = bt_text_line(kKnockBackText, {target->colored_name().c_str(),
                                                record.cell_after.x - first_enemy_column + 1, record.cell_after.y + 1});
    // With a pending list the line is held back, and the outcome display writes it after its own
    // lines.
    if (pending)
      pending->push_back(std::move(line));
    else
      log_line(*host, line);
  }
}

// Shows each target's final state in one pass, then the party-wide conditions, the drain, the held
// knock-back lines and last the entrances. The order of these blocks is the order of the log
// lines.
void outcome_display_t::operator()(const std::shared_ptr<unit_t>& actor) const {
  if (!host || !outcome) return;
  // Fallen enemies leave away from the action's centre: half a cell on towards the actor's
  // opponents, the actor's centre offset removed.
  D3DXVECTOR3 away = centre;
  away.x += party_actor ? geometry::enemy_cell_x * 0.5f : -geometry::party_cell_x * 0.5f;
  if (actor) away = actor->remove_center_offset(away, 1.0f);
  for (response_t& record : outcome->responses) {
    const std::shared_ptr<unit_t> target = record.target.lock();
    if (!target) continue;
    const std::string name = target->colored_name();
    if ((record.flags & response_t::kStoodUp) && target->is_party())
      log_line(*host, bt_text_line(kRevivedText, {name.c_str()}));
    // -1 means the conditions did not change; 0 is a real value and clears them all.
    if (record.conditions_after != -1) target->conditions.mask = static_cast<std::uint32_t>(record.conditions_after);
    // One branch at most runs for a target. A per-hit action skips the amount branch because its
    // numbers were already shown with the hits, but it can still reach the miss test.
    if (record.flags & response_t::kNoDamage) {
      pop_icon_over(*host, *target, kNoDamageIcon);
      log_line(*host, bt_text_line(kNoDamageText, {name.c_str()}));
    } else if (!per_hit && record.amount != kUnset) {
      host->pop_number(pop_kind(record.flags), record.amount, *target);
      // This text names the actor as well as the target, and the name is empty once the actor is
      // gone. A restored HP bit takes precedence and uses the ordinary recovery line.
      if ((record.flags & response_t::kFlaggedMp) && !(record.flags & response_t::kRestoredHp)) {
        const std::string actor_name = actor ? actor->colored_name() : std::string();
        log_line(*host, bt_text_line(kFlaggedMpText, {actor_name.c_str(), name.c_str(), record.amount}));
      } else {
        // The whole amount is shown at once here, so the fall may be logged in the same line.
        log_line(*host, amount_line(record, *target, record.amount, true));
      }
    } else if (outcome->miss && !(record.flags & response_t::kConnects)) {
      pop_icon_over(*host, *target, kMissIcon);
      log_line(*host, bt_text_line(kMissText, {name.c_str()}));
    }
    // Both values start out equal when the record is made from a unit, so the gauge appears only
    // where the resolution changed the HP.
    if (record.hp_before != record.hp_after) host->pop_hp_gauge(*target, record.hp_before, record.hp_after);
    const bool fell = (record.flags & response_t::kFell) != 0;
    // The fall voice replaces the record's own voice code, so a target gets one voice at most.
    if (fell)
      target->push_job<job::voice_t>(kFallVoice);
    else if (record.voice_code != 0)
      target->push_job<job::voice_t>(record.voice_code);
    if (fell) {
      target->push_job<job::burial_outfit_t>(std::uint8_t{1});
      if (target->is_party()) {
        log_line(*host, bt_text_line(kDownText, {name.c_str()}));
      } else {
        // A fallen enemy leaves the field by one of two exits chosen by bit 0x20 of its info
        // flags; party members stay and only get a log line.
        target->push_job<job::retreat_t>((target->info.flags & 0x20u) ? job::kFadeOut : job::kSpinAway, away);
      }
    }
    if (record.added) log_condition_names(*host, name, kAddedHeader, *record.added, condition_kind_t::any, kAddedClose);
    // Ended conditions pass through the bad filter, so the end of a good one is not logged. Added
    // conditions are listed whatever their kind.
    if (record.cured) log_condition_names(*host, name, kEndedHeader, *record.cured, condition_kind_t::bad, kCuredClose);
    if (record.shaken_off)
      log_condition_names(*host, name, kEndedHeader, *record.shaken_off, condition_kind_t::bad, kShakenClose);
    // Catches enemies whose fall went into no amount line, for instance when the amount is unset.
    // The logged bit keeps it to one fall line per enemy.
    if (fell && !target->is_party() && !(record.flags & response_t::kFallLogged)) {
      record.flags |= response_t::kFallLogged;
      log_line(*host, bt_text_line(kDefeatedText, {name.c_str()}));
    }
  }
  const std::string party = get_bt_text(kPartyName).c_str();
  if (outcome->added_conditions)
    log_condition_names(*host, party, kAddedHeader, *outcome->added_conditions, condition_kind_t::any, kAddedClose);
  if (outcome->cured_conditions)
    log_condition_names(*host, party, kEndedHeader, *outcome->cured_conditions, condition_kind_t::bad, kCuredClose);
  // The drain is shown on the actor, so it is left out once the actor is gone. The number and the
  // text test the HP bit before the MP bit and must keep the same order to agree.
  if (outcome->drain && actor) {
    const std::uint32_t gauge = outcome->drain->flags;
    const std::int32_t kind = (gauge & 1) ? kHpPop : (gauge & 2) ? kMpPop : kDamagePop;
    host->pop_number(kind, outcome->drain->amount, *actor);
    const std::int32_t text = (gauge & 1) ? kHpText : (gauge & 2) ? kMpText : kDamageText;
    log_line(*host, bt_text_line(text, {actor->colored_name().c_str(), outcome->drain->amount}));
  }
  if (pending) {
    for (const std::string& line : *pending) log_line(*host, line);
    // Emptied after writing, so a later run that shares this list does not repeat the lines.
    pending->clear();
  }
  const bool entrances = (outcome->step_backs && !outcome->step_backs->empty()) ||
                         (outcome->splits_and_calls && !outcome->splits_and_calls->empty());
  if (entrances && actor) {
    const std::shared_ptr<job::queue_t> queue = job::make_queue(actor);
    if (!queue) return;
    // The entrances wait for the first phase time, that of the knock-back slide, so units do not
    // step back or jump in while others are still sliding.
    queue->push<job::static_time_wait_t>(phase_times[0]);
    queue->push<job::callback_t>(
        job::callback_t::function_t(step_back_display_t{host, outcome, phase_times[1], phase_times[2]}));
  }
}

void step_back_display_t::operator()(const std::shared_ptr<unit_t>&) const {
  if (!host || !outcome) return;
  system_t* system = battle_of(host);
  const grid_manager_t* grid = host->grid();
  std::vector<D3DXVECTOR3> points;
  // Counts the seconds until the last movement ends: the step-back time if a unit really stepped
  // back, then the entrance time if a new unit comes in.
  double t = 0;
  bool stepped = false;
  if (outcome->step_backs)
    for (const auto& [unit, from, to] : *outcome->step_backs) {
      const std::shared_ptr<unit_t> moved = unit.lock();
      if (!moved) continue;
      // The drawn cell is set first because `display_position` is the slide's end when there is no
      // grid.
      moved->set_display_cell({to.x0, to.y0});
      move::straight_t::param_t slide;
      slide.duration = step_back_time;
      slide.end = grid ? grid->box_to_world({to.x0, to.y0}, moved->center_offset, true) : moved->display_position();
      slide.curve = curve_t{3, 2.0, 2.0, false};
      moved->start_straight_move(slide);
      // The old and the new box both give points, so the camera takes in the whole step.
      unit_side_points(*moved, from, points);
      unit_side_points(*moved, to, points);
      stepped = true;
    }
  if (stepped) t = step_back_time;
  std::shared_ptr<unit_t> first;
  if (outcome->splits_and_calls)
    for (const auto& entry : *outcome->splits_and_calls) {
      const std::shared_ptr<unit_t> caller = std::get<0>(entry).lock();
      const std::shared_ptr<unit_t> made = std::get<1>(entry).lock();
      if (!caller || !made) continue;
      // The new unit waits out the step-backs, which clear the way for it.
      if (t > 0) made->push_job<job::time_wait_t>(t);
      // Copied now and captured by value, so the new unit still appears on this cell if the caller
      // moves or leaves before the callback runs.
      const grid_t from{caller->display_box.x0, caller->display_box.y0};
      const std::shared_ptr<float> entrance = std::get<2>(entry);
      made->push_job<job::callback_t>(job::callback_t::function_t([from, entrance](const std::shared_ptr<unit_t>& u) {
        // The new unit shows itself on its caller's cell and jumps from there.
        if (!u) return;
        if (entrance) *entrance = 1.0f;
        u->set_display_cell(from);
      }));
      const D3DXVECTOR3 landing =
          grid ? grid->box_to_world({made->cell_box.x0, made->cell_box.y0}, made->center_offset, true)
               : made->position;
      made->push_job<job::horizontal_move_t>(entrance_time, landing);
      made->push_job<job::parabola_move_t>(entrance_time, 4.0f, landing);
      const bool split = !std::get<5>(entry);  // the flag marks a call
      log_line(*host, bt_text_line(split ? kSplitText : kCallText, {caller->colored_name().c_str(), made->colored_name().c_str()}));
      unit_side_points(*made, made->cell_box, points);
      // The first new unit will hold the priority camera; later ones only add their points to the
      // framing.
      if (!first) first = made;
    }
  if (first) t += entrance_time;
  // With nothing to frame the function ends before it touches the priority camera. That includes a
  // battle without a grid, where no points are gathered.
  if (points.empty() || !system) return;
  // The camera is released before the first new unit takes it, and the unit then gives it back
  // through its own queue.
  system->release_priority_camera(true);
  if (first) {
    system->acquire_priority_camera(first.get());
    // A quarter second is added to the whole movement: a step-back of 0.3 s and an entrance of 0.5
    // s make a wait of 1.05 s.
    first->push_job<job::time_wait_t>(t + 0.25);
    // Left without a system or unit, the callback returns the camera for the queue's owner, which
    // is this same unit.
    first->push_job<job::callback_t>(job::callback_t::function_t(return_priority_camera{}));
  }
  // When units only stepped back, `first` is empty and the move is requested with a null unit.
  system->move_camera_a(first.get(), system->camera_for_points(points, 2, false), 1.0f);
}

}  // namespace velmora::battle
