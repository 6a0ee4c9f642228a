#include "effects/status_changes.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/enchant_combo.h"
#include "effects/glaciation.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// The colour as it is, or, without RGB, the rainbow colour at the cursor (which moves on).
D3DCOLOR RainbowOr(D3DCOLOR colour, int* cursor) {
  if ((colour & 0x00FFFFFFu) != 0) return colour;
  const auto& rainbow = SparkPalette::kColours;
  const D3DCOLOR rgb = rainbow[static_cast<std::size_t>(*cursor)];
  *cursor = (*cursor + 1) % static_cast<int>(rainbow.size());
  return (colour & 0xFF000000u) | rgb;
}

}  // namespace

// ---- CUpper ----

int CUpper::ringCursor = 0;
int CUpper::streakCursor = 0;

CUpper::CUpper(const D3DXVECTOR3& centre, D3DCOLOR c, float h, bool cues, float s)
    : CSpellEffect(EffectLayerLogic, 0.0), scale(s), colour(c), height(h == 0 ? 1.0f : h) {
  position = centre;
  if (cues) Cues({"ef064", "ef109", "ef802"});
}

bool CUpper::Update(double step) {
  const D3DXVECTOR3 c = position;
  const float s = scale, h = height;
  // Flattening cones: clear at the rim, 0.8 of the colour's alpha at the base.
  for (int n = EmitTicks(*this, 0.05, step); n > 0; --n) {
    const D3DCOLOR ring = pieceLayer == 5 ? RainbowOr(colour, &ringCursor) : colour;
    SpawnLightCone(c, ring, 0.8f, {0.7f * s, 4 * s * h, 0.7f * s}, {s, 0, s}, 12, 1.5f, 3, 0.3, EaseLinear);
  }
  // Streaks from round the centre through an aim point up and out, and twice as far on.
  for (int n = EmitTicks(*this, 0.005, step); n > 0; --n) {
    const float p = (0.4f + 0.4f * RandomUnitF()) * s;
    const float k = 0.3f + 0.7f * RandomUnitF();
    const float b = RandomUnitF() * kTwoPi;
    const D3DXVECTOR3 out(std::cos(b), 0, std::sin(b));
    const D3DXVECTOR3 from = c + out * (k * s);
    const D3DCOLOR streak = pieceLayer == 5 ? RainbowOr(colour, &streakCursor) : colour;
    D3DXVECTOR3 aim = c + out * (1.25f * k * s);
    aim.y = c.y + (1 + 0.5f * RandomUnitF()) * s * h;
    SpawnFlyingStreak("ball_02", from, aim + 2 * (aim - from), {0.6f * p, 2 * p}, streak, 0.3, 0.2f, 0.8f, pieceLayer);
    if (++streaks >= kStreakCount) return false;  // the frame's other ticks are dropped
  }
  return true;
}

// ---- CDowner ----

CDowner::CDowner(float h, float r, const D3DXVECTOR3& point, D3DCOLOR c)
    : CSpellEffect(EffectLayerLogic, 0.0), height(h), radius(r), colour(c) {
  position = point;
  Cues({"ef064", "ef098"});
}

bool CDowner::Update(double step) {
  const D3DXVECTOR3 P = position;
  const float H = height, R = radius;
  for (int n = EmitTicks(*this, 0.015, step); n > 0; --n) {
    const float d = (0.4f + 0.4f * RandomUnitF()) * R;
    const float k = 0.3f + 0.7f * RandomUnitF();
    const float a = RandomAngle();
    const float rise = 3 + 0.5f * RandomUnitF();
    const D3DXVECTOR3 from(P.x + std::cos(a) * k * R, P.y + rise * H, P.z + std::sin(a) * k * R);
    // It ends a little nearer the axis, below the unit's feet.
    const D3DXVECTOR3 to(P.x + std::cos(a) * 0.75f * k * R, P.y - (1 + 0.5f * RandomUnitF()) * H,
                         P.z + std::sin(a) * 0.75f * k * R);
    SpawnFlyingStreak("ball_02", from, to, {0.4f * d, 2 * d}, colour, 0.8, 0.2f, 0.8f, 2);
    if (++streaks >= kStreakCount) return false;
  }
  return true;
}

// ---- CCureBadStatus ----

CCureBadStatus::CCureBadStatus(float size, const D3DXVECTOR3& point, D3DCOLOR c)
    : CSpellEffect(EffectLayerLogic, 0.0), quarterSize(size / 4), colour(c), tinted((c & 0x00FFFFFFu) != 0) {
  position = point;
  LoadTextures({"ball_03", "cross_00"});
  Cues({"ef109"});
}

bool CCureBadStatus::Update(double step) {
  const float q = quarterSize, R = 4 * q;
  const D3DXVECTOR3 P = position;
  const int layer = tinted ? 5 : 2;
  // The after-image interval as the pieces have always kept it (1/17 in single precision).
  const double interval = static_cast<double>(1.0f / 17);
  for (int n = EmitTicks(*this, 0.4 / 17, step); n > 0; --n) {
    const double life = (0.4 + 0.2 * Uniform52()) / 1.7;
    const float s = (0.5f + 0.2f * RandomUnitF()) * q;
    for (int j = 0; j < 2; ++j) {
      // A point within R of a spot 0.7 R above the unit, denser towards the middle.
      const D3DXVECTOR3 d = RandomDirection();
      const D3DXVECTOR3 at = P + d * (std::sqrt(RandomUnitF()) * R) + D3DXVECTOR3(0, 0.7f * R, 0);
      const float half = j == 0 ? 2 * s : 0.5f * s;
      const float rise = (4 + 2 * RandomUnitF()) * q;
      auto* piece = new (std::nothrow)
          CBBAfter(life, SBillboardParam(0, at, {half, half}, colour, {0, 0, 1, 1}), layer, interval, life);
      if (!piece) continue;
      piece->depthTest = false;
      SetPositionTrack(piece, at + D3DXVECTOR3(0, rise, 0), EaseSquare);
      SetRotationTrack(piece, 3 * kTwoPi, EaseSquare);
      SetAlphaEnvelope(piece, 0.2f, 0.7f);
      EnterPiece(piece, j == 0 ? "cross_00" : "ball_03");
    }
  }
  return time < kEndTime;
}

// ---- CRevival ----

CRevival::CRevival(float s, const D3DXVECTOR3& point, int n, bool strong_)
    : CSpellEffect(EffectLayerLogic, 0.0), size(s), sparkles(n), strong(strong_) {
  position = point;
  // Two columns hanging from high above, growing down and wider while their textures slide
  // apart.
  const D3DCOLOR column = strong ? 0x50FFFFFFu : 0x505A5AE6u;
  for (int i = 0; i < 2; ++i) {
    SBillboardParam start(0, point + D3DXVECTOR3(0, 9.6f * s, 0), {0.5f * s, 0}, column, {0, 0.01f, 1, 1});
    start.pivot = {0, 1};  // hangs from its anchor
    auto* q = new (std::nothrow) CPrimitive(1.8, start, 5, {0, 1, 0}, true, true);
    if (!q) continue;
    q->depthTest = false;
    SetSizeTrack(q, {1.2f * s, -6 * s}, EaseFourthRoot);
    const float slide = i == 0 ? 0.5f : -0.5f;
    SetChannel(q->rectChannel, TweenVec4Rate, EaseLinear, D3DXVECTOR4(slide, 0, slide, 0));
    SetAlphaEnvelope(q, 0.2f, 0.8f);
    EnterPiece(q, "effect01");
  }
  Cues({"ef107"});
}

bool CRevival::Update(double step) {
  const double t = time, dt = GroupStep(*this, step);
  const D3DXVECTOR3 P = position;
  const float S = size;
  // Twinkling crosses falling round the unit to its feet.
  if (t <= kCrossEnd) {
    for (int n = EmitTicks(*this, 0.02, step); n > 0; --n) {
      const double life = 1.2 + 0.6 * Uniform52();
      const float s = (0.15f + 0.15f * RandomUnitF()) * S;
      const float r0 = RandomUnitF() * kTwoPi;
      const float r = 0.6f * S + RandomUnitF() * (0.1f * S - 0.6f * S);
      const float a = RandomAngle();
      const D3DXVECTOR3 at(P.x + std::cos(a) * r, P.y + (5 + RandomUnitF()) * S, P.z + std::sin(a) * r);
      const float fall = (5 + RandomUnitF()) * S;
      const float turn = kTwoPi - D3DX_PI * RandomUnitF();
      const float sign = RandomBit() ? 1.0f : -1.0f;
      const float alpha = static_cast<float>(RandomRangeU(100, 200)) / 255;
      CBillboard* q = NewBillboard(at, {s, s}, r0, strong ? 0xC86464C8u : 0xC83232C8u, life);
      if (!q) continue;
      SetPositionTrack(q, at - D3DXVECTOR3(0, fall, 0), EaseSquare);
      SetRotationTrack(q, r0 + turn * sign, EaseLinear);
      SetAlphaTrack(q, alpha, &EaseBlink);  // five twinkles
      EnterPiece(q, "cross_00");
    }
  }
  // The strong form's flash and sparkle burst, once, in the update that passes 1.2 s.
  if (strong && t >= kBurstTime && t - dt < kBurstTime) {
    SpawnCrossSparkle(P + D3DXVECTOR3(0, 0.5f * S, 0), 0xC8FFFFFFu, 4 * S, 0, 1.5, 0);
    Cues({"ef108", "ef112"});
    for (int d = 0; d < sparkles; ++d)
      for (int e = 0; e < 2; ++e) {
        const double life = 1 + 0.5 * RandomUnitF();
        const float distance = 3 * (1 + RandomUnitF());
        const D3DXVECTOR3 at = P + D3DXVECTOR3(0, 2.5f, 0) + RandomDirection() * distance;
        const float z = (0.8f + 0.4f * RandomUnitF()) * (e == 0 ? 2 : 4) * S * 0.3f;
        SpawnCrossSparkle(at, 0xFF6464C8u, z, D3DX_PI / 4, life, 0.05 * d);
      }
  }
  // Wind swirls rising from the feet, a pair every 0.1 s; the tenth pair ends the effect.
  if (t >= kBurstTime) {
    for (int n = EmitTicks(*this, 0.1, step); n > 0; --n) {
      const double life = 0.7 + 0.2 * Uniform52();
      const float r = (0.8f + 0.4f * RandomUnitF()) * 2.5f * S;
      const D3DXVECTOR3 at = P + D3DXVECTOR3(0, 0.1f, 0);
      const D3DCOLOR colour = strong ? 0x506464C8u : 0x503232C8u;
      SpawnWindSwirl(at, colour, 0.4f * r, r, 5, life);
      SpawnWindSwirl(at, colour, 0.2f * r, 0.7f * r, 5, life);
      if (++swirls >= kSwirlPairs) return false;
    }
  }
  return true;
}

// ---- the creators ----

namespace {

// 2100-2105 and 13772: a column in one colour, only for a param1 of exactly 0.
template <D3DCOLOR kColour>
CEffect* CreateStatusUp(const EffectRequest& r) {
  if (r.param1 == 0.0f) NoteEffect(new (std::nothrow) CUpper(r.position, kColour, 1.0f, true, r.scale));
  return nullptr;
}

// 2500: the rainbow column of height param2 (for a param1 of 0), and always the aura of size
// param2 x scale, handed back to the requester.
CEffect* CreateRainbowUp(const EffectRequest& r) {
  if (r.param1 == 0.0f) NoteEffect(new (std::nothrow) CUpper(r.position, 0xC8000000u, r.param2, true, r.scale));
  return NoteEffect(new (std::nothrow) CEffectEnchant(r.param2 * r.scale, r.position));
}

template <D3DCOLOR kColour>
CEffect* CreateStatusDown(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CDowner(3.0f, r.scale + 1.0f, r.position, kColour));
  return nullptr;
}

template <D3DCOLOR kColour>
CEffect* CreateCure(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CCureBadStatus(r.scale, r.position, kColour));
  return nullptr;
}

CEffect* CreateRevival(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CRevival(r.scale, r.position, 0, false));
  return nullptr;
}

// 2002: param1 gives the sparkle pairs of the burst.
CEffect* CreateStrongRevival(const EffectRequest& r) {
  const int pairs = ClampCount("sparkle pair", r.param1, 0, CRevival::kMostSparkles);
  NoteEffect(new (std::nothrow) CRevival(r.scale, r.position, pairs, true));
  return nullptr;
}

}  // namespace

void RegisterStatusChangeEffects() {
  static const EffectRegistration kEntries[] = {
      {2100, &CreateStatusUp<0xC8C83232u>, false},   {2101, &CreateStatusUp<0xC8C86432u>, false},
      {2102, &CreateStatusUp<0xC8643296u>, false},   {2103, &CreateStatusUp<0xC864F064u>, false},
      {2104, &CreateStatusUp<0xC83232C8u>, false},   {2105, &CreateStatusUp<0xC8969632u>, false},
      {13772, &CreateStatusUp<0xC8FFFFFFu>, false},  {2500, &CreateRainbowUp, true},
      {2200, &CreateStatusDown<0xC8C83232u>, false}, {2201, &CreateStatusDown<0xC8C86432u>, false},
      {2202, &CreateStatusDown<0xC8643296u>, false}, {2203, &CreateStatusDown<0xC832C832u>, false},
      {2204, &CreateStatusDown<0xC83232C8u>, false}, {2205, &CreateStatusDown<0xC8969632u>, false},
      {2400, &CreateCure<0xA032C832u>, false},       {2401, &CreateCure<0xA0C86496u>, false},
      {2402, &CreateCure<0xA0969632u>, false},       {2403, &CreateCure<0xA05050FFu>, false},
      {2404, &CreateCure<0xA0C86432u>, false},       {2405, &CreateCure<0xA0FFFFFFu>, false},
      {506, &CreateRevival, false},                  {2002, &CreateStrongRevival, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
