// Advancing the transitions of layers and sprites: each running transition moves its field
// from the value it found when it started toward its target; a blocking one that is still
// running holds back the ones after it. Then the quake, the texture scroll and the filter.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/audio/direct_sound.h"
#include "core/files/resource_path.h"
#include "core/random.h"
#include "core/main_window.h"
#include "core/view.h"
#include "platform/messages.h"
#include "scenario/scenario_items.h"
#include "scenario/click_selection.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"

namespace {

// The shortest time between two new quake offsets.
constexpr double kQuakePeriod = 1.0 / 60.0;
constexpr float kPi = 3.14159265358979f;
constexpr int kSoundPathKind = 14;

float Lerp(float from, float to, float p) { return from + (to - from) * p; }

// A position or offset transition moves `point` from where it stood at the start (to the
// target, or by the amount) and keeps `base` with it.
void MovePoint(ItemTransition& t, float p, bool first, float* point, float* base) {
  if (first) std::copy_n(point, 2, t.start);
  for (int i = 0; i < 2; ++i) {
    const float target = i ? t.y : t.x;
    // From 100 with a value of 40 at half progress, a position transition gives 70 and an offset
    // transition 120.
    point[i] = t.kind == kTransPosition ? Lerp(t.start[i], target, p) : t.start[i] + target * p;
  }
  std::copy_n(point, 2, base);
}

// Blends each of the four bytes on its own, alpha included, so that no byte carries into its
// neighbour. Halfway from 0x00 to 0xFF is 127.5, rounded to 0x80.
std::uint32_t LerpColour(std::uint32_t from, std::uint32_t to, float p) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((from >> shift) & 0xFF), b = static_cast<float>((to >> shift) & 0xFF);
    const int c = std::clamp(static_cast<int>(std::lround(Lerp(a, b, p))), 0, 255);
    out |= static_cast<std::uint32_t>(c) << shift;
  }
  return out;
}

std::uint32_t WithAlpha(std::uint32_t colour, float alpha) {
  const int a = std::clamp(static_cast<int>(std::lround(alpha)), 0, 255);
  return (colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(a) << 24;
}

// Blend modes of layers as (source, destination) factors.
void BlendFactors(std::uint32_t mode, DWORD* source, DWORD* destination) {
  switch (mode) {
    case 0: *source = D3DBLEND_ONE, *destination = D3DBLEND_ZERO; break;
    case 2: *source = D3DBLEND_SRCALPHA, *destination = D3DBLEND_ONE; break;
    case 3: *source = D3DBLEND_ZERO, *destination = D3DBLEND_INVSRCCOLOR; break;
    case 4: *source = D3DBLEND_ZERO, *destination = D3DBLEND_INVDESTCOLOR; break;
    // Mode 1 and every number not listed blend by the picture's alpha.
    default: *source = D3DBLEND_SRCALPHA, *destination = D3DBLEND_INVSRCALPHA; break;
  }
}

void PlayTransitionSound(const std::string& name, std::uint32_t volume) {
  if (name.empty() || !g_directSound || !IsSafeResourceName(name)) return;
  const char* path = GetResourcePath(kSoundPathKind, name.c_str());
  if (!path || !*path) return;
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f)) || !sound) return;
  // DirectSound volume runs from -10000, silent, to 0, full, so a value of 7000 becomes -3000. The
  // value is read as signed and widened first, so that the subtraction cannot overflow.
  const long long a = static_cast<long long>(static_cast<std::int32_t>(volume)) - 10000;
  sound->SetVolume(static_cast<LONG>(std::clamp<long long>(a, -10000, 0)));
  sound->PlayAndDelete();
}

// Runs the list once. `apply` (transition, progress, first) changes the owner's fields.
// True when an end transition was reached.
template <class Apply>
bool RunTransitions(std::vector<ItemTransition>& list, double step, Apply apply) {
  // A negative step restarts the clocks and forgets the start values, then goes on as a step of 0.
  // Transitions that have finished stay finished, since flag 1 is not set again here.
  if (step < 0) {
    for (ItemTransition& t : list) {
      Interpolate(t.clock, -1.0);
      t.begun = false;
    }
    step = 0;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    ItemTransition& t = list[i];
    if (!(t.clock.flags & 1)) continue;
    // Reached only when no blocking transition before it is still running; non-blocking ones do
    // not delay it. The list is left as it is.
    if (t.kind == kTransEnd) return true;
    // Arms the whole list again, itself included, and stops here, so the first transition starts
    // over on the next call. Flag 2 is not cleared when a transition finishes, so blocking ones
    // block again.
    if (t.kind == kTransRepeat) {
      for (ItemTransition& u : list) {
        u.clock.flags |= 1;
        Interpolate(u.clock, -1.0);
        u.begun = false;
      }
      return false;
    }
    const float p = Interpolate(t.clock, step);
    // Kept apart from the clock's own start mark, because a transition of no duration, or one met
    // while skipping, is at 1 at once and never starts its clock. It still has to record its start
    // value.
    const bool first = !t.begun;
    t.begun = true;
    apply(t, p, first);
    // A finished transition lets the loop go on in the same call, so a run of zero-duration ones
    // is applied together. An unfinished one with flag 2 ends the pass.
    if (p >= 1.0f)
      t.clock.flags &= ~1;
    else if (t.clock.flags & 2)
      break;
  }
  // Finished transitions stay in the list until all are done, because a repeat must find them to
  // arm them again.
  if (std::none_of(list.begin(), list.end(), [](const ItemTransition& t) { return t.clock.flags & 1; })) list.clear();
  return false;
}

// A click-selection target that moves makes the window see the pointer again, so that
// hovering follows the sprite.
void SpriteTargetMoved(const CSprite* sprite) {
  if (!g_mainWindow || !IsClickSelectionTarget(sprite)) return;
  const POINT at = Scenario().cursor;
  // Posted rather than handled here, so the window deals with it from its message queue after this
  // step.
  PostMessageA(g_mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

template <class Owner>
void StepQuake(Owner& owner, float* position, double step) {
  owner.quakeClock += std::max(0.0, step);
  if ((owner.quake[0] == 0 && owner.quake[1] == 0) || owner.quakeClock < kQuakePeriod) return;
  // Offsets are taken from the base and not from the last shaken position, so the picture cannot
  // drift away.
  position[0] = owner.base[0] + QuakeOffset(owner.quake[0]);
  position[1] = owner.base[1] + QuakeOffset(owner.quake[1]);
  // Drops whole periods and keeps the rest: a clock of 0.040 s gives one shake and leaves about
  // 0.007 s.
  owner.quakeClock = std::fmod(owner.quakeClock, kQuakePeriod);
}

}  // namespace

float QuakeOffset(float amplitude) {
  const float a = std::isfinite(amplitude) ? std::min(std::fabs(amplitude), 1.0e6f) : 0.0f;
  // Works in hundredths of a pixel: an amplitude of 2.5 gives a range of 250, so offsets run from
  // 0 to 2.49 with a random sign. The cap above keeps this product within 32 bits, and the test
  // below also keeps the modulo from dividing by zero.
  const auto range = static_cast<std::uint32_t>(a * 100.0f);
  if (range < 1) return 0.0f;  // below a hundredth of a pixel there is nothing to shake
  const float r = static_cast<float>(g_Random.Next() % range) / 100.0f;
  return (g_Random.Next() & 1) ? -r : r;
}

// Runs the layer's transitions, then its quake, texture scroll and filter. In the switch, cases
// that break go on to mark the geometry as changed, while cases that return have set whatever flag
// they need. An end transition returns true before the quake and the scroll are stepped.
bool AdvanceLayer(ScenarioItem& item, double step) {
  CLayer& l = *item.layer;
  bool moved = false;
  const bool end = RunTransitions(l.transitions, step, [&](ItemTransition& t, float p, bool first) {
    switch (t.kind) {
      case kTransPivot: {
        if (first) std::copy_n(l.pivot, 2, t.start);
        l.pivot[0] = Lerp(t.start[0], t.x, p);
        l.pivot[1] = Lerp(t.start[1], t.y, p);
        if (t.clock.duration == 0 && first) {
          // The picture stays where it was: the position follows the pivot.
          for (int i = 0; i < 2; ++i) {
            // The pivot is in picture units, so its shift is scaled: from 0 to 50 at a layer scale
            // of 2 the position moves by 100.
            l.position[i] += ((i ? t.y : t.x) - t.start[i]) * l.layerScale;
            l.base[i] = l.position[i];
          }
        }
        moved = true;
        break;
      }
      case kTransPosition:
      case kTransOffset:
        MovePoint(t, p, first, l.position, l.base);
        moved = true;
        break;
      case kTransAlpha:
        if (first) t.start[0] = static_cast<float>(l.colour >> 24);
        l.colour = WithAlpha(l.colour, Lerp(t.start[0], static_cast<float>(std::min<std::uint32_t>(t.value, 255)), p));
        l.flags |= D3DPLANE_COLORCHANGED;
        return;
      case kTransScale:
        if (first) std::copy_n(l.scale, 2, t.start);
        // The field already holds the layer scale, so only the target is multiplied: 1.5 at a
        // layer scale of 2 heads for 3.
        l.scale[0] = Lerp(t.start[0], t.x * l.layerScale, p);
        l.scale[1] = Lerp(t.start[1], t.y * l.layerScale, p);
        moved = true;
        break;
      case kTransRotation:
        if (first) t.start[0] = l.rotation;
        // Targets come in degrees and the field is in radians, so 90 becomes about 1.571.
        l.rotation = Lerp(t.start[0], t.x * kPi / 180.0f, p);
        moved = true;
        break;
      case kTransQuake:
        if (first) std::copy_n(l.quake, 2, t.start);
        l.quake[0] = Lerp(t.start[0], t.x, p);
        l.quake[1] = Lerp(t.start[1], t.y, p);
        // StepQuake does nothing once both amplitudes are 0, so the last random offset would stay
        // without this return to the base.
        if (l.quake[0] == 0 && l.quake[1] == 0) std::copy_n(l.base, 2, l.position);
        break;
      case kTransBlend:
        // Set in full from the first step; a duration here only keeps the transition running, and
        // so can hold back later ones.
        BlendFactors(t.value, &l.sourceBlend, &l.destinationBlend);
        return;
      case kTransPriority:
        item.priority = static_cast<std::int32_t>(t.value);
        return;
      case kTransScroll:
        if (first) std::copy_n(l.scroll, 2, t.start);
        l.scroll[0] = Lerp(t.start[0], t.x, p);
        l.scroll[1] = Lerp(t.start[1], t.y, p);
        return;
      case kTransSound:
        // A sound with a duration is applied on every step until it ends, so only the first may
        // play it.
        if (first) PlayTransitionSound(t.clock.name, t.value);
        return;
      case kTransColour:
        if (first) t.startValue = l.colour;
        l.colour = LerpColour(t.startValue, t.value, p);
        l.flags |= D3DPLANE_COLORCHANGED;
        return;
      default:
        return;
    }
    l.flags |= D3DPLANE_GEOMETRYCHANGED;
  });
  if (end) return true;
  const float before[2] = {l.position[0], l.position[1]};
  StepQuake(l, l.position, step);
  if (before[0] != l.position[0] || before[1] != l.position[1]) l.flags |= D3DPLANE_GEOMETRYCHANGED;
  // The coordinates are two floats at byte 20 of each vertex, hence the stride of at least 28.
  // Scroll is per second: 0.25 over a step of 0.02 adds 0.005.
  if ((l.scroll[0] != 0 || l.scroll[1] != 0) && step > 0 && l.vertexStride >= 28) {
    for (UINT i = 0; i < l.vertexCount; ++i) {
      float uv[2];
      std::uint8_t* at = l.vertices.data() + static_cast<std::size_t>(i) * l.vertexStride + 20;
      std::memcpy(uv, at, sizeof uv);
      for (int k = 0; k < 2; ++k) {
        uv[k] += static_cast<float>(l.scroll[k] * step);
        if (!std::isfinite(uv[k])) uv[k] = 0;
        while (uv[k] > 1.0f) uv[k] -= 1.0f;
        while (uv[k] < -1.0f) uv[k] += 1.0f;
      }
      std::memcpy(at, uv, sizeof uv);
    }
    l.Transform(TRUE);
    moved = true;
  }
  // Point sampling is kept for a picture at its own size, unrotated and not moved in this call, so
  // it returns once movement stops. A quake alone does not count as movement.
  const bool linear = CurrentView().scale != 1.0 || l.scale[0] != 1.0f || l.scale[1] != 1.0f || l.rotation != 0 ||
                      moved;
  l.filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  return false;
}

// Runs the same list over a sprite, with its offset in the place of a layer's position. Kinds
// without a case here change nothing, but their clocks still run and can hold back later
// transitions.
bool AdvanceSprite(ScenarioItem& item, double step) {
  CSprite& s = *item.sprite;
  const float m = static_cast<float>(CurrentView().scale);
  const bool end = RunTransitions(s.transitions, step, [&](ItemTransition& t, float p, bool first) {
    switch (t.kind) {
      case kTransPosition:
      case kTransOffset:
        MovePoint(t, p, first, s.offset, s.base);
        if (t.kind == kTransPosition) SpriteTargetMoved(&s);
        break;
      case kTransAlpha:
        if (first) t.start[0] = static_cast<float>(s.colour >> 24);
        s.colour = WithAlpha(s.colour, Lerp(t.start[0], static_cast<float>(std::min<std::uint32_t>(t.value, 255)), p));
        break;
      case kTransScale:
        if (first) std::copy_n(s.scale, 2, t.start);
        // Sprite scales include the view's scale: a target of 2 in a view scaled by 1.5 heads for
        // 3.
        s.scale[0] = Lerp(t.start[0], t.x * m, p);
        s.scale[1] = Lerp(t.start[1], t.y * m, p);
        s.filter = D3DTEXF_LINEAR;
        break;
      case kTransQuake:
        if (first) std::copy_n(s.quake, 2, t.start);
        s.quake[0] = Lerp(t.start[0], t.x, p);
        s.quake[1] = Lerp(t.start[1], t.y, p);
        if (s.quake[0] == 0 && s.quake[1] == 0) std::copy_n(s.base, 2, s.offset);
        break;
      case kTransBlend:
        s.blendOverride = static_cast<std::int32_t>(t.value);
        break;
      case kTransAnimation:
        // Only the first step sets the animation, as setting it on each step of a timed transition
        // would keep restarting it.
        if (first && !t.clock.name.empty())
          s.SetAnimation(t.clock.name.c_str(), t.value ? 25u : 9u, 0.0);
        break;
      case kTransPriority:
        item.priority = static_cast<std::int32_t>(t.value);
        break;
      case kTransSound:
        if (first) PlayTransitionSound(t.clock.name, t.value);
        break;
      case kTransColour:
        if (first) t.startValue = s.colour;
        s.colour = LerpColour(t.startValue, t.value, p);
        break;
      default:
        break;
    }
  });
  if (end) return true;
  StepQuake(s, s.offset, step);
  return false;
}
