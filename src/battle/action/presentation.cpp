// The second pass of showing a turn: for every action, in list order, the timelines of its
// actor (approach, motion cues, camera, return) and of the free queues beside it (voices,
// sounds, quakes, effects, the log line, the hit displays and the aftermath). Each step
// waits statically for its moment, so a strand keeps its times whatever ran before it.
#include "battle/action/presentation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "battle/action/action_callbacks.h"
#include "battle/action/hit_display.h"
#include "battle/action/list_helpers.h"
#include "battle/action/quake.h"
#include "battle/action/schedule.h"
#include "battle/battle_system.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/move/move_job.h"
#include "battle/phase/phase_host.h"
#include "battle/presentation/presentation_jobs.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/motion_set.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "core/random.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

using response_t = action_t::response_t;

// Stands for "no launch time chosen yet" in the effect track; a value still equal to it after the
// entries are walked is replaced by the motion's start.
constexpr double kLargest = std::numeric_limits<double>::max();
// The smallest positive normal double, not the most negative one. A walk time equal to it passes
// the "> 0" tests yet takes no time, and the exact comparisons with it choose a move of integer
// length 0.
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kDearLead = 0.8333333333333334;
constexpr double kDearStart = 0.16666666666666666;
constexpr std::int32_t kPartyArea = 0x11000003;
constexpr std::int32_t kMaxChain = 64;  // a longer row chain is taken as a loop in the table

// Action flags the presentation reads.
enum : std::uint32_t {
  kOwnSide = 0x4,
  // Alone, this keeps the later camera re-frame on the actor only; with kWithActor set as well,
  // the target points are framed too.
  kNotSelf = 0x8,
  kRuns = 0x20,
  // Effects marked this way are launched only when the first response carries kDearTrigger.
  // Otherwise the whole effect track is skipped and the launch time falls back to the motion's
  // start.
  kDearEffects = 0x40,
  kTargetsOnly = 0x80,
  kNoComment = 0x200,
  kWithActor = 0x400,
  kStepsForward = 0x800,
  kPerHit = 0x2000,
  kFollow = 0x10000,
  kCries = 0x400000,
  kNoChainVoice = 0x1000000,
  kStronger = 0x2000000,
  // Holds the kStronger bit and one more. The voice track tests it with a plain "and", so either
  // bit alone is enough for the stronger voice.
  kStrongFlags = 0x2000100,
};

float unit_height(const unit_t& unit) { return unit.info.height * unit.info.scale; }

// The screen quake of a skill motion's entry, started when its step begins.
struct quake_step_t {
  system_t* system = nullptr;
  double duration = 0;
  float strength = 0;
  void operator()(const std::shared_ptr<unit_t>&) const {
    if (system) start_quake(*system, make_quake(duration, strength));
  }
};

// The comment with the skill's name, kept in the timeline's holder until the holder is let go.
struct push_skill_comment_t {
  system_t* system = nullptr;
  basic_string_t<char> text;
  // The comment's handle exists only once this step runs, long after the timeline was built. The
  // outer pointer is shared with the release step at the timeline's end, which lets that step
  // reach a handle it could not have been given directly.
  std::shared_ptr<std::shared_ptr<void>> holder;
  void operator()(const std::shared_ptr<unit_t>&) const {
    if (system && holder) *holder = system->push_comment(text);
  }
};

// The dear mode's start on the first party actor: effect 2500 over the living party and the
// hyper blur on the actor.
struct dear_start_t {
  phase_host_t* host = nullptr;
  void operator()(const std::shared_ptr<unit_t>& actor) const {
    // A host that is not a system_t has no effect table or blur, so the step then does nothing.
    system_t* system = dynamic_cast<system_t*>(host);
    if (!actor || !system || !system->raw_units) return;
    target_info_t record;
    record.cell = {actor->cell_box.x0, actor->cell_box.y0};
    // The same 0.5 s look-ahead that party_points_and_cells uses, so the centre and the points
    // describe one moment.
    record.center = actor->predict_position(0.5);
    party_points_and_cells(*system->raw_units, record);
    record.cells.clear();
    launch_target_t target;
    target.centre = record.center;
    target.positions = record.points;
    weak_unit_refs_t party;
    collect_living_party(*system->raw_units, party);
    target.units = party;
    // The seed is drawn from the shared generator when the step runs, not when it is queued, so it
    // takes its place among the draws made during play. Without a launcher the blur is still
    // captured.
    const auto launcher = system->effect_table.make_default_launcher(*host, 2500, target, actor, 0.0f, g_Random.Next());
    if (launcher) launcher->fire(*host, actor, party);
    system->capture_hyper_blur(actor);
  }
};

// The knock-back angle of a party actor: the sums of the move offsets of the chain's
// kind-100 rows (each row looked up at the larger of its level and the actor's).
float knock_back_angle(const action_t& action, const unit_t& actor) {
  if (!actor.is_party()) return 0.0f;
  // 64-bit sums: up to 64 rows of 32-bit offsets cannot overflow them.
  std::int64_t dx = 0, dy = 0;
  const skill_row_t* row = &action.skill;
  for (int n = 0; row && n < kMaxChain; ++n) {
    if (row->effect == 100) {
      dx += static_cast<std::int32_t>(row->param);
      dy += row->param2;
    }
    // The level carried to the next lookup is that of the row just read, raised to the actor's if
    // that is higher. A chain id of 0 or a failed lookup ends the walk.
    row = row->chain ? find_skill_row_for_level(row->chain, std::max(row->level, actor.level)) : nullptr;
  }
  // The row is still set here only when the loop ran out of its 64 steps; a chain of exactly 64
  // rows ends with null and logs nothing. The sums gathered so far are used either way.
  if (row) LogPrint("battle action: skill 0x%08X has a row chain of more than %d rows", action.skill.id, kMaxChain);
  if (dx == 0 && dy == 0) return 0.0f;
  // The row offset is negated, so growing rows turn the angle negative: offsets (1, 1) give -π/4
  // and (0, 1) give -π/2. For (-1, 0) the negated zero is -0.0f, which makes the result -π rather
  // than π.
  return std::atan2(-static_cast<float>(dy), static_cast<float>(dx));
}

bool has_motion_name(const skill_row_t& row) { return row.motion[0] != '\0'; }

// Builds the timelines for one list of actions and is used for a single run. It keeps references
// to the caller's list and host, and carries two pieces of state from action to action: which
// party cells still count as offset, and which actors are still to be presented. Because
// presenting one action can change both, and can delay the actions after it, the list must be
// walked in order.
class presenter_t {
 public:
  presenter_t(std::vector<action_t>& actions, phase_host_t& host, int group, bool dear_request, int first_enemy_column)
      : actions_(actions),
        host_(host),
        system_(dynamic_cast<system_t*>(&host)),
        grid_(host.grid()),
        group_(group),
        dear_request_(dear_request),
        first_enemy_column_(first_enemy_column) {}

  // Scheduling comes first because the steps below read the start times it sets. The cells and
  // pending actors must be complete before the first action is presented, and the lead-in must be
  // queued before the actors' own steps, since a queue is played in the order it was filled. An
  // action whose actor is gone gets no timeline, so the result can be shorter than the action
  // list.
  void run(std::vector<action_timeline_t>* timelines) {
    schedule_actions(actions_, group_, dear_request_);
    record_party_cells();
    for (const action_t& action : actions_)
      if (const auto actor = action.actor.lock()) pending_actors_.insert(actor.get());
    lead_in_steps();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      const std::shared_ptr<unit_t> actor = actions_[i].actor.lock();
      if (!actor) continue;
      action_timeline_t timeline;
      timeline.actor = actor;
      present(i, actor, timeline);
      if (timelines) timelines->push_back(std::move(timeline));
    }
  }

 private:
  bool has_offset(grid_t cell) const { return grid_ && grid_->cell_offsets.count(cell) != 0; }

  // Without a grid the origin stands in for any cell, so callers need no check of their own.
  D3DXVECTOR3 cell_world(grid_t cell, bool offset) const {
    return grid_ ? grid_->cell_to_world(cell, offset) : D3DXVECTOR3(0, 0, 0);
  }

  // Keyed by the first cell of the unit's box. The offset flag is copied from the grid once and
  // from then on changed only in this map while planning, as the grid itself changes later, when
  // the queued steps run.
  void record_party_cells() {
    if (!host_.units()) return;
    for_each_party_unit(*host_.units(), [&](unit_t& unit) {
      const grid_t cell{unit.cell_box.x0, unit.cell_box.y0};
      cells_[cell] = cell_record_t{has_offset(cell), unit.weak_from_this()};
    });
  }

  // Queues what comes before the first action. Without a dear request, and only for a positive
  // lead, the actors each wait until their start less the lead and frame the party: start 2.0 with
  // lead 0.5 gives 1.5. With a dear request only the first party actor in the list gets the longer
  // sequence of camera, log line, voice and dear start, and the loop stops there.
  void lead_in_steps() {
    const double lead = lead_in(group_, dear_request_);
    if (!dear_request_) {
      if (lead <= 0 || !host_.units()) return;
      for (const action_t& action : actions_) {
        const std::shared_ptr<unit_t> actor = action.actor.lock();
        if (!actor) continue;
        frame_units party;
        collect_party(*host_.units(), party.units);
        actor->push_job<job::static_time_wait_t>(action.start_time - lead);
        actor->push_job<job::camera_t>(job::camera_t::placement_t(party));
      }
      return;
    }
    for (const action_t& action : actions_) {
      const std::shared_ptr<unit_t> actor = action.actor.lock();
      if (!actor || !actor->is_party()) continue;
      const double s = action.start_time;
      frame_units party;
      if (host_.units()) collect_living_party(*host_.units(), party.units);
      actor->push_job<job::static_time_wait_t>(s - lead);
      actor->push_job<job::camera_t>(job::camera_t::placement_t(party));
      // The waits name absolute moments, so they have to be pushed in rising order: start less
      // lead, start less 0.8333, then start less 0.6667.
      actor->push_job<job::static_time_wait_t>(s - kDearLead);
      actor->push_job<job::log_t>(std::int32_t{60});
      actor->push_job<job::voice_t>(std::int32_t{8});
      actor->push_job<job::static_time_wait_t>(s - kDearLead + kDearStart);
      actor->push_job<job::callback_t>(job::callback_t::function_t(dear_start_t{&host_}));
      break;
    }
  }

  // The free queue of the letter, made on first use.
  job::queue_t& queue(action_timeline_t& timeline, const std::shared_ptr<unit_t>& actor, char letter) {
    std::shared_ptr<job::queue_t>& q = timeline.queues[letter];
    if (!q) q = job::make_queue(actor);
    return *q;
  }

  void present(std::size_t index, const std::shared_ptr<unit_t>& actor, action_timeline_t& timeline);
  void set_up_target(action_t& action, const unit_t& actor, int aim_side);
  void reposition_party(const action_t& action, const unit_t& actor, double s, double p, double t0, double& end);

  std::vector<action_t>& actions_;
  phase_host_t& host_;
  system_t* system_;
  grid_manager_t* grid_;
  int group_;
  bool dear_request_;
  int first_enemy_column_;
  // The plan's view of the cells, which runs ahead of the display: once an action is planned to
  // move a unit off its offset, later actions aim at the plain cell.
  cell_records_t cells_;
  // Compared by address only and not dereferenced; reposition_party asks it whether a unit still
  // has an action to come.
  std::set<const unit_t*> pending_actors_;
};

// Settles the centre and points that the camera, effects and moves of this action read, so it has
// to run before any of them is queued. It uses the cell flags as the earlier actions left them.
void presenter_t::set_up_target(action_t& action, const unit_t& actor, int aim_side) {
  target_info_t& target = action.target;
  const auto found = cells_.find(target.cell);
  const bool offset = found != cells_.end() && found->second.offset;
  // For group 2, a cell recorded with a unit that still exists and no offset keeps the centre the
  // action came with; in the other cases the centre is computed from the cell.
  const bool keeps_centre = group_ == 2 && found != cells_.end() && !found->second.unit.expired() && !offset;
  if (!keeps_centre) target.center = cell_world(target.cell, offset);
  const std::uint32_t flags = action.skill.flags_b;
  if (aim_side == side_party && action.skill.area == kPartyArea && (flags & kRuns) && action.outcome) {
    std::vector<D3DXVECTOR3> spots;
    for (const response_t& record : action.outcome->responses)
      if (const auto unit = record.target.lock()) spots.push_back(cell_world({unit->cell_box.x0, unit->cell_box.y0}, false));
    // One target gives its own cell as the centre and two give the midpoint: rows at z 1 and z 3
    // meet at z 2. With none, or with three or more, the centre set above stays.
    if (spots.size() == 1 || spots.size() == 2) {
      target.center = spots.size() == 1 ? spots[0] : (spots[0] + spots[1]) * 0.5f;
      const float extent = actor.info.extent;
      // A wide actor is moved along z by half the row span of the enemy extent for every unit of
      // extent beyond 1: rows 0 to 3 and extent 2 add 3 * 1 * 0.5 = 1.5.
      if (extent > 1 && grid_) {
        const box_t& enemies = grid_->extent[side_enemy];
        target.center.z += static_cast<float>(enemies.y1 - enemies.y0) * (extent - 1) * 0.5f;
      }
    }
  }
  // target_points appends, so points from before would otherwise stay in front and break the
  // pairing of point i with cell i. Without a grid the list stays empty.
  target.points.clear();
  if (grid_)
    target_points(target.cells, cells_, action.outcome ? action.outcome->party_positions.get() : nullptr, *grid_,
                  target);
}

// Walks the party members other than the actor to their places after a column shift, on their own
// queues. The outcome must be set, as its column offset is read without a check. The reference
// `end` is raised to the latest finish among the walks and stays as it was when nobody walks.
void presenter_t::reposition_party(const action_t& action, const unit_t& actor, double s, double p, double t0,
                                   double& end) {
  if (!host_.units()) return;
  const action_t::responses_t* outcome = action.outcome.get();
  for_each_party_unit(*host_.units(), [&](unit_t& unit) {
    // The actor is left out because its own timeline brings it home.
    if (&unit == &actor) return;
    const double w = action_t::party_walk_time(outcome, unit);
    if (!(w > 0)) return;
    // Times the walk to finish about 0.1 s after the moment s + p + t0. With that moment at 3.5, a
    // walk of 0.6 starts at 3.0 and ends at 3.6. The lead is at least 0.1, so a walk of 0.15
    // starts at 3.4 and ends at 3.55.
    const double c = s + p + t0 - std::max(w - 0.1, 0.1);
    end = std::max(end, c + w);
    unit.push_job<job::static_time_wait_t>(c);
    D3DXVECTOR3 destination;
    const action_t* later = nullptr;
    if (pending_actors_.count(&unit))
      for (const action_t& other : actions_)
        if (other.actor.lock().get() == &unit && &other != &action) {
          later = &other;
          break;
        }
    // A unit still to act goes to the position stored in its coming action, moved along x by the
    // column offset in enemy cell widths, so that it stands where that action expects it. The
    // others go to the position recorded in the outcome.
    if (later) {
      destination = later->position;
      destination.x -= static_cast<float>(outcome->column_offset) * geometry::enemy_cell_x;
    } else {
      destination = action_t::party_position(outcome, unit);
      const grid_t cell{unit.cell_box.x0, unit.cell_box.y0};
      if (has_offset(cell)) {
        // The flag falls in the plan at once, for the actions presented next, while the unit's own
        // offset is cleared by the queued step when play reaches it.
        cells_[cell] = cell_record_t{false, unit.weak_from_this()};
        unit.push_job<job::callback_t>(job::callback_t::function_t(clear_cell_offset{}));
      }
    }
    if (w == kSmallest) {
      unit.push_job<job::straight_move_t>(std::int32_t{0}, destination);
    } else {
      // One flag on the heap, shared by the callback before the walk and the one after it; both
      // run after this function has returned.
      const auto moved = std::make_shared<std::uint8_t>(0);
      unit.push_job<job::callback_t>(job::callback_t::function_t(run_if_moved{moved, destination}));
      unit.push_job<job::straight_move_t>(w, destination);
      unit.push_job<job::move_wait_t>();
      unit.push_job<job::callback_t>(job::callback_t::function_t(play_star_motion{moved}));
    }
  });
}

// Lays out one action. The actor's own queue holds what must happen in sequence; the lettered
// queues hold strands that overlap it. Times are absolute, built on s, and within one queue the
// waits should rise, as a wait for a moment already past delays nothing. The outcome is shared
// with the queued callbacks, so changes made to it here are seen by them during play.
void presenter_t::present(std::size_t index, const std::shared_ptr<unit_t>& actor, action_timeline_t& timeline) {
  action_t& action = actions_[index];
  unit_t& self = *actor;
  // From here on, a column shift treats this unit as one without a coming action.
  pending_actors_.erase(actor.get());
  const std::uint32_t flags = action.skill.flags_b;
  const int own_side = self.is_party() ? side_party : side_enemy;
  const int other_side = self.is_party() ? side_enemy : side_party;
  const int aim_side = (flags & kOwnSide) ? own_side : other_side;
  const skin::motion_info_t* motion = action.skill_motion;
  const std::shared_ptr<action_t::responses_t> outcome = action.outcome;

  set_up_target(action, self, aim_side);
  const action_times_t times = action_times(action, self);
  const double s = action.start_time, p = times.pre, q = times.post, l = times.length;
  const double h = motion ? times.first_hit : 0.0;
  // A motion without hit times, or no motion, still counts as one hit at the motion's start, so
  // the reactions and displays are queued at least once.
  const std::multiset<double> hit_times = motion && !motion->hit_times.empty() ? motion->hit_times
                                                                               : std::multiset<double>{0.0};
  const double walk = action_t::party_walk_time(outcome.get(), self);
  // The motion's start, to which most later times are added. With s = 2.0, p = 0.5, l = 1.5 and q
  // = 0.4 the motion runs from 2.5 to 4.0 and the skill's name is let go at 4.4.
  const double sp = s + p;
  // Made here even if nothing is put in it, so the timeline has this queue also when there is no
  // outcome.
  queue(timeline, actor, 'M');

  job::unit_list_t targets;
  std::vector<std::shared_ptr<unit_t>> target_units;
  if (outcome)
    for (const response_t& record : outcome->responses) {
      targets.push_back(record.target);
      if (const auto unit = record.target.lock()) target_units.push_back(unit);
    }

  // The record scan.
  bool not_all_hit = !outcome || outcome->responses.empty();
  bool any_hit = false, some_fell = false;
  if (outcome)
    for (const response_t& record : outcome->responses) {
      // A response marked kNoDamage counts as a hit even without kConnects.
      const bool hit = (record.flags & (response_t::kConnects | response_t::kNoDamage)) != 0;
      if (!hit) not_all_hit = true;
      any_hit = any_hit || hit;
      some_fell = some_fell || (record.flags & response_t::kFell);
    }
  // Written into the shared outcome before the callbacks are queued; an empty response list sets
  // it as well. Step 12 below reads it for the mark.
  if (outcome && !any_hit) outcome->no_hit = true;
  const std::size_t record_count = outcome ? outcome->responses.size() : 0;

  // 1. The voice track.
  if (!self.voice_prefix.empty() && (not_all_hit || some_fell || (motion && !motion->voices.empty()))) {
    std::vector<std::pair<double, std::int32_t>> entries;
    std::shared_ptr<job::unit_list_t> candidates;
    // The miss voice is spoken once: at the first code 102 if the motion has one, else at the
    // motion's end.
    bool miss_voice_used = false;
    const std::int32_t chain = outcome ? outcome->chain_step : 0;
    if (motion)
      for (const auto& [time, code] : motion->voices) {
        switch (code) {
          case 100:
            if (chain == 0) entries.emplace_back(time, (flags & kStrongFlags) ? 94 : 93);
            break;
          case 101:
            if (chain == 0) entries.emplace_back(time, (flags & kStrongFlags) ? 96 : 95);
            break;
          case 102:
            if (not_all_hit && !miss_voice_used) {
              miss_voice_used = true;
              entries.emplace_back(time, 35);
            }
            break;
          case 103:
            // With two or more targets the general voice 10 is used. With one, the code stays 103
            // and the target goes along as candidate. The candidate list is passed with all
            // entries of this track, not just with this one, since the entries are pushed after
            // the loop.
            if (record_count >= 2) {
              entries.emplace_back(time, 10);
            } else {
              entries.emplace_back(time, 103);
              if (record_count >= 1 && !candidates) candidates = std::make_shared<job::unit_list_t>(targets);
            }
            break;
          default:
            entries.emplace_back(time, code);
            break;
        }
      }
    // A fall takes precedence over the miss line at the end. If the judged outcome is -1 or
    // higher, the fall adds no line of its own and the miss line is still left out.
    if (some_fell) {
      if (host_.judge_outcome() < -1) entries.emplace_back(l, 36);
    } else if (not_all_hit && !miss_voice_used) {
      entries.emplace_back(l, 35);
    }
    if (!entries.empty()) {
      job::queue_t& v = queue(timeline, actor, 'V');
      for (const auto& [time, code] : entries) {
        v.push<job::static_time_wait_t>(sp + time);
        // Code 104 arrives through the default case above. It gets an empty list when there are no
        // candidates, whereas the plain voice job is handed the null pointer.
        if (code == 104)
          v.push<job::requital_t>(std::int32_t{104}, candidates ? candidates : std::make_shared<job::unit_list_t>(),
                                  static_cast<std::int32_t>(flags));
        else
          v.push<job::voice_t>(code, candidates);
      }
    }
  }

  // 2. The sound track.
  if (motion && !motion->sounds.empty()) {
    job::queue_t& n = queue(timeline, actor, 'N');
    for (const auto& [time, name] : motion->sounds) {
      n.push<job::static_time_wait_t>(sp + time);
      n.push<job::sound_t>(name, std::int32_t{1});
    }
  }

  // 3. The start.
  self.push_job<job::static_time_wait_t>(s);
  self.push_job<job::callback_t>([s](unit_t& unit) {
    // Program runs and their tests follow when each action begins.
    LogPrint("battle action: unit %d begins at %.2f s, frame %ld", unit.info.kind, s, FrameState().ticks);
  });
  if (flags & kCries) self.push_job<job::voice_t>(std::int32_t{44});

  // 4. The camera and the approach.
  bool framed_alone = false;
  if (flags & kRuns) {
    D3DXVECTOR3 point = self.remove_center_offset(action.target.center, 0.5f);
    // The actor stops its stand-off short of the target, on the side it comes from: for a centre
    // at x 4 and a stand-off of 1.5, a party unit stops at 5.5 and an enemy at 2.5.
    point.x += self.is_party() ? self.info.stand_off : -self.info.stand_off;
    point.z -= 0.75f;
    if (outcome)
      self.push_job<job::camera_t>(job::camera_t::placement_t(frame_actor_and_targets{actor, point, targets, aim_side}));
    else
      self.push_job<job::camera_t>(job::camera_t::placement_t(frame_unit_at_point{actor, point, aim_side}));
    self.push_job<job::anime_t>(std::string("run"));
    // The run takes exactly p, so the actor arrives at sp, when the motion starts.
    self.push_job<job::straight_move_t>(p, point);
  } else if (motion) {
    // If the first effect entry comes within 0.2 s of the motion's start there is no time for a
    // shot of the actor alone, so the targets are framed at once and step 10 leaves the camera as
    // it is.
    const bool early_effect = !motion->effect_entries.empty() && motion->effect_entries.begin()->first < 0.2;
    if (!early_effect) {
      self.push_job<job::camera_t>(job::camera_t::placement_t(frame_unit{actor, own_side}));
      framed_alone = true;
    } else if (aim_side == side_party) {
      self.push_job<job::camera_t>(job::camera_t::placement_t(
          frame_units_or_point{targets, aim_side, actor, self.remove_center_offset(action.target.center, 1.0f)}));
    } else {
      frame_points framing;
      framing.kind = aim_side;
      std::vector<D3DXVECTOR3> points;
      // Called-in units are framed from foot to head, so the shot has room for them as well as for
      // the actor and the target points.
      if (action.reinforcements)
        for (const auto& entry : *action.reinforcements)
          if (const auto called = std::get<0>(entry).lock()) {
            points.push_back(called->position);
            points.push_back(called->position + D3DXVECTOR3(0, unit_height(*called), 0));
          }
      const float height = unit_height(self);
      if (grid_) {
        const box_t& box = self.cell_box;
        for (int y = box.y0; y <= box.y1; ++y)
          for (int x = box.x0; x <= box.x1; ++x) {
            const D3DXVECTOR3 at = grid_->box_to_world({x, y}, self.center_offset, true);
            points.push_back(at);
            points.push_back(at + D3DXVECTOR3(0, 1.5f * height, 0));
          }
        unit_side_points(self, box, points);
      }
      points.insert(points.end(), action.target.points.begin(), action.target.points.end());
      lift_points(action.target.points, points);
      framing.points = std::move(points);
      self.push_job<job::camera_t>(job::camera_t::placement_t(std::move(framing)));
    }
  }
  if (flags & kStepsForward) {
    D3DXVECTOR3 point;
    const grid_t cell = action.target.cell;
    // Negative columns belong to the party. The actor steps to the target's row, two cell widths
    // along x from the front column: for target cell (-2, 1) with the party extent ending at
    // column -1, the point is measured from cell (-1, 1).
    if (cell.x < 0) {
      point = cell_world({grid_ ? grid_->extent[side_party].x1 : -1, cell.y}, false);
      point.x -= 2 * geometry::party_cell_x;
    } else {
      point = cell_world({action.grid_extent.x0, cell.y}, false);
      point.x += 2 * geometry::enemy_cell_x;
    }
    point.z -= 0.75f;
    self.push_job<job::camera_t>(job::camera_t::placement_t(frame_unit_at_point{actor, point, aim_side}));
    self.push_job<job::anime_t>(std::string("run"));
    self.push_job<job::straight_move_t>(p, point);
  }

  // 5. The shake track.
  if (motion && !motion->pairs.empty()) {
    job::queue_t& k = queue(timeline, actor, 'K');
    for (const auto& [time, quake] : motion->pairs) {
      k.push<job::static_time_wait_t>(s + time);
      k.push<job::callback_t>(job::callback_t::function_t(quake_step_t{system_, quake.first, quake.second}));
    }
  }

  // 6. Effects and the area highlight.
  const bool names_motion = has_motion_name(action.skill);
  // Null unless the action highlights targets only; the highlight is then handed the responses.
  const std::vector<response_t>* highlight_records =
      (flags & kTargetsOnly) && outcome ? &outcome->responses : nullptr;
  double first_launch = kLargest;
  const bool dear_effect_ok = !(flags & kDearEffects) ||
                              (outcome && !outcome->responses.empty() &&
                               (outcome->responses[0].flags & response_t::kDearTrigger));
  if (motion && !motion->effect_entries.empty() && dear_effect_ok) {
    const float angle = knock_back_angle(action, self);
    launch_target_t launch;
    launch.values[0] = action.target.cell.x;
    launch.values[1] = action.target.cell.y;
    launch.units = targets;
    launch.centre = action.target.center;
    launch.positions = action.target.points;
    std::shared_ptr<preeffect_launcher_t> fallback;
    // The skill's own effect serves the motion entries that name none. Without a system there is
    // no launcher at all, so the loop skips its entries and the launch time becomes sp.
    if (system_ && action.skill.effect_id != 0)
      fallback = system_->effect_table.make_default_launcher(host_, action.skill.effect_id, launch, actor, angle,
                                                             action.seed);
    bool highlighted = false;
    job::queue_t& f = queue(timeline, actor, 'F');
    for (const auto& [time, entry] : motion->effect_entries) {
      std::shared_ptr<preeffect_launcher_t> launcher = fallback;
      if (entry && system_) {
        preeffect_t model;
        model.request.number = entry->id;
        model.request.target = D3DXVECTOR3(0, 0, 0);
        launcher = system_->effect_table.make_launcher(host_, model, launch, actor, angle, action.seed);
      }
      if (!launcher) continue;
      f.push<job::static_time_wait_t>(sp + time);
      // Queued ahead of the launch, so the lapsed effect is let go before the new one is fired.
      if (action.lapsed_effect)
        f.push<job::callback_t>(job::callback_t::function_t(release_held{action.lapsed_effect}));
      f.push<job::callback_t>(job::callback_t::function_t(launch_preeffect{launcher, targets, system_}));
      // Only the low 20 bits tell the effect: 0x1003E8 is 1000 here. Effects 1000 and 1001, and
      // entries at time 0, are launched but do not count as the first launch that the highlight
      // and camera follow.
      const std::int32_t effect = launcher->request.number & 0xFFFFF;
      if (time > 0 && effect != 1000 && effect != 1001) {
        first_launch = std::min(first_launch, sp + time);
        if (names_motion && !highlighted) {
          action_t::push_area_highlight(f, system_, action.target, highlight_records);
          highlighted = true;
        }
      }
    }
    // No entry counted, so the motion's start serves as the launch time; the highlight, if the
    // skill names a motion, is queued for it just below.
    if (first_launch == kLargest) first_launch = sp;
    if (names_motion && !highlighted) {
      f.push<job::static_time_wait_t>(first_launch);
      action_t::push_area_highlight(f, system_, action.target, highlight_records);
    }
  } else {
    first_launch = sp;
    if (names_motion) {
      self.push_job<job::static_time_wait_t>(sp);
      action_t::push_area_highlight(self, system_, action.target, highlight_records);
    }
  }

  // 7. The lapsed effect lives until the actor's queue comes here.
  if (action.lapsed_effect) self.push_job<job::callback_t>(job::callback_t::function_t(release_held{action.lapsed_effect}));

  // 8. The chain voice, then the motion's start.
  if (!(flags & kNoChainVoice) && outcome && outcome->chain_step != 0)
    self.push_job<job::voice_t>(49 + std::min(outcome->chain_step, 5));
  self.push_job<job::static_time_wait_t>(sp);

  // 9. The log line, the camera taken and the skill's name.
  {
    job::queue_t& g = queue(timeline, actor, 'G');
    // Halfway to the first hit: with h = 0.8 the line appears 0.4 s into the motion. It has its
    // own queue so that the actor's cues do not hold it up.
    g.push<job::static_time_wait_t>(sp + 0.5 * h);
    g.push<job::log_t>(action_log_line(action, first_enemy_column_).c_str());
  }
  self.push_job<job::callback_t>(job::callback_t::function_t(take_priority_camera{}));
  std::shared_ptr<std::shared_ptr<void>> comment;
  const basic_string_t<char> skill_name = display_name(action.skill);
  if (!(flags & kNoComment) && skill_name.c_str()[0] != '\0') {
    comment = std::make_shared<std::shared_ptr<void>>();
    self.push_job<job::callback_t>(job::callback_t::function_t(push_skill_comment_t{system_, skill_name, comment}));
  }

  // 10. The motion cues, with the lunge, the tremble and the camera's re-frame among them.
  const double camera_moment = first_launch + 0.25 * (std::min(first_launch, sp + h) - 0.1 - first_launch);
  bool reframed = !framed_alone;
  // Pushes the second camera shot at most once. It is called just before the first step later than
  // camera_moment, and again at the end as a catch-all, which keeps the waits on the actor's queue
  // in rising order.
  auto reframe = [&] {
    if (reframed) return;
    reframed = true;
    self.push_job<job::static_time_wait_t>(camera_moment);
    if (!((flags & kNotSelf) && !(flags & kWithActor))) {
      auto points = std::make_shared<std::vector<D3DXVECTOR3>>(action.target.points);
      for (std::size_t i = 0; i < action.target.points.size(); ++i) {
        // Point i belongs to cell i, so a unit displayed there sets the height to include; an
        // empty cell gets a fixed 15 instead.
        const std::shared_ptr<unit_t> standing = i < action.target.cells.size() && host_.units()
                                                     ? unit_at_display_cell(*host_.units(), action.target.cells[i])
                                                     : nullptr;
        const float rise = standing ? 1.5f * unit_height(*standing) : 15.0f;
        points->push_back(action.target.points[i] + D3DXVECTOR3(0, rise, 0));
      }
      self.push_job<job::camera_t>(job::camera_t::placement_t(
          frame_unit_and_points{static_cast<std::int32_t>(flags & kWithActor), actor, points, aim_side}));
    } else {
      self.push_job<job::camera_t>(job::camera_t::placement_t(frame_unit{actor, own_side}));
    }
  };
  bool lunge_pending = motion && motion->range_a;
  bool tremble_pending = motion && motion->range_b;
  // Moves the actor towards the target during the motion, stopping 0.4 of a cell of the opposing
  // side away from the centre. range_a holds the start, counted from sp, and the length of the
  // move.
  auto lunge = [&] {
    lunge_pending = false;
    D3DXVECTOR3 point = self.remove_center_offset(action.target.center, 0.5f);
    point.x += self.is_party() ? 0.4f * geometry::enemy_cell_x : -0.4f * geometry::party_cell_x;
    point.z -= 0.75f;
    const double t = sp + motion->range_a->first;
    if (t > camera_moment) reframe();
    self.push_job<job::static_time_wait_t>(t);
    self.push_job<job::straight_move_t>(motion->range_a->second, point);
  };
  auto tremble = [&] {
    tremble_pending = false;
    const double t = sp + motion->range_b->a;
    if (t > camera_moment) reframe();
    self.push_job<job::static_time_wait_t>(t);
    // The swing is measured in cells of the actor's own side: a factor of 0.25 gives a quarter of
    // a cell along x.
    const float cell = self.is_party() ? geometry::party_cell_x : geometry::enemy_cell_x;
    self.push_job<job::tremble_t>(motion->range_b->b, D3DXVECTOR3(cell * motion->range_b->c, 0, 0));
  };
  if (motion)
    for (const auto& [time, cue] : motion->cues) {
      // Lunge and tremble are slotted in before the first cue strictly later than they are; a cue
      // at the same time goes first. What no cue follows is pushed after the loop.
      if (lunge_pending && time > motion->range_a->first) lunge();
      if (tremble_pending && time > motion->range_b->a) tremble();
      const double t = sp + time;
      if (t > camera_moment) reframe();
      self.push_job<job::static_time_wait_t>(t);
      self.push_job<job::anime_t>(std::string(cue.name.c_str()), static_cast<std::uint8_t>(cue.flag), cue.value);
    }
  if (lunge_pending) lunge();
  if (tremble_pending) tremble();
  reframe();

  // 11. Early knock-back slides.
  bool waited_for_hit = false;
  if (outcome)
    for (response_t& record : outcome->responses) {
      const std::shared_ptr<unit_t> target = record.target.lock();
      // Only a strong knock-back that still has a destination is handled here; other moved targets
      // are left to the knock-back display in step 15.
      if (!target || !(record.flags & response_t::kStrongKnockBack) || record.cell_after.x == kUnsetField) continue;
      if (!waited_for_hit) {
        self.push_job<job::static_time_wait_t>(sp + h);
        waited_for_hit = true;
      }
      const grid_t from{target->display_box.x0, target->display_box.y0};
      // 0.05 s plus 0.075 s for each cell of distance: three cells take 0.275 s.
      const double slide = cell_distance(from, record.cell_after) * 0.075 + 0.05;
      // Must come before display_position is read, which then gives the end of the slide. `from`
      // was taken beforehand for the distance.
      target->set_display_cell(record.cell_after);
      target->push_job<job::straight_move_t>(slide, target->display_position(), std::int32_t{3});
      // Marks the move as done. Step 15 tests this field, so the target does not by itself call
      // for a second knock-back display.
      record.cell_after = {kUnsetField, kUnsetField};
    }

  // 12. The motion's end.
  self.push_job<job::static_time_wait_t>(sp + l);
  self.push_job<job::callback_t>([](unit_t& unit) {
    LogPrint("battle action: unit %d ends its motion, frame %ld", unit.info.kind, FrameState().ticks);
  });
  const grid_t own_cell{self.cell_box.x0, self.cell_box.y0};
  if (has_offset(own_cell)) {
    // As in reposition_party, the plan drops the offset now and the queued step clears it in play.
    cells_[own_cell] = cell_record_t{false, actor};
    self.push_job<job::callback_t>(job::callback_t::function_t(clear_cell_offset{}));
  }
  if (outcome && outcome->no_hit && !outcome->miss) self.push_job<job::callback_t>(job::callback_t::function_t(pop_mark{system_}));
  self.push_job<job::callback_t>(job::callback_t::function_t(return_priority_camera{}));

  // 13. The return.
  const D3DXVECTOR3 home = outcome ? action_t::party_position(outcome.get(), self) : self.base_display_position();
  // An actor that left its place, or a party unit acting on command, comes back with two moves of
  // the same length q, so both end at sp + l + q when begun at the motion's end.
  if ((flags & (kRuns | kStepsForward)) || (action.commanded && self.is_party())) {
    self.push_job<job::anime_t>(std::string("*"), std::uint8_t{1}, 0.0);
    self.push_job<job::horizontal_move_t>(q, home);
    self.push_job<job::parabola_move_t>(q, 5.0f, home);
  } else if (!(walk > 0)) {
    self.push_job<job::straight_move_t>(0.1, home);
  } else if (walk == kSmallest) {
    self.push_job<job::straight_move_t>(std::int32_t{0}, home);
  } else {
    const auto moved = std::make_shared<std::uint8_t>(0);
    self.push_job<job::callback_t>(job::callback_t::function_t(run_if_moved{moved, home}));
    self.push_job<job::straight_move_t>(walk, home);
    self.push_job<job::move_wait_t>();
    self.push_job<job::callback_t>(job::callback_t::function_t(play_star_motion{moved}));
  }

  // 14. The skill's name leaves once the actor is back.
  if (comment) {
    self.push_job<job::static_time_wait_t>(sp + l + q);
    self.push_job<job::callback_t>(
        job::callback_t::function_t(release_held_ref{comment}));
  }

  // 15. The hits and the aftermath.
  if (!outcome) return;
  job::queue_t& m = queue(timeline, actor, 'M');
  m.push<job::static_time_wait_t>(sp + h);
  m.push<job::callback_t>(
      job::callback_t::function_t(hit_moment_t{&host_, outcome, action.reinforcements, flags, action.element}));
  const std::int32_t n = static_cast<std::int32_t>(hit_times.size());
  // Showing the hits one by one needs at least two of them; a single hit is shown the ordinary way
  // even if the flag is set.
  const bool per_hit = (flags & kPerHit) && n >= 2;
  // A skill value of -1 means the unit's own hit effect is used.
  const std::int32_t hit_effect = upgrade_effect_code(action.skill.preeffect == -1 ? self.info.preeffect : action.skill.preeffect,
                                                      flags, system_ && system_->close_up_active());
  // Hits still to come, this one included: three hits carry 3, 2 and 1, so the last can be told by
  // 1.
  std::int32_t left = n;
  for (auto it = hit_times.begin(); it != hit_times.end(); ++it, --left) {
    const auto next = std::next(it);
    m.push<job::static_time_wait_t>(sp + *it);
    action_t::reaction_proc_t hit;
    hit.host = &host_;
    hit.outcome = outcome;
    hit.hit_effect = hit_effect;
    hit.party_actor = self.is_party();
    hit.per_hit = per_hit;
    hit.left = left;
    hit.stronger = (flags & kStronger) != 0;
    hit.element = action.element;
    // A hit's display lasts until 0.1 s past the next hit, and the last one 0.5 s. Hits at 0.2 and
    // 0.5 get 0.4 and 0.5. The multiset is sorted, so the gap cannot be negative.
    hit.display_length = next == hit_times.end() ? 0.5 : *next - *it + 0.1;
    m.push<job::callback_t>(job::callback_t::function_t(hit));
  }
  // Stays null unless a target still has a knock-back to show. When set, the knock-back display
  // and the outcome display share the one list of texts, though they run on different queues.
  pending_texts_t pending;
  if (std::any_of(outcome->responses.begin(), outcome->responses.end(),
                  [](const response_t& r) { return r.cell_after.x != kUnsetField; })) {
    pending = std::make_shared<std::vector<std::string>>();
    job::queue_t& b = queue(timeline, actor, 'B');
    b.push<job::static_time_wait_t>(sp + h);
    b.push<job::callback_t>(job::callback_t::function_t(knock_back_display_t{&host_, outcome, first_enemy_column_, pending}));
  }
  outcome_display_t shown;
  shown.host = &host_;
  shown.outcome = outcome;
  shown.party_actor = self.is_party();
  std::copy(std::begin(action.phase_times), std::end(action.phase_times), shown.phase_times);
  shown.centre = action.target.center;
  shown.per_hit = per_hit;
  shown.pending = pending;
  m.push<job::callback_t>(job::callback_t::function_t(shown));
  if (flags & kFollow) {
    // Halfway from the first hit to the motion's end: h = 0.4 and l = 1.6 give sp + 1.0.
    m.push<job::static_time_wait_t>(sp + h + (l - h) * 0.5);
    m.push<job::camera_t>(job::camera_t::placement_t(frame_live_unit{actor}));
  }
  // Length of the aftermath from sp: the motion's value, taken as 0 if negative, plus the three
  // phase times. 0.3 with phases 0.2, 0.4 and 0.1 gives 1.0. At 0 or less no wait is queued.
  const double x = std::max(motion ? motion->value_2 : 0.0, 0.0) + action.phase_times[0] + action.phase_times[1] +
                   action.phase_times[2];
  if (x > 0) m.push<job::static_time_wait_t>(sp + x);
  m.push<job::callback_t>(job::callback_t::function_t(return_priority_camera{}));

  if (outcome->column_shift != 0) {
    // The party walks after whichever is later, the last hit or the end of the aftermath.
    double t0 = times.last_hit;
    if (x > 0 && x > t0) t0 = x;
    double end = 0;
    reposition_party(action, self, s, p, t0, end);
    if (end > 0 && index + 1 < actions_.size() && !actions_[index + 1].actor.expired() &&
        actions_[index + 1].start_time < end) {
      // If the walks run into the next action, all following actions that start after this one
      // move by the same amount, which keeps their spacing: walks ending at 6.0 against a start at
      // 5.2 shift it by 0.8, and one at 7.0 goes to 7.8. This works because those actions are
      // presented later and read their start times then.
      const double shift = end - actions_[index + 1].start_time;
      for (std::size_t j = index + 1; j < actions_.size(); ++j)
        if (actions_[j].start_time > s) actions_[j].start_time += shift;
    }
  }
  if (outcome->dear_after != kUnsetField && outcome->dear_after > 0) m.push<job::update_dear_t>(outcome->dear_after);
  if (outcome->dear_triggers && !outcome->dear_triggers->empty()) {
    for (const auto& [value, situation] : *outcome->dear_triggers) m.push<job::log_t>(situation, value);
  } else if (outcome->dear_after != kUnsetField && outcome->dear_after > 0) {
    m.push<job::log_t>(std::int32_t{61}, outcome->dear_after);
  }
  if (outcome->kill_count_after != kUnsetField && outcome->kill_count_after > 0)
    m.push<job::show_kill_t>(outcome->kill_count_after);
}

}  // namespace

// Appends to `timelines` without clearing it; null is allowed when the caller has no use for them.
// The actions are changed in place, start times and targets included.
void present_actions(std::vector<action_t>& actions, phase_host_t& host, int group, bool dear_request,
                     int first_enemy_column, std::vector<action_timeline_t>* timelines) {
  presenter_t(actions, host, group, dear_request, first_enemy_column).run(timelines);
}

void action_t::apply(std::vector<action_t>& actions, phase_host_t& system, int group, bool dear_request,
                     int first_enemy_column) {
  present_actions(actions, system, group, dear_request, first_enemy_column, nullptr);
}

}  // namespace velmora::battle
