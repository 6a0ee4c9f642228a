/*
 * Builds the needle row, the ice pillar and the blizzard out of crystal meshes, quads and small
 * particles. A needle row sets its needles one after another, each with a column quad that the row
 * owns and five crystals that go to NoteEffect and shatter through a callback when they finish.
 * The pillar stacks rows of a single needle and returns a holder with one tall quad; the blizzard
 * keeps one carrier quad and throws streaks and flakes around it. The quads that are kept serve
 * the outlines, and GroupStep turns the incoming time into the step used to advance them.
 */
#include "effects/ice_spells.h"

#include <cmath>
#include <new>

#include "core/random.h"
#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "effects/wind.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

constexpr float kStreakTilt = 1.9198622f;  // 110 degrees
constexpr D3DCOLOR kIceSpellBlue = 0x6464C8u;

// Meets the held value of 1 at `edge` without a jump. With an edge of 0.2, x = 0.05 already gives
// sqrt(0.25) = 0.5, so growth is fastest at the start.
float RiseThenHold(double x, double edge) { return x < edge ? static_cast<float>(std::sqrt(x / edge)) : 1.0f; }

// A finished quad is deleted and its entry set to null, but the entry stays. The other users of
// the vector must therefore skip nulls, and a vector that has once held a quad is never empty
// again, which the pillar holder relies on.
bool AdvanceColumns(std::vector<CBillboard*>& columns, double step) {
  bool any = false;
  for (CBillboard*& q : columns) {
    if (!q) continue;
    q->time += step;
    if (!q->Update(step)) {
      delete q;
      q = nullptr;
      continue;
    }
    any = true;
  }
  return any;
}

// Appends four floats for each live column and leaves what `out` already holds in place.
void AppendColumns(const std::vector<CBillboard*>& columns, std::vector<float>* out) {
  for (const CBillboard* q : columns) {
    if (!q || !out) continue;
    float r[4];
    q->GetRect(r);
    out->insert(out->end(), {r[0], r[1], r[2], r[3]});
  }
}

CBillboard* IceGlow(const D3DXVECTOR3& at, float size, D3DCOLOR colour, double life) {
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {size, size}, colour, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  q->depthTest = false;
  SetAlphaEnvelope(q, 0.1f, 0.9f);
  return EnterPiece(q, "ball_02");
}

// The texture matrix of the model's current texture rectangle.
D3DXMATRIX TextureMatrix(const CEffectModel& model) {
  // Scales by the window's extent and moves by its corner; the offset sits in the third row, where
  // Direct3D expects it for two-dimensional texture coordinates. A window from 0.1 to 2 in x maps
  // u = 0 to 0.1 and u = 1 to 1.9 + 0.1 = 2.
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._11 = model.window.z - model.window.x;
  m._22 = model.window.w - model.window.y;
  m._31 = model.window.x;
  m._32 = model.window.y;
  return m;
}

// Hands over the crystal's present world matrix and texture window, so the pieces begin where the
// crystal stood and with the same part of the texture. Without a named texture the pieces use
// "ice_00".
void ShatterCrystalMesh(CEffectModel* model) {
  D3DXMATRIX world;
  model->GetWorldMatrix(&world);
  const D3DXMATRIX texture = TextureMatrix(*model);
  ShatterMesh(model->texture && model->texture->name ? model->texture->name : "ice_00", model->layer, &world,
              &texture, 1.0, &model->model, 13.0f);
}

}  // namespace

// `user` carries the shard base set by MakeIceCrystal. At 0, which a size below 0.5 gives, the
// mesh still breaks but no glint trails are thrown. The two variants draw size and distance in a
// different order, so merging the branches would change what a given random sequence produces.
int ShatterCrystal(CEffectModel* model, bool needle) {
  const D3DXVECTOR3 p = model->current;
  const int k = static_cast<int>(model->user);
  ShatterCrystalMesh(model);
  for (int i = 0; k > 0 && i < 2; ++i) {
    const double g = 0.7 + 0.4 * RandomUnitF();
    float size = 0, d = 0;
    if (needle) size = 0.6f + 0.6f * RandomUnitF();
    if (!needle) d = (0.7f + 0.6f * RandomUnitF()) * k;
    const D3DCOLOR a = RandomRangeU(80, 180);
    if (needle) d = (0.7f + 0.6f * RandomUnitF()) * k;
    D3DXVECTOR3 u = RandomDirection();
    if (!needle) size = 0.6f + 0.6f * RandomUnitF();
    // Lifts the direction so that a needle's trails lean upwards.
    if (needle) u.y += 1;
    // The cast also covers a failed spawn, since casting a null pointer gives null. The
    // after-images last a third of the trail's life: 0.3 s for a trail of 0.9 s.
    if (auto* after = dynamic_cast<CBBAfter*>(SpawnGlintTrail(p, p + d * u, a << 24 | kIceSpellBlue, g, size)))
      after->afterLife = g / 3;
  }
  return k;
}

float EaseSqrtRiseFifth(double x) { return RiseThenHold(x, 0.2); }
float EaseSqrtRise40(double x) { return RiseThenHold(x, 0.4); }

// Makes a crystal that keeps its radius while its length grows from 0 to `length` along `axis`,
// following `growth`. Returns null if the model or its mesh cannot be made, so callers that use
// the result must test it. `shardBase` is stored for the shatter callback, and `startTime` lets a
// crystal made late begin part of the way through its growth.
CEffectModel* MakeIceCrystal(const D3DXVECTOR3& position, float radius, float length, const D3DXVECTOR3& axis,
                             double life, int shardBase, easing_t growth, CEffectModel::FinishFn onEnd,
                             double startTime) {
  SEffectModelParam start;
  start.position = position;
  start.scale = {radius, 0, radius};
  start.angle = 0;
  start.top = start.bottom = 0x00000000u | kIceSpellBlue;
  start.window = {0, 0, 2, 3};
  auto* m = new (std::nothrow) CEffectModel(start, 5, life);
  if (!m) return nullptr;
  if (!m->model.CreateSphere(RandomRangeU(3, 5), 2, 0.0f, D3DX_PI)) {
    // Nothing else holds the model yet, so it has to be deleted here.
    delete m;
    return nullptr;
  }
  D3DTexture* texture = nullptr;
  // A failed load does not drop the crystal; it goes on without this texture. The local reference
  // is released once the model has been given the texture.
  if (LoadEffectTexture(&texture, "ice_00")) {
    m->SetTexture(texture);
    ReleaseHeldTexture(texture);
  }
  m->onFinish = onEnd;
  m->user = static_cast<std::uint32_t>(shardBase);
  m->model.SetAlphaGradient(255, -240, EaseLinear);
  m->alphaChannel.tween = TweenFloat;
  m->alphaChannel.ease = &EaseOne;
  m->alphaChannel.p1 = 1.0f;
  m->windowChannel.tween = TweenVec4;
  m->windowChannel.ease = EaseLinear;
  const float u = Uniform(), v = Uniform();
  // The window's near corner slides by a random amount while the far corner stays at 2 and 3, so
  // the texture creeps over the crystal differently each time.
  m->windowChannel.p1 = {0.1f * u, 0.1f + 0.2f * v, 2, 3};
  m->axisMode = 1;
  m->axis = axis;
  m->scaleChannel.tween = TweenVec3;
  m->scaleChannel.ease = growth;
  m->scaleChannel.p1 = {radius, length, radius};
  m->time = startTime;
  NoteEffect(m, "ice_00");
  return m;
}

bool ShatterIceNeedle(CEffectModel* model) {
  if (!model) return false;
  const D3DXVECTOR3 p = model->current;
  const int k = ShatterCrystal(model, true);
  static const float kLift[4] = {2, 2, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const float sigma = (0.1f - 0.06f * RandomUnitF()) * k;
    const double life = 0.4 + 0.1 * Uniform52();
    const float rotation = kTwoPi * RandomUnitF();
    auto* q = new (std::nothrow)
        CBillboard(life, SBillboardParam(rotation, p, {sigma, sigma}, 0xC8000000u | kIceSpellBlue, {0, 0, 1, 1}), 5);
    // The remaining random values are drawn before the allocation is checked, so a failed piece
    // does not shift the draws of the next one.
    const float distance = (0.7f + 0.6f * RandomUnitF()) * k;
    const float phi = kTwoPi * Uniform();
    const double delay = 0.15 * Uniform52();
    if (!q) continue;
    q->positionChannel.tween = TweenVec3;
    q->positionChannel.ease = EaseSqrt;
    q->positionChannel.p1 = p + distance * D3DXVECTOR3(std::cos(phi), kLift[i], std::sin(phi));
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    q->depthTest = false;
    // A negative clock holds the piece back by up to 0.15 s, so the four do not leave together.
    q->time = -delay;
    EnterPiece(q, "ice_01");
  }
  return false;
}

// The alpha byte of `colour` is not used as the starting alpha, which is 0, but as the peak of the
// blinking alpha track: 0x80 gives 128 / 255, about 0.5. ShatterCrystal relies on the piece being
// a CBBAfter to set its after-image life.
CBillboard* SpawnGlintTrail(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, double life, float size) {
  auto* q = new (std::nothrow)
      CBBAfter(life, SBillboardParam(0, from, {size, size}, colour & 0x00FFFFFFu, {0, 0, 1, 1}), 5, 0.1, life);
  if (!q) return nullptr;
  q->positionChannel.tween = TweenVec3;
  q->positionChannel.ease = EaseSqrt;
  q->positionChannel.p1 = to;
  q->alphaChannel.tween = TweenFloat;
  q->alphaChannel.ease = &EaseBlink;
  q->alphaChannel.p1 = static_cast<float>(colour >> 24) / 255.0f;
  q->depthTest = false;
  return EnterPiece(q, "cross_00");
}

// Moves like the glint trail and treats alpha the same way, but leaves no after-images, flickers
// instead of blinking and is tested against depth.
CBillboard* SpawnFlickerSpark(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, double life,
                              float size) {
  auto* q = new (std::nothrow)
      CBillboard(life, SBillboardParam(0, from, {size, size}, colour & 0x00FFFFFFu, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  q->positionChannel.tween = TweenVec3;
  q->positionChannel.ease = EaseSqrt;
  q->positionChannel.p1 = to;
  q->alphaChannel.tween = TweenFloat;
  q->alphaChannel.ease = EaseFlicker;
  q->alphaChannel.p1 = static_cast<float>(colour >> 24) / 255.0f;
  q->depthTest = true;
  return EnterPiece(q, "ball_02");
}

// ---- Needle row ----

CIceNeedle::CIceNeedle(const D3DXVECTOR3& p, int n, bool enter, double startTime, float d, float s)
    : CSpellEffect(5, startTime, enter), direction(d), size(s), count(n < 1 ? 1u : static_cast<unsigned>(n)) {
  position = p;
  // Leans the axis one part sideways to three parts up: direction 1 gives about (0.32, 0.95, 0),
  // and direction 0 stands upright.
  D3DXVECTOR3 a(d, 3, 0);
  D3DXVec3Normalize(&axis, &a);
  LoadTextures({"ice_00", "cross_00", "wind_00"});
}

// The row owns its column quads; entries already set to null are harmless to delete. The crystals
// are not touched here and may outlive the row.
CIceNeedle::~CIceNeedle() {
  for (CBillboard* q : columns) delete q;
}

void CIceNeedle::GetOutlineRects(std::vector<float>* out) const { AppendColumns(columns, out); }

void CIceNeedle::MakeNeedle(unsigned c, double t) {
  const float n = static_cast<float>(count);
  // Needles grow along the row from just over half size to full size: a row of four uses 5/8, 6/8,
  // 7/8 and 8/8 of `size`, and a single needle has full size.
  const float s = size * (n + c + 1) / (2 * n);
  // The distance uses the needle's own size, so the gaps widen too: with size 1, direction 1 and
  // four needles the offsets are 0, 1.125, 2.625 and 4.5.
  const D3DXVECTOR3 b(position.x + 1.5f * direction * s * c, position.y + 0.3f, position.z);
  // Time since this needle was due. The column and the crystals all start from it, so they stay in
  // step when one update makes several needles.
  const double due = t - period * c;

  // A leaning needle reaches past its foot, so its column is moved forward by 0.8 sizes and made
  // wider, 2.1 sizes instead of 1.5.
  const D3DXVECTOR3 at = direction == 0 ? b : D3DXVECTOR3(b.x + 0.8f * direction * s, b.y, b.z);
  SBillboardParam colStart(0, at, {s, 0}, 0xFFFFFFFFu, {0, 0, 1, 1});
  colStart.pivot = {0, 1};
  if (auto* col = new (std::nothrow) CBillboard(crystalLife, colStart, 5)) {
    col->time = due;
    SetSizeTrack(col, {direction == 0 ? 1.5f * s : 2.1f * s, 3.45f * s}, &EaseSqrtRiseFifth);
    columns.push_back(col);
  }

  static const float kAxisX[5] = {0, -1, 1, -2, 2};
  static const float kLength[5] = {6.9f, 4.5f, 4.5f, 3.0f, 3.0f};
  // Tilts the whole fan by 0.3 radians, about 17 degrees, towards the side the row runs to. The
  // factors above first spread the axes to both sides of the middle crystal, which is the longest.
  const float turn = -0.3f * direction, cz = std::cos(turn), sz = std::sin(turn);
  for (int j = 0; j < 5; ++j) {
    const D3DXVECTOR3 changed(kAxisX[j] * axis.x, axis.y, axis.z);
    const D3DXVECTOR3 turned(changed.x * cz - changed.y * sz, changed.x * sz + changed.y * cz, changed.z);
    MakeIceCrystal(b, s, kLength[j] * s, turned, crystalLife, static_cast<int>(2 * s), &EaseSqrtRiseFifth,
                   &ShatterIceNeedle, due);
  }
  IceGlow(b, 1.4f * s, 0xA0643296u, crystalLife);
  IceGlow(b, 1.4f * s, 0xA0000000u | kIceSpellBlue, crystalLife);
  const float v = (0.8f + 0.4f * RandomUnitF()) * 2.8f * s;
  SpawnWindSwirl(b, 0xB4FFFFFFu, 0.4f * v, v, 2, 0.8);
  SpawnWindSwirl(b, 0xB4FFFFFFu, 0.2f * v, 0.7f * v, 2, 0.8);
  PlaySoundCue("ef051", cueVolume, 0.0);
}

// Advances the old columns before making new ones, because a new column already starts at its due
// time and must not take this step as well.
bool CIceNeedle::Update(double dt) {
  const double step = GroupStep(*this, dt);
  AdvanceColumns(columns, step);
  const double t = time;
  if (made < count) {
    int n = CountTicks(period, t, step);
    // The first needle appears on the first update even if no tick has been counted yet.
    if (made == 0 && n < 1) n = 1;
    for (; n > 0 && made < count; --n) MakeNeedle(made++, t);
  }
  if (t >= crystalLife) PlaySoundCue("ef095", cueVolume, 0.0);
  // The constructor raises `count` to at least 1, so the unsigned subtraction cannot wrap. The row
  // ends once the last needle has had its full life.
  return t < (count - 1) * period + crystalLife;
}

// ---- Pillar holder ----

CIceSpecial::CIceSpecial(const D3DXVECTOR3& p, double startTime, float h, float s)
    : CSpellEffect(5, startTime, false), top(p.x, p.y + h, p.z), height(h), size(s) {
  position = p;
}

CIceSpecial::~CIceSpecial() {
  for (CBillboard* q : columns) delete q;
}

void CIceSpecial::GetOutlineRects(std::vector<float>* out) const { AppendColumns(columns, out); }

bool CIceSpecial::Update(double dt) {
  const double step = GroupStep(*this, dt);
  AdvanceColumns(columns, step);
  // True on the first update alone: the entry remains after the quad has died, and a failed
  // allocation is stored as null, so the quad is tried just once.
  if (columns.empty()) {
    SBillboardParam start(0, {top.x, top.y + 0.3f, top.z}, {1.5f * size, 0}, 0xFFFFFFFFu, {0, 0, 1, 1});
    // The pivot is the reverse of the needle columns', because this quad is set at the top of the
    // pillar and not at its foot.
    start.pivot = {0, -1};
    auto* q = new (std::nothrow) CBillboard(life, start, 5);
    if (q) SetSizeTrack(q, {3 * size, 0.5f * height}, &EaseSqrtRise40);
    columns.push_back(q);
  }
  return time < life;
}

// ---- Blizzard ----

CBlizzard::CBlizzard(const D3DXVECTOR3& p, double startTime, float r, double life)
    : CSpellEffect(5, startTime, false), radius(r) {
  position = p;
  // The carrier is kept here and not entered as a piece: it supplies the outline, and the end of
  // its life ends the blizzard. The ring below has the same life and growth but is handed over
  // through EnterPiece.
  carrier.reset(new (std::nothrow) CBillboard(life, SBillboardParam(0, p, {0, 0}, 0xFFFFFFFFu, {0, 0, 1, 1}), 5));
  if (carrier) SetSizeTrack(carrier.get(), {r, r}, EaseRoot16);
  if (auto* ring = new (std::nothrow)
          CBillboard(life, SBillboardParam(0, p, {0, 0}, 0x786464C8u, {0, 0, 1, 1}), 5)) {
    SetSizeTrack(ring, {r, r}, EaseRoot16);
    SetAlphaEnvelope(ring, 0.0f, 0.8f);
    ring->depthTest = false;
    EnterPiece(ring, "circle_11");
  }
}

void CBlizzard::GetOutlineRects(std::vector<float>* out) const { carrier.AppendOutline(out, 0.0f); }

// Ends at once if the carrier could not be allocated.
bool CBlizzard::Update(double dt) {
  if (!carrier) return false;
  const double step = GroupStep(*this, dt);
  if (!carrier.Advance(step)) return false;
  const double t = time;
  const float r = radius;
  const D3DXVECTOR3 p = position;
  const int ticks = CountTicks(0.01, t, step);
  // Four streaks a tick, alternating between the left and right half. The left ones lie between
  // 1.3 radii below and 0.7 above the centre, the right ones between 0.7 below and 1.3 above.
  // Their angles, 70 and -110 degrees, differ by half a turn, so the two streams share one slant
  // but point opposite ways.
  for (int i = 0; i < 4 * ticks; ++i) {
    const double life = 0.3 + 0.1 * Uniform52();
    const float len = (0.2f + 0.2f * RandomUnitF()) * r;
    const float w = (0.002f + 0.018f * RandomUnitF()) * len;
    const D3DCOLOR colour = RandomRangeU(160, 240) << 24 | 0xFFFFFFu;
    D3DXVECTOR3 at;
    float rotation;
    if (i % 2 == 0) {
      const float a = RandomUnitF(), b = RandomUnitF();
      at = {p.x - a * r, p.y + (2 * b - 1.3f) * r, p.z};
      rotation = D3DX_PI - kStreakTilt;
    } else {
      const float a = RandomUnitF(), b = RandomUnitF();
      at = {p.x + a * r, p.y + (2 * b - 0.7f) * r, p.z};
      rotation = -kStreakTilt;
    }
    SpawnSparkBall(at, colour, w, len, rotation, 2.7f + 0.5f * RandomUnitF(), life);
  }
  // One flake a tick, starting at the right edge. Its target is 2 radii away along the -110 degree
  // slant, about 1.88 radii to the left and 0.68 down.
  for (int i = 0; i < ticks; ++i) {
    const double life = 0.6 + 0.2 * Uniform52();
    const float f = (0.05f + 0.05f * RandomUnitF()) * r;
    const D3DCOLOR colour = RandomRangeU(160, 240) << 24 | 0xFFFFFFu;
    const D3DXVECTOR3 q(p.x + r, p.y + (2 * RandomUnitF() - 0.7f) * r, p.z);
    auto* flake = new (std::nothrow) CBillboard(life, SBillboardParam(-kStreakTilt, q, {0.5f * f, f}, colour,
                                                                      {0, 0, 1, 1}), 5);
    if (!flake) continue;
    flake->positionChannel.tween = TweenVec3;
    flake->positionChannel.ease = EaseSinArch;
    flake->positionChannel.p1 = q + 2 * r * D3DXVECTOR3(std::sin(-kStreakTilt), std::cos(-kStreakTilt), 0);
    SetAlphaEnvelope(flake, 0.1f, 0.9f);
    flake->depthTest = false;
    EnterPiece(flake, "ball_02");
  }
  return true;
}

// ---- Creators ----

CEffect* CreateIceNeedle(const EffectRequest& r) {
  int n = static_cast<int>(r.param1);
  float d = r.direction;
  if (n < 0) {
    n = -n;
    d = -d;
  }
  return NoteEffect(new (std::nothrow) CIceNeedle(r.position, n, false, r.time, d, r.scale), "ice_00");
}

// Builds six levels from the top down, each with needles leaning right, left and upright, and each
// starting 0.04 s behind the level above. At scale 1 the levels lie 6 apart, from 30 down to 0,
// the last starts at -0.2 s, and the holder's height is 15 * 1.5 + 30 = 52.5.
CEffect* CreateIcePillar(const EffectRequest& r) {
  const float a = 1.5f * r.scale, b = 2.25f * r.scale, h = 30 * r.scale;
  const D3DXVECTOR3& p = r.position;
  for (int i = 0; i < 6; ++i) {
    const float y = p.y + (5 - i) / 5.0f * h;
    const double start = -0.04 * i;
    NoteEffect(new (std::nothrow) CIceNeedle({p.x + b, y, p.z}, 1, true, start, 1, a), "ice_00");
    NoteEffect(new (std::nothrow) CIceNeedle({p.x - b, y, p.z}, 1, true, start, -1, a), "ice_00");
    NoteEffect(new (std::nothrow) CIceNeedle({p.x, y, p.z}, 1, true, start, 0, b), "ice_00");
  }
  return NoteEffect(new (std::nothrow) CIceSpecial(p, r.time, 15 * a + h, b));
}

// Here `scale` is the radius and `param1` the life of the storm in seconds.
CEffect* CreateBlizzard(const EffectRequest& r) {
  PlaySoundCue("ef077b", 100, 0.0);
  PlaySoundCue("ef117c", 100, 0.0);
  PlaySoundCue("ef121", 100, 0.0);
  const D3DXVECTOR3 at(r.position.x, r.position.y, r.position.z - 1);
  return NoteEffect(new (std::nothrow) CBlizzard(at, r.time, r.scale, r.param1), "circle_11");
}

}  // namespace efEffect
