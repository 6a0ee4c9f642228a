/*
 * Two effects of different build: the hole is an object with a clock, the flash ring a lone
 * billboard that its creator sets up and lets go. The hole's carrier, made in the constructor,
 * gives it its length. Update waits for the opening time, spawns the thunder ball and discs once
 * with that same life, and from then on just advances the carrier until it ends.
 */
#include "effects/black_hole.h"

#include <new>

#include "effects/basic_hits.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/lightning.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// A disc of the hole that opens to `size` almost at once and fades over the last 20 %.
void Disc(const char* texture, int layer, const D3DXVECTOR3& at, float size, D3DCOLOR colour, double life) {
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {0, 0}, colour, {0, 0, 1, 1}), layer);
  if (!q) return;
  SetSizeTrack(q, {size, size}, EaseRoot16);
  SetAlphaEnvelope(q, 0.0f, 0.8f);
  q->depthTest = false;
  EnterPiece(q, texture);
}

}  // namespace

CBlackHole::CBlackHole(const D3DXVECTOR3& p, double startTime, float r, double T)
    : CSpellEffect(5, startTime), life(T), centre(p), radius(r) {
  position = p;
  carrier.reset(new (std::nothrow) CBillboard(T, SBillboardParam(0, p, {0, 0}, 0xFFFFFFFFu, {0, 0, 1, 1}), 5));
  if (carrier) SetSizeTrack(carrier.get(), {r, r}, EaseRoot16);
}

void CBlackHole::GetOutlineRects(std::vector<float>* out) const { carrier.AppendOutline(out, 0.0f); }

bool CBlackHole::Update(double dt) {
  // A carrier that could not be allocated ends the effect on its first update, before any piece is
  // spawned.
  if (!carrier) return false;
  const double step = GroupStep(*this, dt);
  const double t = time;
  // True only in the step that crosses 0.01 s, so the pieces appear once: t = 0.016 with a step of
  // 0.016 passes, t = 0.032 fails because 0.016 is already past.
  if (t >= kOpenTime && t - step < kOpenTime) {
    const float R = radius;
    NoteEffect(new (std::nothrow) CThunderBall(centre, true, life, 1.1f * R, R / 15));
    // Wider than the dark discs, so the difference shows as the rim: radius 30 gives 42 against
    // 30, which leaves 6 units on each side.
    Disc("circle_19", 5, centre, 1.4f * R, 0xB4643296u, life);
    // Layer 6 multiplies its colours by their alpha: the discs darken what is behind them.
    for (int i = 0; i < 2; ++i) Disc("circle_02", 6, centre, R, 0xFFFFFFFFu, life);
  }
  return carrier.Advance(step);
}

D3DCOLOR FlashRingColour(int variant) {
  switch (variant) {
    case 1: return 0xDCC85032u;
    case 2: return 0xFF3232C8u;
    case 3: return 0xC864F064u;
    case 4: return 0xC8969632u;
    case 5: return 0xF0643296u;
    default: return 0xC8FFFFFFu;
  }
}

CEffect* CreateBlackHole(const EffectRequest& r) {
  for (const char* cue : {"ef146b", "ef153", "ef931", "ef940", "ef077b"}) PlaySoundCue(cue, 100, 0.0);
  return NoteEffect(new (std::nothrow) CBlackHole(r.position, r.time, r.scale, r.param1), "circle_19");
}

CEffect* CreateFlashRing(const EffectRequest& r) {
  auto* q = new (std::nothrow) CBillboard(
      r.param1, SBillboardParam(0, r.position, {r.scale, r.scale}, FlashRingColour(RequestInt(r.param2)), {0, 0, 1, 1}),
      5);
  if (q) {
    SetAlphaEnvelope(q, 0.0f, 1.0f);
    // Set after the envelope call, so that call cannot overwrite the flicker.
    q->alphaChannel.ease = EaseFlicker;
    q->depthTest = false;
    EnterPiece(q, "circle_11");
  }
  PlaySoundCue("ef153", 100, 0.0);
  return nullptr;
}

}  // namespace efEffect
