// The unit's queue of timed changes: one lane per channel, the entries of a lane one after
// another, lanes side by side; each lane gets the frame's step as its budget and a finished
// entry hands what it left over to the next entry of its lane.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dungeon/dun_unit.h"
#include "dungeon/field_tween.h"

namespace {

// The size of the per-frame budget array; channel numbers must stay below it, or UpdateTweens
// clamps them into the last lane.
constexpr int kChannels = 11;

// Rounds to the nearest byte, so 0.5 gives 128. The negated test also sends a NaN to 0.
std::uint8_t ColorByte(float x) {
  if (x >= 1.0f) return 255;
  if (!(x > 0.0f)) return 0;
  return static_cast<std::uint8_t>(std::min(255.0f, std::trunc(x * 255.0f + 0.5f)));
}

std::uint32_t PackColor(const float rgba[4]) {
  return std::uint32_t{ColorByte(rgba[3])} << 24 | std::uint32_t{ColorByte(rgba[0])} << 16 |
         std::uint32_t{ColorByte(rgba[1])} << 8 | ColorByte(rgba[2]);
}

void UnpackColor(std::uint32_t argb, float rgba[4]) {
  rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  rgba[3] = static_cast<float>(argb >> 24) / 255.0f;
}

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The start value belongs to the channel, not to the entry, so it has to be stored anew whenever
// an entry ends and the next one takes over. Wait and motion have no start value.
void CBaseUnit::StoreStart(std::int32_t channel) {
  switch (channel) {
    case kUnitPosition: std::copy_n(position, 3, startPosition); break;
    case kUnitOffset: std::copy_n(offset, 3, startOffset); break;
    case kUnitScale: std::copy_n(scale, 3, startScale); break;
    case kUnitYaw: startYaw = yaw; break;
    case kUnitColor: startColor = color; break;
    default: break;
  }
}

void CBaseUnit::SetChannelValue(std::int32_t channel, const float* value) {
  switch (channel) {
    case kUnitPosition: std::copy_n(value, 3, position); break;
    case kUnitOffset: std::copy_n(value, 3, offset); break;
    case kUnitScale: std::copy_n(value, 3, scale); break;
    case kUnitYaw: yaw = value[0]; break;
    case kUnitColor: color = PackColor(value); break;
    default: break;
  }
}

void CBaseUnit::QueueWith(std::int32_t channel, const float* value, double duration,
                          velmora::easing::easing_t curve, bool hasCurve) {
  StoreStart(channel);
  // With a curve, a zero duration applies at once only when the whole queue is empty; otherwise it
  // takes its place behind the others. Without a curve it applies at once and drops the channel's
  // pending entries. A negative duration is queued in both cases.
  const bool atOnce = hasCurve ? (duration == 0.0 && tweens.empty()) : duration == 0.0;
  if (atOnce) {
    RemoveTweens(channel);
    SetChannelValue(channel, value);
    return;
  }
  UnitTween entry;
  entry.channel = channel;
  // The count must match what the caller passes: QueueDirection hands over the address of a single
  // float, so reading three would run past it.
  std::copy_n(value, channel == kUnitColor ? 4 : (channel == kUnitYaw ? 1 : 3), entry.target);
  entry.duration = duration;
  entry.curve = hasCurve ? curve : velmora::easing::t_lerp;
  tweens.push_back(entry);
}

void CBaseUnit::Queue(std::int32_t channel, const float* value, double duration, int ease) {
  const velmora::easing::easing_t curve = FieldTweenCurve(ease);
  QueueWith(channel, value, duration, curve, curve != nullptr);
}

void CBaseUnit::QueueMove(const float target[3], double duration, int ease) {
  Queue(kUnitPosition, target, duration, ease);
}
void CBaseUnit::QueueMoveWith(const float target[3], double duration, velmora::easing::easing_t curve) {
  QueueWith(kUnitPosition, target, duration, curve, curve != nullptr);
}
void CBaseUnit::QueueOffset(const float target[3], double duration, int ease) {
  Queue(kUnitOffset, target, duration, ease);
}
void CBaseUnit::QueueScale(const float target[3], double duration, int ease) {
  Queue(kUnitScale, target, duration, ease);
}
void CBaseUnit::QueueDirection(float value, double duration, int ease) { Queue(kUnitYaw, &value, duration, ease); }

void CBaseUnit::QueueColor(std::uint32_t argb, double duration, int ease) {
  float rgba[4];
  UnpackColor(argb, rgba);
  Queue(kUnitColor, rgba, duration, ease);
}

void CBaseUnit::QueueWait(double duration) {
  UnitTween entry;
  // No curve is set here or for motion entries, yet UpdateTweens calls the curve for a positive
  // duration, so the default in UnitTween must be callable.
  entry.channel = kUnitWait;
  entry.duration = duration;
  tweens.push_back(entry);
}

// A nonzero delay does not postpone the motion itself: the entry starts it when first reached and
// then holds its lane for that long. A negative delay holds the lane until the motion reports its
// end.
void CBaseUnit::PlayMotion(const char* name, bool looping, double startTime, double delay) {
  motionBusy = 0;
  if (delay == 0.0) {
    motionRequested = name ? name : "";
    loop = looping ? 1 : 0;
    motionStart = startTime;
    return;
  }
  UnitTween entry;
  entry.channel = kUnitMotion;
  std::snprintf(entry.motion, sizeof entry.motion, "%s", name ? name : "");
  entry.loop = looping ? 1 : 0;
  entry.motionStart = startTime;
  entry.duration = delay;
  tweens.push_back(entry);
}

void CBaseUnit::RemoveTweens(std::int32_t channel) {
  std::erase_if(tweens, [channel](const UnitTween& e) { return e.channel == channel; });
}

double CBaseUnit::GetRemainingTime(std::int32_t channel) const {
  double sum = 0;
  for (const UnitTween& e : tweens) {
    if (channel != kUnitAllChannels && e.channel != channel) continue;
    // A negative duration has no known end, so the answer is the largest double instead of a sum.
    if (e.duration < 0) return DBL_MAX;
    sum += std::max(0.0, e.duration - e.elapsed);
  }
  return sum;
}

void CBaseUnit::TurnTo(float target, double timePerHalfTurn) {
  constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;
  if (yaw == target) return;
  float cur = WrapTwoPi(yaw);
  const float tgt = WrapTwoPi(target);
  // Takes the shorter way round: from 350 to 10 degrees the current angle becomes -10, so the unit
  // turns 20 degrees, not 340, and needs a ninth of the half-turn time.
  if (std::fabs(tgt - cur) > kPi) cur += tgt > cur ? kTwoPi : -kTwoPi;
  const double duration = std::fabs(tgt - cur) / kPi * timePerHalfTurn;
  startYaw = yaw;
  RemoveTweens(kUnitYaw);
  // The shifted angle must be in yaw before queueing, because QueueWith copies yaw as the start
  // value.
  yaw = cur;
  QueueWith(kUnitYaw, &tgt, duration, velmora::easing::t_lerp, true);
}

void CBaseUnit::TurnToDirection(std::int32_t direction, double timePerHalfTurn) {
  TurnTo(DirectionYaw(direction), timePerHalfTurn);
}

// Returns true when a timed move ran this frame; an instant jump does not count, so it does not
// set off the running motion.
bool CBaseUnit::UpdateTweens(double step) {
  double budget[kChannels];
  std::fill_n(budget, kChannels, step);
  bool moved = false, facing = false;
  float faceYaw = 0;
  std::size_t i = 0;
  while (i < tweens.size()) {
    UnitTween& e = tweens[i];
    const std::int32_t ch = std::clamp(e.channel, 0, kChannels - 1);
    const double given = budget[ch];
    // A lane with no budget left is skipped, which is how later entries of the same channel wait
    // for the earlier one.
    if (given <= 0) {
      ++i;
      continue;
    }
    const bool firstVisit = e.elapsed == 0.0;
    e.elapsed += given;
    // Entries without a positive duration begin as finished; the position, motion and wait cases
    // below correct that where needed.
    float t = e.duration > 0 ? e.curve(e.elapsed / e.duration) : 1.0f;
    bool done = e.duration > 0 ? e.elapsed >= e.duration : true;
    // What the entry took of its lane: its own length (for the ones that run without one,
    // the part of this frame's budget they used up).
    double length = e.duration;
    bool stop = false;
    switch (ch) {
      case kUnitPosition: {
        if (e.duration == 0.0) {
          std::copy_n(e.target, 3, position);
          done = true;
          t = 1.0f;
          break;
        }
        moved = true;
        const float dx = e.target[0] - startPosition[0], dz = e.target[2] - startPosition[2];
        const bool moving = dx != 0 || dz != 0 || e.target[1] != startPosition[1];
        // The unit faces where it walks unless it slides or a timed turn is pending. Yaw 0 looks
        // along +z, so a move along +x gives a quarter turn.
        if (moving && !sliding && GetRemainingTime(kUnitYaw) == 0) {
          facing = true;
          faceYaw = WrapTwoPi(std::atan2(dx, dz));
        }
        // A negative duration means walking at the unit's own speed: a distance of 6 at speed 3
        // lasts 2, whatever the negative value is.
        if (e.duration < 0) {
          const double span = Distance(e.target, startPosition) / WalkSpeed();
          t = span > 0 ? e.curve(e.elapsed / span) : 1.0f;
          done = t >= 1.0f;
          length = span;
        }
        for (int k = 0; k < 3; ++k) position[k] = startPosition[k] + (e.target[k] - startPosition[k]) * t;
        break;
      }
      case kUnitOffset:
        for (int k = 0; k < 3; ++k) offset[k] = startOffset[k] + (e.target[k] - startOffset[k]) * t;
        break;
      case kUnitScale:
        for (int k = 0; k < 3; ++k) scale[k] = startScale[k] + (e.target[k] - startScale[k]) * t;
        break;
      case kUnitYaw: yaw = startYaw + (e.target[0] - startYaw) * t; break;
      case kUnitColor: {
        float from[4], now[4];
        UnpackColor(startColor, from);
        for (int k = 0; k < 4; ++k) now[k] = from[k] + (e.target[k] - from[k]) * t;
        color = PackColor(now);
        break;
      }
      case kUnitMotion:
        if (firstVisit) {
          // PlayMotion clears motionBusy, so the flag has to be set after it.
          PlayMotion(e.motion, e.loop != 0, e.motionStart, 0.0);
          motionBusy = 1;
        }
        if (e.duration < 0) {
          // Done once the end callback or a failed start has cleared motionBusy, but not on the
          // first visit, where it was just set.
          done = !firstVisit && !motionBusy;
          length = e.elapsed - given;  // the frames it waited take nothing of this one
        } else {
          // Set again each frame, so an animation that ends early does not free a timed entry
          // before its duration is over.
          motionBusy = done ? 0 : 1;
        }
        break;
      case kUnitWait:
        // A negative wait counts from its first visit, alongside the entries queued before it. A
        // positive one starts only at the head of the queue, when all earlier entries are
        // finished. Until either is over, the loop stops and nothing behind it is reached.
        if (e.duration < 0) {
          length = -e.duration;
          if (length > e.elapsed) stop = true;
        } else {
          if (!e.started && i != 0) {
            stop = true;
            break;
          }
          if (!e.started) {
            // The smallest budget belongs to the lane that finished last, so the wait starts at
            // that moment: if a move ended with 0.06 of a 0.1 step left, the wait begins with
            // 0.06, replacing what it gathered while blocked.
            const double least = *std::min_element(budget, budget + kChannels);
            std::fill_n(budget, kChannels, least);
            e.elapsed = least;
            e.started = true;
          }
          if (e.duration > e.elapsed) stop = true;
          else done = true;
        }
        break;
      default: break;
    }
    if (stop) break;
    if (done && t >= 1.0f) {
      // Writing the target itself removes rounding error and overshoot, and the new start value
      // lets the next entry of the lane continue from there.
      SetChannelValue(ch, e.target);
      StoreStart(ch);
    } else if (done && t <= 0.0f) {
      // A curve that ends at 0 brings the value back, so the exact start is restored and stays the
      // start for the next entry.
      switch (ch) {
        case kUnitPosition: std::copy_n(startPosition, 3, position); break;
        case kUnitOffset: std::copy_n(startOffset, 3, offset); break;
        case kUnitScale: std::copy_n(startScale, 3, scale); break;
        case kUnitYaw: yaw = startYaw; break;
        case kUnitColor: color = startColor; break;
        default: break;
      }
    }
    // An entry of 0.5 that reaches 0.56 hands 0.06 on to its lane. This is worked out before the
    // erase, which ends the life of the reference e; the next entry then slides into index i.
    if (done) {
      // The left-over never exceeds what the lane was given this frame.
      budget[ch] = std::clamp(e.elapsed - std::max(0.0, length), 0.0, budget[ch]);
      tweens.erase(tweens.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      budget[ch] = 0;
      ++i;
    }
  }
  if (facing) {
    // Done after the loop, since removing entries inside it would shift the queue under the index.
    // The unit faces its way at once, without a turn.
    startYaw = yaw;
    RemoveTweens(kUnitYaw);
    yaw = faceYaw;
  }
  return moved;
}
