/*
 * Draws a weapon slash as a set of short-lived pieces laid out in the camera's plane, so the
 * stroke keeps its angle on the screen. The public functions and the registered creators all end
 * in SlashPieces, which takes an element for colours, burst and sounds and a SlashStrength for
 * reach and extras. Nothing is kept between calls except the registration table; the view is read
 * afresh for each slash.
 */
#include "effects/weapon_slash.h"

#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/molotov.h"
#include "effects/thunder.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// The values index kPalettes, so the order here and the order of the palette rows must change
// together.
enum class Element { kPlain, kIce, kThunder };

struct SlashPalette {
  D3DCOLOR slash, ring, streak;
};
constexpr SlashPalette kPalettes[3] = {
    {0xC8DC4669u, 0x64C85032u, 0xC8C86432u},  // plain
    {0xC85046F0u, 0x643232C8u, 0xC85A5AE6u},  // ice
    {0xC8A0A032u, 0x64969632u, 0xC8FFD700u},  // thunder
};

// The camera's frame: columns x (across the screen), y (up the screen), z (into it).
struct ScreenFrame {
  D3DXVECTOR3 x, y, z;
  D3DXVECTOR3 operator()(float a, float b) const { return a * x + b * y; }
};

ScreenFrame CameraFrame() {
  D3DXVECTOR3 z = g_effectView.direction, side = g_effectView.side, y, x;
  if (D3DXVec3LengthSq(&z) == 0) z = {0, 0, 1};
  D3DXVec3Normalize(&z, &z);
  D3DXVec3Cross(&y, &z, &side);
  // When the view direction and side vector are parallel, or the side is zero, their cross product
  // has no usable length. The world's up axis replaces it before normalising; the bound is on the
  // squared length, so it stands for a length of 1e-6.
  if (D3DXVec3LengthSq(&y) < 1e-12f) y = {0, 1, 0};
  D3DXVec3Normalize(&y, &y);
  D3DXVec3Cross(&x, &y, &z);
  return {x, y, z};
}

void SlashPieces(Element element, const D3DXVECTOR3& p, float s, float A, float d, const SlashStrength& k) {
  const SlashPalette& c = kPalettes[static_cast<int>(element)];
  const float angle = WeaponSlashAngle(A, d);
  const float a = angle * D3DX_PI / 180;
  const ScreenFrame frame = CameraFrame();
  // Sine goes with screen x and cosine with screen y, so 0 degrees points up and 90 along x. V is
  // 1.5 s long; at s = 2 and reach 1.4 each streak travels from 4.2 before the point to 4.2 beyond
  // it.
  const D3DXVECTOR3 V = frame(std::sin(a), std::cos(a)) * (1.5f * s);
  // Three streaks across the point.
  for (int i = 0; i < 3; ++i) {
    CBillboard* q = NewBillboard(p - k.reach * V, {0.06f * s, 0.06f * s * k.reach}, a, c.slash, 0.2);
    if (!q) continue;
    q->start.rect = q->rect = {0.75f, 0, 1, 1};
    q->time = -0.05 * i;
    q->depthTest = false;
    SetPositionTrack(q, p + k.reach * V, EaseLinear);
    SetSizeTrack(q, {0.4f * s, 2 * s * k.reach}, EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "spark_ball");
  }
  for (int i = 0; i < 2; ++i)
    if (CEffectModel* m = SpawnFacingRingModel(p, 0x506464C8u, c.ring, 2 * s, 1.0f, 0.4)) m->time = i == 0 ? -0.1 : -0.17;
  for (int j = 0; j < 2; ++j) SpawnFlashBillboard("hit1", p, 1.4f * s, c.slash, 5, 0.2, 0.1 + 0.05 * j);
  SpawnHitStreaks(p, c.streak, 0.1f, 0.7f * s, 1.0, 0.1);
  // A burst of 0 leaves out the element's extra pieces. Only the plain burst uses the value as a
  // radius; for ice and thunder it is just a switch, and their sizes follow s.
  if (k.burst > 0) {
    const float e = k.burst;
    switch (element) {
      case Element::kPlain: {
        // Four arms turning with the slash: the sense follows the sign of the vector's y.
        const float sense = V.y < 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 40; ++i) {
          // Along each arm f sets turn, distance and delay together. At f = 0.5 the arm has turned
          // 90 degrees, reached half of e, and its smoke appears after 0.35 s, so the spiral grows
          // outwards.
          const float f = static_cast<float>(i) / 40;
          for (int j = 0; j < 4; ++j) {
            const float b = sense * f * D3DX_PI + j * D3DX_PI / 2;
            SpawnSmokePiece(nullptr, false, 0.3, -(0.1 + 0.5 * f), p + frame(std::sin(b), std::cos(b)) * (f * e),
                            c.slash, 0.3f * s);
          }
        }
        break;
      }
      case Element::kIce:
        for (int i = 0; i < 12; ++i) {
          const float q = (0.15f + 0.15f * RandomUnitF()) * s;
          const float rotation = RandomAngle();
          const double life = 0.4 + 0.1 * Uniform52();
          const double delay = 0.2 * Uniform52();
          const float cAngle = RandomAngle(), w = RandomUnitF();
          CBillboard* shard = NewBillboard(p, {q, q}, rotation, 0xC86464C8u, life);
          if (!shard) continue;
          shard->time = -delay;
          shard->depthTest = false;
          SetPositionTrack(shard, p + D3DXVECTOR3(std::sin(cAngle), std::cos(cAngle), 0) * (s * (1.4f + 0.7f * w)),
                           EaseSqrt);
          SetAlphaEnvelope(shard, 0.1f, 0.7f);
          EnterPiece(shard, "ice_01");
        }
        break;
      case Element::kThunder:
        for (int i = 0; i < 30; ++i) {
          const D3DXVECTOR3 to = p + RandomDirection() * (2 * s);
          // The shell offset moves the middle off the straight line by a quarter to a third of s,
          // which bends the bolt.
          const D3DXVECTOR3 middle = (p + to) / 2 + RandomInShell(s / 4, s / 3);
          RunningBolt bolt;
          bolt.width = (0.04f + 0.04f * RandomUnitF()) * s;
          bolt.jitter = (0.1f + 0.1f * RandomUnitF()) * s;
          bolt.segments = 15;
          bolt.life = 0.15 + 0.1 * Uniform52();
          bolt.tail = 0.5f;
          bolt.texture = "thunder_04";
          bolt.glowPass = true;
          SpawnRunningBolt(p, middle, to, bolt);
        }
        break;
    }
  }
  if (k.big) {
    SpawnFlashBillboard("circle_11", p, 2.8f * s, c.ring, 5, 0.4, 0.1);
    SpawnFlashBillboard("circle_11", p, 2.8f * s, c.ring, 5, 0.4, 0.18);
    SpawnFlashBillboard("circle_04", p, 4 * s, 0x64FFFFFFu, 5, 0.4, 0.1);
  }
  // The element's cues.
  Cue("se909");
  if (element == Element::kIce) {
    Cue("ef376");
    // The comma operator keeps every cue in the line under the one condition; splitting it into
    // statements needs braces.
    if (k.loud) Cue("ef933"), Cue("ef095", 0.1);
    if (k.big) Cue("ef082"), Cue("ef703", 0.1), Cue("ef806", 0.1);
  } else {
    Cue("ef060", 0.1), Cue("ef061", 0.1);
    if (k.loud) Cue("ef933"), Cue("ef063", 0.1), Cue("ef064", 0.1);
    if (k.big) Cue("ef082"), Cue("ef703", 0.1), Cue("ef704", 0.1);
  }
}

}  // namespace

// Any strength other than 2 or 3, including 0 and negative numbers, falls to the weakest set.
SlashStrength WeaponSlashStrength(int strength, float s) {
  switch (strength) {
    case 3: return {3.0f, 2 * s, true, true};
    case 2: return {1.4f, 1.5f * s, false, true};
    default: return {1.0f, 0, false, false};
  }
}

// Wraps a negative angle once, then mirrors it: -18 becomes 342, and 30 with a negative d becomes
// 330. A d of 0 does not mirror, which the fixed-angle creators rely on.
float WeaponSlashAngle(float A, float d) {
  if (A < 0) A += 360;
  if (d < 0) A = 360 - A;
  return A;
}

// Gives callers the same vector SlashPieces computes for its streaks; the 1.5 and the angle rule
// must stay equal in both.
D3DXVECTOR3 WeaponSlashVector(float A, float d, float s) {
  const float a = WeaponSlashAngle(A, d) * D3DX_PI / 180;
  return CameraFrame()(std::sin(a), std::cos(a)) * (1.5f * s);
}

void CreateWeaponSlash(const D3DXVECTOR3& p, float s, float A, float d, const SlashStrength& k) {
  SlashPieces(Element::kPlain, p, s, A, d, k);
}
void CreateIceSlash(const D3DXVECTOR3& p, float s, float A, float d, const SlashStrength& k) {
  SlashPieces(Element::kIce, p, s, A, d, k);
}
void CreateThunderSlash(const D3DXVECTOR3& p, float s, float A, float d, const SlashStrength& k) {
  SlashPieces(Element::kThunder, p, s, A, d, k);
}

namespace {

// The numbers that read the angle from param1 and the mirror from the direction.
template <Element E, int N>
CEffect* RequestSlash(const EffectRequest& r) {
  SlashPieces(E, r.position, r.scale, r.param1, r.direction, WeaponSlashStrength(N, r.scale));
  return nullptr;
}

// The numbers with a fixed angle and no mirror.
template <int Angle, int N>
CEffect* FixedSlash(const EffectRequest& r) {
  // The angle is a template argument, so each one yields a separate plain function whose address
  // fits the registration table.
  SlashPieces(Element::kPlain, r.position, r.scale, static_cast<float>(Angle), 0, WeaponSlashStrength(N, r.scale));
  return nullptr;
}

}  // namespace

void RegisterWeaponSlashEffects() {
  using enum Element;
  static const EffectRegistration kEntries[] = {
      {300, &RequestSlash<kPlain, 1>, false},    {301, &RequestSlash<kPlain, 2>, false},
      {302, &RequestSlash<kPlain, 3>, false},    {400, &RequestSlash<kIce, 1>, false},
      {401, &RequestSlash<kIce, 2>, false},      {402, &RequestSlash<kIce, 3>, false},
      {600, &RequestSlash<kThunder, 1>, false},  {601, &RequestSlash<kThunder, 2>, false},
      {602, &RequestSlash<kThunder, 3>, false},  {13803, &FixedSlash<-18, 1>, false},
      {13804, &FixedSlash<-18, 2>, false},       {20410, &FixedSlash<162, 1>, false},
      {13805, &FixedSlash<180, 3>, false},       {20310, &FixedSlash<180, 3>, false},
      {20460, &FixedSlash<180, 3>, false},       {20461, &FixedSlash<180, 3>, false},
      {20462, &FixedSlash<180, 3>, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
