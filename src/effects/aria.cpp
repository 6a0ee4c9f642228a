/*
 * Spawns short-lived pieces around one point for as long as the effect lasts: wide rings now and
 * then, and a dense stream of sparks in three colours. CreateAria takes colours and lifetime from
 * the request, the constructor starts the sound once, and Update adds pieces for the ticks that
 * fall within the step. Update returns false once the time reaches the lifetime.
 */
#include "effects/aria.h"

#include <new>

#include "effects/spawn_helpers.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kRingPeriod = 0.2;
constexpr double kLinePeriod = 0.03;

}  // namespace

CAria::CAria(const D3DXVECTOR3& p, D3DCOLOR c1, D3DCOLOR c2, D3DCOLOR c3, double life_, float size)
    : CSpellEffect(16, 0.0), life(life_), baseSize(0.75f * size), colour1(c1), colour2(c2), colour3(c3) {
  position = p - D3DXVECTOR3(0, 0, 1);
  PlaySoundCue("ef805", 100, 0.0);
}

bool CAria::Update(double step) {
  const double t = time;
  const float k = sizeFactor * baseSize;
  const D3DXVECTOR3 at = position;
  const auto a = static_cast<D3DCOLOR>(alpha) << 24;
  // Rings keep clear of the start and the end: with a lifetime of 1.2 they appear between 0.3 and
  // 1.1, while sparks do not have this limit.
  if (active && t > 0.3 && t < life - 0.1) {
    for (int n = CountTicks(kRingPeriod, t, step); n > 0; --n) {
      auto* ring = new (std::nothrow)
          CBillboard(0.6, SBillboardParam(0, at, {0, 0}, a | (colour1 & 0x00FFFFFFu), {0, 0, 1, 1}), 5);
      if (!ring) continue;
      ring->depthTest = false;
      SetSizeTrack(ring, {2.4f * k, 2.4f * k}, EaseSquare);
      SetAlphaEnvelope(ring, 0.0f, 0.7f);
      EnterPiece(ring, "circle_17");
    }
  }
  auto line = [&](D3DCOLOR rgb, float height, float widthShare) {
    const float rotation = 2 * D3DX_PI * Uniform();
    const float anchor = 1.8f + 0.6f * Uniform();
    const double lineLife = 0.5 + 0.1 * Uniform();
    // The random strength is scaled by the effect's own alpha: 255 at alpha 128 gives 128.
    const D3DCOLOR lineAlpha = RandomRangeU(160, 255) * static_cast<D3DCOLOR>(alpha) / 255;
    const float h = (height + Uniform()) * k;
    const float w = (widthShare + widthShare * Uniform()) * h;
    SpawnShrinkingSparkBall(at, lineAlpha << 24 | (rgb & 0x00FFFFFFu), w, h, rotation, anchor, lineLife);
  };
  for (int n = CountTicks(kLinePeriod, t, step); n > 0; --n) {
    line(colour1, 3.0f, 0.005f);
    line(colour2, 1.6f, 0.05f);
    line(colour3, 1.6f, 0.05f);
  }
  return t < life;
}

CEffect* CreateAria(const EffectRequest& r) {
  static const D3DCOLOR kColours[6][3] = {
      {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0xFF6446, 0xC83232, 0xC86432}, {0x6464C8, 0x3232C8, 0x643296},
      {0x64F064, 0x64F064, 0x32C832}, {0x969632, 0xC89664, 0x3C3C14}, {0xC86496, 0x643296, 0x503C28},
  };
  const int variant = static_cast<int>(r.param1);
  // A variant outside 1 to 5 falls back to the first row, which is all white.
  const D3DCOLOR* c = kColours[variant >= 1 && variant <= 5 ? variant : 0];
  const double life = r.param2 != 0 ? r.param2 : 1.2;
  return NoteEffect(new (std::nothrow) CAria(r.position, c[0], c[1], c[2], life, r.scale), "circle_17");
}

}  // namespace efEffect
