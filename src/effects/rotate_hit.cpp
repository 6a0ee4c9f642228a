/*
 * Shows a hit as two counter-turning cones and a stream of swirl quads. The constructor spawns
 * both cones at once, and from then on they run on their own channels; Update only emits swirls
 * and decides when the emitter ends. The cones last a fixed 0.6 s whatever the hit's duration, and
 * swirls already spawned play on after the emitter has gone. The two factories differ only in how
 * the colour arrives.
 */
#include "effects/rotate_hit.h"

#include <cmath>
#include <new>

#include "effects/skill_effect.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_model.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

namespace {

constexpr double kRotateSwirlPeriod = 0.025;
constexpr double kConeLife = 0.6;
constexpr float kConeTurn = 0.3f * D3DX_PI;  // radians a second

// Written as a negated comparison so that NaN also gives 0 and never reaches the cast. The added
// 0.5 rounds to nearest: 0.5 becomes 128.
unsigned ChannelByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<unsigned>(v * 255 + 0.5f);
}

}  // namespace

CEffectModel* SpawnRotateCone(const D3DXVECTOR3& at, D3DCOLOR colour, float size, float spread, float turn) {
  SEffectModelParam start;
  start.position = at;
  // The height scale is the same at start and end, so the cone only widens: it begins as a line on
  // its axis and opens to `spread` times the size.
  start.scale = {0, 0.15f * size, 0};
  start.top = WithAlpha(colour, 255);
  start.bottom = WithAlpha(colour, 50);
  start.window = {0, 0.01f, 6, 1.01f};
  auto* m = new (std::nothrow) CEffectModel(start, 5, kConeLife);
  if (!m) return nullptr;
  // Nothing to draw without its mesh: such a cone leaves at once, untextured.
  m = KeepModel(m, m->model.CreateCylinder(32, 1.2f, 0.65f) &&
                       m->model.SetColorGradient(EaseLinear, D3DXCOLOR(start.top), D3DXCOLOR(start.bottom)));
  // KeepModel has already deleted a cone that could not be built, so the old pointer must not be
  // used past this point.
  if (!m) return nullptr;
  GiveTexture(m, "effect01");
  m->scaleChannel.tween = TweenVec3;
  m->scaleChannel.ease = EaseLinear;
  m->scaleChannel.p1 = {spread * size, 0.15f * size, spread * size};
  m->alphaChannel.tween = TweenFloatEnvelope;
  m->alphaChannel.ease = EaseLinear;
  m->alphaChannel.p1 = 0.0f;
  m->alphaChannel.p2 = 0.35f;
  m->angleChannel.tween = TweenFloatRate;
  m->angleChannel.ease = EaseLinear;
  m->angleChannel.p1 = turn;
  NoteEffect(m, "effect01");
  return m;
}

CRotateHit::CRotateHit(const D3DXVECTOR3& p, D3DCOLOR colour_, double duration_, float size_)
    : CSpellEffect(16, 0.0), size(size_), colour(colour_), duration(duration_) {
  // The position must be stored for Update, which places its swirls from it. The cones' results
  // are not kept, so a missing cone leaves the rest of the hit running.
  position = p;
  SpawnRotateCone(p, colour, size, 1.4f, kConeTurn);
  SpawnRotateCone(p, colour, size, 1.4f, -kConeTurn);
}

bool CRotateHit::Update(double step) {
  const double t = time;
  // One long step can cover several periods, hence the loop: a step of 0.05 s is worth about two
  // swirls.
  for (int n = EmitTicks(*this, kRotateSwirlPeriod, step); n > 0; --n) {
    const float rotation = 2 * D3DX_PI * Uniform();
    const D3DCOLOR white = RandomRangeU(100, 150) << 24 | 0x00FFFFFFu;
    const double life = 0.35 + 0.15 * Uniform52();
    const float end = (0.8f + 0.9f * Uniform()) * size;
    const D3DXVECTOR3 up(0, 1, 0);
    // Passing the address of a local is fine here because SpawnWindQuad copies the vector before
    // it builds the quad. The swirl starts one unit above the hit and goes from half-size 1 to
    // between 0.8 and 1.7 times the hit's size.
    SpawnWindQuad(rotation, white, &up, life, position + up, 1.0f, end);
  }
  return duration > t;
}

CRotateHit* CreateRotateHitRGBA(const D3DXVECTOR3& p, float size, double duration, float r, float g, float b,
                                float a) {
  const D3DCOLOR colour = ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
  return static_cast<CRotateHit*>(NoteEffect(new (std::nothrow) CRotateHit(p, colour, duration, size), "wind_00"));
}

CRotateHit* SpawnRotateHit(const D3DXVECTOR3& p, float size, double duration, D3DCOLOR colour) {
  // The bytes become fractions here and ChannelByte rounds them back, so a byte such as 128
  // survives the round trip unchanged.
  const D3DXCOLOR c(colour);
  return CreateRotateHitRGBA(p, size, duration, c.r, c.g, c.b, c.a);
}

bool SpawnWindQuad(float rotation, D3DCOLOR colour, const D3DXVECTOR3* normal, double life, const D3DXVECTOR3& p,
                   float s0, float s1) {
  const D3DXVECTOR3 axis = normal ? *normal : D3DXVECTOR3(0, 1, 0);
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(rotation, p, {s0, s0}, colour, {0, 0, 1, 1}), 5, axis, normal != nullptr, false);
  if (!q) return false;
  SetSizeTrack(q, {s1, s1}, EaseSquare);
  SetAlphaEnvelope(q, 0.3f, 0.7f);
  return EnterPiece(q, "wind_00") != nullptr;
}

}  // namespace efEffect
