/*
 * Builds effects 1500 to 1502 in two phases held together by one controller. The constructor makes
 * all the gathering pieces at once, staggering them with negative clocks, and Update then idles
 * until the burst. The controller keeps no pointer to its pieces, so the phases agree only through
 * burstTime and the delays. A single creator serves all three numbers and picks the form from its
 * table.
 */
#include "effects/dark_magic.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/black_hole.h"
#include "effects/cone_hits.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr int kMotes = 60;
constexpr double kGlowDelay = 0.6;
constexpr double kMoteLife = 0.6;

// Odd pieces are pale on layer 6, even ones purple on layer 5.
CBillboard* Glow(const D3DXVECTOR3& at, float half, bool pale, D3DCOLOR purple, double life) {
  return NewBillboard(at, {half, half}, 0, pale ? 0xF0F0F0F0u : purple, life, pale ? 6 : 5);
}

}  // namespace

// Expects V to be of unit length, since the length of up x V is read as the sine of the tilt. V =
// (0, 0, 1) gives axis (1, 0, 0) and a quarter turn, so a = 0 yields (distance, 0, 0).
D3DXVECTOR3 OffsetFacing(const D3DXVECTOR3& V, float a, float distance) {
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &up, &V);
  const float length = D3DXVec3Length(&axis);
  float angle;
  // With V along the up axis the cross product vanishes and cannot be normalised, so a fixed axis
  // serves with no turn or a half turn.
  if (length < 1e-6f) {
    axis = {-1, 0, 0};
    angle = V.y < 0 ? D3DX_PI : 0.0f;
  } else {
    axis = axis * (1.0f / length);
    // Rounding can push the length just above 1, where asin gives NaN.
    angle = std::asin(std::min(length, 1.0f));
    // asin stops at a quarter turn, so a downward V takes the supplement: V.y = -0.6 has sine 0.8
    // and turns 2.21 rather than 0.93.
    if (V.y < 0) angle = D3DX_PI - angle;
  }
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  const D3DXVECTOR3 flat(std::cos(a), 0, std::sin(a));
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &flat, &turn);
  return out * distance;
}

CDarkMagic::CDarkMagic(float R, const D3DXVECTOR3& P, bool s, int holes, bool f)
    : CSpellEffect(EffectLayerLogic, 0.0), point(P), size(R), strong(s), holeCount(holes), flash(f) {
  position = P;
  // Four glows that show after 0.6 s and last to the burst.
  for (int i = 0; i < 4; ++i) {
    const bool pale = (i & 1) != 0;
    CBillboard* q = Glow(P, 0, pale, 0xB4643296u, burstTime);
    if (!q) continue;
    const float end = pale ? 0.5f * R : 0.4f * R;
    SetSizeTrack(q, {end, end}, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.9f);
    q->depthTest = false;
    q->time = -kGlowDelay;
    EnterPiece(q, pale ? "ball_03" : "ball_05");
  }
  // Sixty motes streaming into the centre, one after another over 1.4 s.
  for (int j = 0; j < kMotes; ++j) {
    // The last mote waits 59 * 1.4 / 60 = 1.38 s and lives 0.6 s, so it is gone at 1.98 s, just
    // before the burst.
    const double delay = j * 0.7 * burstTime / kMotes;
    const float m = (0.1f - 0.05f * RandomUnitF()) * R;
    const D3DXVECTOR3 D = RandomDirection();
    const float k = 0.5f + 0.5f * RandomUnitF();
    const bool pale = (j & 1) != 0;
    CBillboard* q = Glow(P + D * (k * R), m, pale, 0xC8643296u, kMoteLife);
    if (!q) continue;
    SetPositionTrack(q, P, EaseLinear);
    SetAlphaEnvelope(q, 0.2f, 0.9f);
    q->depthTest = false;
    q->time = -delay;
    EnterPiece(q, pale ? "ball_03" : "ball_05");
  }
  PlaySoundCue("ef075", 90, 0);
  PlaySkillCues({"ef109"});
  if (flash) PlaySkillCues({"ef104"});
}

bool CDarkMagic::Update(double) {
  // The controller ends with its burst, so its clock was below the burst time at every earlier
  // update: reaching it is crossing it, however long the step that jumped past it.
  if (time < burstTime) return true;
  const float R = size;
  if (CBillboard* q = NewBillboard(point, {0, 0}, 0, 0xA0643296u, 0.7)) {
    SetSizeTrack(q, {1.5f * R, 1.5f * R}, EaseFourthRoot);
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    q->depthTest = false;
    EnterPiece(q, "circle_11");
  }
  for (int e = 0; e < holeCount; ++e) {
    const float h = (0.3f + 0.1f * RandomUnitF()) * R;
    const float a = RandomAngle();
    // The square root spreads the holes evenly over the disc: a draw of 0.25 lands at half the
    // radius, which encloses a quarter of the area. The view direction is read at the burst, not
    // at creation.
    const D3DXVECTOR3 at = point + OffsetFacing(g_effectView.direction, a, std::sqrt(RandomUnitF()) * R);
    NoteEffect(new (std::nothrow) CBlackHole(at, -0.05 * e, h, 1.0));
  }
  if (flash) SpawnFlashBillboard("circle_04", point, 3 * R, 0xA0F0F0F0u, 6, 0.4);
  NoteEffect(new (std::nothrow) CBlackHole(point, 0.0, R, 2.0));
  PlaySkillCues({"ef098", "ef153", "ef073"});
  if (strong) PlaySkillCues({"ef931", "ef077b"});
  if (flash) PlaySkillCues({"ef044", "ef082", "ef147"});
  // Returning false here is what keeps the burst from repeating.
  return false;
}

CEffect* CreateDarkMagic(const EffectRequest& r) {
  struct Form {
    int number;
    bool strong;
    int holes;
    bool flash;
  };
  // Every number registered below needs a row here, or its request yields null.
  static constexpr Form kForms[] = {{1500, false, 0, false}, {1501, true, 16, false}, {1502, true, 20, true}};
  for (const Form& f : kForms)
    if (f.number == r.number)
      return NoteEffect(new (std::nothrow) CDarkMagic(2.5f * r.scale, r.position, f.strong, f.holes, f.flash));
  return nullptr;
}

void RegisterDarkMagicEffects() {
  static const EffectRegistration kEntries[] = {
      {1500, &CreateDarkMagic, false},
      {1501, &CreateDarkMagic, false},
      {1502, &CreateDarkMagic, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
