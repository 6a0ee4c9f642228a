// The short reactions a battle unit plays: the damage pose with its colour flash, battle
// voices by situation code, the coloured name and the effects granted to the unit.
#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "battle/unit/shuffle.h"
#include "battle/unit/unit.h"
#include "core/audio/sound_cache.h"
#include "core/random.h"
#include "core/timer.h"
#include "framework/core.h"
#include "framework/effect/effect.h"
#include "framework/suicidable.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr std::uint32_t kDamageMotionFlag = 1, kUnitReactionsDamagePairFlag = 2;
constexpr std::uint32_t kDefaultFlash = 0xFFFF0000u;
constexpr int kEndingVoice = 31;
constexpr double kEndingVoiceWait = 5.0;
constexpr int kSoundKind = 14, kVoiceKind = 16;

bool play_through_sound_system(const char* name, int kind) {
  if (kind == kSoundKind) return sound::play(name, 1.0f, 0.0f, kSoundKind) != nullptr;
  return sound::play_voice(name, 1.0f, 0.0f, kVoiceKind) != nullptr;
}

voice_sink_t g_voice_sink = play_through_sound_system;

// The flash of `play_damage`: green and blue of the tint follow the progress (2 per second
// of battle clock) until the tint is dropped at 1.
class damage_color_t : public advancer::advancable_t, public suicidable_t {
 public:
  explicit damage_color_t(std::shared_ptr<D3DXCOLOR> tint) : tint(std::move(tint)) {}
  void advance(const advancer::advance_context_t& context) override {
    // While the clock flag is off, the flash holds its colour.
    if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
    // After 0.1 s the progress is 0.2, and at 0.5 s the flash is over. Red and alpha keep the
    // values they were pushed with, so the default red brightens towards white.
    progress += 2.0 * context.elapsed;
    if (progress < 1.0) {
      tint->g = tint->b = static_cast<float>(progress);
      return;
    }
    tint.reset();
    suicide();
  }
  std::shared_ptr<D3DXCOLOR> tint;
  double progress = 0.0;
};

// Dims a granted effect after 1.2 s of battle clock; a strong charge also stops its emission.
class charge_t : public advancer::advancable_t, public suicidable_t {
 public:
  charge_t(const std::shared_ptr<CEffect>& effect, bool strong) : effect(effect), strong(strong) {}
  void advance(const advancer::advance_context_t& context) override {
    // The helper holds only a weak pointer, so it does not prolong the effect's life and removes
    // itself once the effect is gone.
    std::shared_ptr<CEffect> live = effect.lock();
    if (!live) {
      suicide();
      return;
    }
    if (context.flags & advancer::advance_context_t::kClockRuns) remaining -= context.elapsed;
    if (remaining > 0.0) return;
    live->SetAlpha(128);
    live->SetScale(strong ? 0.6f : 0.75f);
    if (strong) live->SetFlag(0, 0);
    suicide();
  }
  std::weak_ptr<CEffect> effect;
  bool strong;
  double remaining = 1.2;
};

// Hands a self-removing helper to the unit's battle: advancables and owner list.
template <class T>
void hand_to_battle(core_t* battle, const std::shared_ptr<T>& object) {
  if (!battle) return;
  battle->advancables.add(std::static_pointer_cast<advancer::advancable_t>(object));
  battle->owned.add(object);
}

// The first voice of the list id's range that plays, for situations 103 (voices 11 to 16)
// and 104 (18 to 23): id 10 starts at the range's first, 20 at the second, ... 60 at its last.
bool walk_party_lines(unit_t& unit, const std::vector<std::int32_t>& ids, int first, bool& present) {
  // The unit's own id is tested before the range check, so it counts as present whatever its
  // value, and it never picks a line. With `first` 11, id 30 tries voices 13 to 16 in turn.
  // `present` is complete only when the walk returns false, because a voice that plays ends it
  // early.
  for (std::int32_t id : ids) {
    if (id == unit.race_id) {
      present = true;
      continue;
    }
    if (id % 10 != 0 || id < 10 || id > 60) continue;
    for (int n = first + id / 10 - 1; n <= first + 5; ++n)
      if (unit.play_voice(n)) return true;
  }
  return false;
}

}  // namespace

// A null sink puts the sound system back, so g_voice_sink can be called without a check.
void set_voice_sink(voice_sink_t sink) { g_voice_sink = sink ? sink : play_through_sound_system; }

double& ending_voice_until() {
  static double until = 0.0;
  return until;
}

// Tries the plain damage motion, then the held pose, and falls back to a bare colour flash, each
// by its flag. When a motion plays, colour 0 means no flash; without one, colour 0 becomes the
// default red so that the hit still shows. False comes back only for a unit without a skin.
bool unit_t::play_damage(double duration, std::uint32_t colour) {
  if ((info.flags & kDamageMotionFlag) && play_motion("damage", 0.0, false)) {
    // Read after the play, since play_motion_ref sets damage_hold to 0 on success.
    damage_hold = motion_remaining();
    if (colour == 0) return true;
  } else if ((info.flags & kUnitReactionsDamagePairFlag) && skin) {
    const skin::motion_ref_t pose = resolve_motion("damage_01");
    // A pose still being held is not started again; a second hit only extends its hold.
    if ((damage_hold > 0.0 && skin->current_motion == pose) || play_motion_ex(pose, 0.0, false)) {
      // The length is looked up once. DBL_MIN stands in for a length of 0, which would otherwise
      // read as not yet looked up.
      if (damage_end_length == 0.0) damage_end_length = std::max(skin->length_of_name("damage_03"), DBL_MIN);
      // The closing motion is taken out of the duration: 1.0 s with a closing motion of 0.3 s
      // holds the pose for 0.7 s. A longer hold already running wins, and the result stays above 0
      // because return_to_stand waits on that.
      damage_hold = std::max({duration - damage_end_length, damage_hold, DBL_MIN});
      if (colour == 0) return true;
    } else {
      damage_hold = duration;
      if (colour == 0) colour = kDefaultFlash;
    }
  } else {
    damage_hold = duration;
    if (colour == 0) colour = kDefaultFlash;
  }
  if (!skin) return false;
  // The colour is packed as alpha, red, green, blue from the top byte down, so 0xFFFF0000 becomes
  // red 1, green 0, blue 0, alpha 1.
  std::shared_ptr<D3DXCOLOR> tint = skin->push_color(
      D3DXCOLOR(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 24) / 255.0f));
  hand_to_battle(battle, std::make_shared<damage_color_t>(std::move(tint)));
  return true;
}

void unit_t::end_damage_pose() {
  // Only a unit still in the held pose gets the closing motion; if another motion has replaced it,
  // nothing is played.
  if (!(info.flags & kUnitReactionsDamagePairFlag) || !skin || skin->current_motion != resolve_motion("damage_01")) return;
  if (play_motion("damage_03", 0.0, false)) damage_hold = motion_remaining();
}

bool unit_t::play_voice(int n) {
  // Recorded before the attempt, so it also names a voice that failed to play.
  last_voice = n;
  bool played;
  // A prefix starting with '*' is itself the name of one sound, used for every voice number.
  // Otherwise the number in the name is one lower than n: prefix "X" and voice 11 give "XB10".
  if (!voice_prefix.empty() && voice_prefix[0] == '*') {
    played = g_voice_sink(voice_prefix.c_str() + 1, kSoundKind);
  } else {
    char name[64];
    std::snprintf(name, sizeof name, "%sB%02d", voice_prefix.c_str(), n - 1);
    played = g_voice_sink(name, kVoiceKind);
  }
  if (played && n == kEndingVoice) ending_voice_until() = GetElapsedTime() + kEndingVoiceWait;
  return played;
}

bool unit_t::play_random_voice(int base, unsigned count) {
  // A count of 0 draws nothing and avoids a division by zero. If the drawn voice fails, the base
  // voice is tried, unless it was the one drawn.
  const unsigned r = count ? g_Random.Next() % count : 0;
  if (play_voice(base + static_cast<int>(r))) return true;
  return r != 0 && play_voice(base);
}

bool unit_t::speak(int situation, std::vector<std::int32_t> ids) {
  if (voice_prefix.empty() || situation == 0) return false;
  // Each state lets a single situation through: 31 with points[0] below 1, 25 under condition 11,
  // 29 under condition 15. Two of these states together silence the unit, as no situation passes
  // both tests. last_situation changes only after all three.
  if (points[0] < 1.0f && situation != 31) return false;
  if (conditions.has(11) && situation != 25) return false;
  if (conditions.has(15) && situation != 29) return false;
  last_situation = situation;
  switch (situation) {
    case 91: return play_random_voice(1, 2);
    case 92: return play_random_voice(3, 2);
    case 93: return play_random_voice(37, 3);
    case 94: return play_random_voice(40, 3);
    case 95: return play_random_voice(45, 2);
    case 96: return play_random_voice(47, 2);
    case 97: {
      static constexpr int kVoices[] = {49, 56, 57};
      return play_voice(kVoices[g_Random.Next() % 3]);
    }
    case 103: {
      bool present = false;
      if (walk_party_lines(*this, ids, 11, present)) return true;
      // When no line for another id plays, voice 9 is used if the unit's own id was in the list
      // and 10 if not.
      return play_voice(present ? 9 : 10);
    }
    case 104: {
      bool present = false;
      if (walk_party_lines(*this, ids, 18, present)) return true;
      // Here a unit that finds itself in the list stays silent instead of using voice 17.
      return !present && play_voice(17);
    }
    default:
      return play_voice(situation);
  }
}

bool unit_t::speak_shuffled(int situation, std::vector<std::int32_t> ids) {
  // Only these two situations read the ids, and the first playable id wins, so the order decides
  // which line is heard.
  if (situation == 103 || situation == 104) random_shuffle(ids);
  return speak(situation, std::move(ids));
}

std::vector<std::int32_t> speech_ids(int situation, const std::vector<std::weak_ptr<unit_t>>& units) {
  std::vector<std::int32_t> ids;
  if (situation != 103 && situation != 104) return ids;
  for (const auto& weak : units) {
    const std::shared_ptr<unit_t> unit = weak.lock();
    // An expired unit adds 0, which walk_party_lines skips as below 10 unless it equals the
    // speaker's own race_id.
    ids.push_back(unit ? unit->race_id : 0);
  }
  random_shuffle(ids);
  return ids;
}

std::shared_ptr<unit_t> speak_by_random_unit(std::vector<std::shared_ptr<unit_t>> units, int situation,
                                             const std::vector<std::int32_t>& ids) {
  random_shuffle(units);
  // Units are asked in random order until one speaks, and that one is returned. Null entries are
  // passed over, which the overload for weak pointers relies on.
  for (auto& unit : units)
    if (unit && unit->speak(situation, ids)) return std::move(unit);
  return nullptr;
}

std::shared_ptr<unit_t> speak_by_random_unit(const std::vector<std::weak_ptr<unit_t>>& units, int situation,
                                             const std::vector<std::int32_t>& ids) {
  std::vector<std::shared_ptr<unit_t>> locked;
  for (const auto& weak : units) locked.push_back(weak.lock());
  return speak_by_random_unit(std::move(locked), situation, ids);
}

std::string unit_t::colored_name() const {
  const bt_string_t& text = get_bt_name(race_id);
  // Units without a btText name (the stand-in's) show their own name.
  const std::string shown = text.empty() ? name : std::string(text.c_str());
  return (group == 1 ? "[8eabff]" : "[ff8e8e]") + shown + "[]";
}

std::shared_ptr<CEffect> unit_t::grant_effect(int id, std::shared_ptr<CEffect> effect, D3DXVECTOR3 offset, int mode) {
  if (!effect) return nullptr;
  granted_effect_t& entry = granted_effects[id];
  // The effect held so far under this id is moved out before being overwritten and goes back to
  // the caller. A null `effect` returned earlier and left the entry as it was.
  std::shared_ptr<CEffect> previous = std::move(entry.effect);
  entry.effect = effect;
  entry.offset = offset;
  if (mode == 1 || mode == 2) hand_to_battle(battle, std::make_shared<charge_t>(effect, mode == 2));
  return previous;
}

std::shared_ptr<CEffect> unit_t::take_granted_effect(int id) {
  const auto it = granted_effects.find(id);
  if (it == granted_effects.end()) return nullptr;
  // Moved out first, because the erase destroys the entry.
  std::shared_ptr<CEffect> effect = std::move(it->second.effect);
  granted_effects.erase(it);
  return effect;
}

}  // namespace velmora::battle
