/*
 * Stages the sword finishers from pieces built elsewhere: pillars, funnels, smoke puffs, ring
 * models and skill hits. A creator takes a request, spawns its one-shot pieces at once and hands a
 * controller to NoteEffect for work spread over time. The two controllers draw nothing themselves;
 * their Update turns the step into ticks and spawns pieces for each tick. No creator here returns
 * an effect to the requester.
 */
#include "effects/sword_finishers.h"

#include <cmath>
#include <new>

#include "effects/cone_hits.h"
#include "effects/emitters.h"
#include "effects/fire_storm.h"
#include "effects/lightning_skills.h"
#include "effects/molotov.h"
#include "effects/thrust_hits.h"
#include "effects/whirl_hits.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"

namespace efEffect {

namespace {

constexpr double kFinisherConePeriod = 0.1;
constexpr int kCones = 6;
constexpr double kSmokePeriod = 0.01;
// As ARGB this is alpha 100 with red 200, green 50 and blue 50; the pillar's smoke and the crown
// share it.
constexpr D3DCOLOR kSmoke = 0x64C83232u;

}  // namespace

// ---- Sword skill 04 ----

CSwordSkill04::CSwordSkill04(float s, const D3DXVECTOR3& p)
    : CSpellEffect(EffectLayerLogic, 0.0), point(p), size(s) {
  position = p;
  // `life` goes to the pillar alone. Update does not read it, so changing it leaves the cones' end
  // where it is.
  SpawnLightPillar(p, s, "beam_02", 0xA0C85032u, life, 0, true);
  PlaySkillCues({"se909", "ef077", "ef933", "ef931", "ef803", "ef063", "ef064", "ef072"});
}

bool CSwordSkill04::Update(double step) {
  const float s = size;
  // Cones and smoke count ticks for the same step with separate periods, so a long frame makes
  // several of each.
  for (int n = EmitTicks(*this, kFinisherConePeriod, step); n > 0; --n) {
    SpawnPillarFunnel(point, s, 0x78C85032u, true);
    // The sixth cone ends the effect, even in the middle of a frame's ticks and before its smoke.
    if (++conesDone >= kCones) return false;
  }
  for (int n = EmitTicks(*this, kSmokePeriod, step); n > 0; --n)
    SpawnSmokeRiseAround(point, 0.8f * s, kSmoke, 4 * s, 10.0f);
  return true;
}

// ---- Sword skill 05 ----

CSwordSkill05::CSwordSkill05(float R, float puff, const D3DXVECTOR3& p, float n)
    : CSpellEffect(EffectLayerLogic, 0.0), point(p), radius(R), puffSize(puff), turns(n) {
  position = p;
}

bool CSwordSkill05::Update(double step) {
  // The period shrinks as the turns grow, so each turn gets 100 pairs; two turns give 0.005 s.
  // `turns` must be above zero.
  const double p = 0.01 / turns;
  for (int n = EmitTicks(*this, p, step); n > 0; --n) {
    // The place comes from the pair's index, not the clock, so several ticks in one frame still
    // spread along the spiral. With two turns, pair 50 has f = 0.25, r = 0.625 of the radius and a
    // = pi: one puff lies on -z, its twin on +z.
    const double f = puffsDone * p / life;
    const float r = static_cast<float>(0.5 + 0.5 * f) * radius;
    const double a = turns * 2 * D3DX_PI * f;
    const D3DXVECTOR3 o(static_cast<float>(std::sin(a)) * r, 0, static_cast<float>(std::cos(a)) * r);
    SpawnSmokePiece(nullptr, false, 0.5, 0, point + o, 0xC8C85032u, puffSize);
    SpawnSmokePiece(nullptr, false, 0.5, 0, point - o, 0xC8C85032u, puffSize);
    ++puffsDone;
  }
  return time < life;
}

// ---- Creators ----

void CreateSwordSkill05Burst(const D3DXVECTOR3& p, float s) {
  EffectRequest attack;
  attack.position = p;
  attack.scale = s;
  CreateRotateAttack(attack);  // the rings, the attack and its first cues
  NoteEffect(new (std::nothrow) CSwordSkill05(s, 0.2f * s, p, 2));
  // A negative clock delays each ring, so the sixth opens at 1.0 s, when the spiral ends.
  for (int i = 0; i < 6; ++i)
    if (CEffectModel* m = SpawnRingModel(p, 0x64C83232u, 0x64969632u, 4 * s, 1.0f, 0.5)) m->time = -0.2 * i;
  PlaySkillCues({"ef810"}, 0.6);
  PlaySkillCues({"ef933", "ef063", "ef064", "ef072"});
}

namespace {

CEffect* CreateSwordSkillSmoke(const EffectRequest& r) {
  const float s = r.scale;
  CreateSkillHit10(r.position, s, 0);
  for (int i = 0; i < 2; ++i) {
    auto* smoke = new (std::nothrow)
        CSmoke(r.position + D3DXVECTOR3(0, s / 8, 0), s, 0x50F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
    if (smoke) smoke->time = 0.2;  // it emits for the remaining 0.4 s of its course
    NoteEffect(smoke, "smoke");
  }
  return nullptr;
}

CEffect* CreateSwordSkillHits(const EffectRequest& r) {
  const float s = r.scale;
  CreateSkillHit10(r.position, s, 0);
  // The hits lie flat, 60 degrees apart. At scale 1, i = 1 lands about (0.4, 0, 0.69) from the
  // position.
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i * D3DX_PI / 3);
    const D3DXVECTOR3 at = r.position + 0.8f * s * D3DXVECTOR3(std::cos(a), 0, std::sin(a));
    NoteEffect(new (std::nothrow) CSkillHit10(at, {0, 1, 0}, 0.06f * s));
  }
  PlaySkillCues({"ef078c", "ef079"});
  return nullptr;
}

CEffect* CreateSwordSkill04(const EffectRequest& r) {
  const float s = r.scale;
  SpawnFlashBillboard("circle_11", r.position, 2 * s, 0x64C85032u, 5, 0.4);
  SpawnFlashBillboard("circle_11", r.position, 2 * s, 0x64C85032u, 5, 0.4, 0.08);
  SpawnFlashBillboard("circle_04", r.position, 4 * s, 0x64FFFFFFu, 5, 0.4);
  NoteEffect(new (std::nothrow) CSwordSkill04(s, r.position));
  return nullptr;
}

CEffect* CreateSwordSkill05(const EffectRequest& r) {
  CreateSwordSkill05Burst(r.position, r.scale);
  // Three numbers share this creator and just 13802 adds the cue; the crown calls the burst
  // directly and plays it itself.
  if (r.number == 13802) PlaySkillCues({"ef077"});
  return nullptr;
}

// A crown of smoke puffs rising one after another over a second, spark needles, the burst.
CEffect* CreateSwordSkill05Crown(const EffectRequest& r) {
  const float s = r.scale;
  for (int i = 0; i < 100; ++i) SpawnSmokeRiseAround(r.position, 0.8f * s, kSmoke, 2 * s, 10.0f, 0.01 * i);
  SpawnSparkNeedles(r.position, s);
  CreateSwordSkill05Burst(r.position, s);
  PlaySkillCues({"ef077"});
  return nullptr;
}

}  // namespace

void RegisterSwordFinisherEffects() {
  static const EffectRegistration kEntries[] = {
      {13787, &CreateSwordSkillSmoke, false}, {13788, &CreateSwordSkillHits, false},
      {13801, &CreateSwordSkill04, false},    {13802, &CreateSwordSkill05, false},
      {20430, &CreateSwordSkill05, false},    {20431, &CreateSwordSkill05, false},
      {20432, &CreateSwordSkill05Crown, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
