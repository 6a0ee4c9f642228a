/*
 * Turns numbered effect requests into effects. The creators defined here unpack a request's
 * position, scale and parameters, build a popup, a magic square or smoke, and hand the result back
 * or return null. RegisterSpellEffects enters them in the dispatcher's table together with the
 * creators of the other spell families, so that a request's number picks the function to call. The
 * meaning of param1 and param2 changes from number to number, so a requester has to fill them the
 * way that number's creator reads them.
 */
#include "effects/spell_registry.h"

#include <bit>
#include <cstdint>
#include <new>

#include "effects/aria.h"
#include "effects/arrow.h"
#include "effects/basic_hits.h"
#include "effects/black_hole.h"
#include "effects/catastrophe.h"
#include "effects/cut_in.h"
#include "effects/emitters.h"
#include "effects/enchant_combo.h"
#include "effects/fire_projectiles.h"
#include "effects/glaciation.h"
#include "effects/ground_flame.h"
#include "effects/heal.h"
#include "effects/ice_spells.h"
#include "effects/magic_square.h"
#include "effects/planet_thunder.h"
#include "effects/popup.h"
#include "effects/rail_gun.h"
#include "effects/thunder.h"
#include "effects/wind.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// Alpha 0xA0 is 160 of 255, about 63 percent, over a light grey of 240. Both smoke creators below
// use it.
constexpr D3DCOLOR kSmokeColour = 0xA0F0F0F0u;

// The popups find a 32-bit integer stored bit for bit in the place of the first value.
std::int32_t PopupNumber(const EffectRequest& r) { return std::bit_cast<std::int32_t>(r.param1); }

}  // namespace

// The requester must copy the integer's bits into param1, not assign its value. The integer 1234
// stored bit for bit is a tiny fraction when read as a float, so an ordinary conversion to int
// would give 0; assigned as 1234.0f, it would come back from PopupNumber as a huge unrelated
// number.
CEffect* CreatePopup11004(const EffectRequest& r) { return MakePopupDigits(r.position, PopupNumber(r)); }
// param2, unlike param1, is read as an ordinary number: any value other than 0 turns the flag on.
CEffect* CreatePopup11005(const EffectRequest& r) { return MakePopupHit(r.position, PopupNumber(r), r.param2 != 0); }
CEffect* CreatePopup11006(const EffectRequest& r) { return MakePopupDigitsAlt(r.position, PopupNumber(r)); }
// Reads the request just as 11005 does and differs only in the maker it calls, so a change to the
// param2 rule has to be made in both.
CEffect* CreatePopup11007(const EffectRequest& r) {
  return MakePopupHitAlt(r.position, PopupNumber(r), r.param2 != 0);
}

// param1 is a plain number here, not stored bits as for the popups. The cast drops the fraction,
// so 2.9 picks the same colour as 2.
CEffect* CreateMagicSquare12000(const EffectRequest& r) {
  auto* square = new (std::nothrow)
      CMagicSquare(r.scale, r.position, MagicSquareColour(static_cast<int>(r.param1)));
  // The cue does not depend on the allocation: if that fails, the sound is still requested and the
  // creator returns null.
  PlaySoundCue("ef805", 100, 0.0);
  return NoteEffect(square, "s_ring0");
}

CEffect* CreateSmokePuffs13762(const EffectRequest& r) {
  return SpawnSmokePuffs(r.position, kSmokeColour, r.scale, r.param1);
}

// param1 is the speed along x alone; y and z stay 0. The smoke starts a quarter of the scale above
// the requested position, so a scale of 2 lifts it by 0.5.
CEffect* CreateSmoke13763(const EffectRequest& r) {
  const D3DXVECTOR3 velocity(r.param1, 0, 0);
  auto* smoke = new (std::nothrow)
      CSmoke(r.position + D3DXVECTOR3(0, r.scale / 4, 0), r.scale, kSmokeColour, &velocity, 0.012, 1.0f, 0.0f);
  // Its local time starts near the end of its 0.6 s, so it emits for 0.2 s only.
  if (smoke) smoke->time = 0.4;
  // Noted after the time is set, so an observer sees the effect with its advanced start. The
  // pointer is then dropped and null returned, so the requester gets no handle on the smoke.
  NoteEffect(smoke, "smoke");
  return nullptr;
}

// Several numbers may share one creator, as 1001 and 13746 do, but no number stands twice in the
// four tables, so their order does not matter. Keep that when adding a row. The status changes,
// such as 506 and 2002, are not entered here but by RegisterStatusChangeEffects.
void RegisterSpellEffects() {
  static const EffectRegistration kEntries[] = {
      {11004, &CreatePopup11004, false},       {11005, &CreatePopup11005, false},
      {11006, &CreatePopup11006, false},       {11007, &CreatePopup11007, false},
      {12000, &CreateMagicSquare12000, true},  {13762, &CreateSmokePuffs13762, false},
      {13763, &CreateSmoke13763, false},      {1001, &CreateAria, true},
      {13746, &CreateAria, true},
      {99, &CreateSparkHit, false},            {110, &CreateSparkHit, false},
      {111, &CreateSparkHitStreaks, false},    {112, &CreateSparkHitRings, false},
      {100, &CreateSlashHit, false},           {101, &CreateSlashFlash, false},
      {102, &CreateSlashFlashBurst, false},    {120, &CreateSparkRingHit, false},
      {121, &CreateSparkRingFlashHit, false},  {122, &CreateSparkRingBurstHit, false},
      {130, &CreateFlashHit, false},           {131, &CreateFlashHitStrong, false},
      {132, &CreateFlashHitBurst, false},      {2501, &CreateWhiteBurst, false},
      {13210, &CreateWhiteBurst, false},       {13203, &CreateImpactSparkHit, false},
      {13204, &CreateImpactRingHit, false},    {13220, &CreateGreenBurst, false},
      {13300, &CreateRedBurst, false},         {13400, &CreateBlueBurst, false},
      {13500, &CreateYellowBurst, false},      {13600, &CreatePurpleBurst, false},
      {13778, &CreateSlashFlurry, false},      {2508, &CreateCutIn, true},
      {1300, &CreateWindSonic, false},         {1301, &CreateWindSonicTriple, false},
      {1302, &CreateTornado, false},           {13717, &CreateGroundFlame13717, true},
      {13743, &CreateGroundFlame13743, true},  {13766, &CreateGroundFlame13766, true},
      {13716, &CreateFireShoot, true},         {13765, &CreateFireShoot, true},
      {13812, &CreateFireShoot, true},         {13816, &CreateFireShoot, true},
      {13734, &CreateFireShoot, true},         {13813, &CreateFireShoot, true},
      {13782, &CreateFireShoot, true},         {13730, &CreateFireBall, true},
      {13731, &CreateFireBall, true},          {13732, &CreateFireBall, true},
      {13733, &CreateFireBall, true},          {13735, &CreateRotateFireBall, true},
      {13736, &CreateFireBreath, true},        {13737, &CreateFireBreath, true},
      {13738, &CreateFireBurst, true},         {13739, &CreateFireBurst, true},
      {13740, &CreateFireBurst, true},         {13741, &CreateFireBurst, true},
      {13742, &CreateFireBurst, true},
  };
  // The table is passed whole, with no separate count, so a new row needs no other change here.
  RegisterEffectCreators(kEntries);
  // Ice, glaciation and healing.
  static const EffectRegistration kIceAndHealEntries[] = {
      {13719, &CreateIceNeedle, true},       {13769, &CreateIceNeedle, true},
      {13773, &CreateIcePillar, true},       {13720, &CreateBlizzard, true},
      {1200, &CreateIceCluster1200, false},  {1201, &CreateIceCluster1201, false},
      {1202, &CreateGlaciation1202, false},  {13770, &CreateGlaciation, false}, {13721, &CreateGlaciationAtView, false},
      {13771, &CreateGlaciation, false},     {2000, &CreateHeal, false},
      {2001, &CreateHeal2, false},           {507, &CreateHealSpiral, false},
      {508, &CreateHealSpiral2, false},      {30010, &CreateSimpleHeal, true},
  };
  // 13770 and 13771 share a creator, while 13721, the number next to them, has its own.
  RegisterEffectCreators(kIceAndHealEntries);
  // Thunder, rail gun and the black hole.
  static const EffectRegistration kThunderEntries[] = {
      {13722, &CreateThunderVoltGround, true},    {1400, &CreateThunderVolt, false},
      {1401, &CreateThunderVoltStrike, false},    {13744, &CreateThunderVoltGroundAlt, true},
      {13723, &CreateLightningBurst, true},       {13725, &CreatePlanetThunderSpark, true},
      {2513, &CreateRailgun, false},              {13724, &CreateRailgun, true},
      {13727, &CreateBlackHole, true},            {13745, &CreateFlashRing, false},
  };
  // The flag belongs to the row and not to the creator: CreateRailgun is entered with false for
  // 2513 and with true for 13724. Check it for each number when copying a row.
  RegisterEffectCreators(kThunderEntries);
  // Arrows and shots, the catastrophe and the combos.
  static const EffectRegistration kArrowAndSupportEntries[] = {
      {700, &CreateArrow, false},   {701, &CreateArrow, false},   {702, &CreateArrow, false},
      {703, &CreateArrow, false},   {704, &CreateArrow, false},   {705, &CreateArrow, false},
      {706, &CreateArrow, false},   {2507, &CreateArrow, false},  {20020, &CreateArrow, false},
      {20021, &CreateArrow, false}, {20022, &CreateArrow, false}, {20060, &CreateArrow, false},
      {20061, &CreateArrow, false}, {20062, &CreateArrow, false}, {20210, &CreateArrow, false},
      {20450, &CreateArrow, false}, {20451, &CreateArrow, false}, {20452, &CreateArrow, false},
      {20470, &CreateArrow, false}, {20471, &CreateArrow, false}, {20472, &CreateArrow, false},
      {20480, &CreateArrow, false}, {20481, &CreateArrow, false}, {20482, &CreateArrow, false},
      {2511, &CreateCatastrophe, false}, {13718, &CreateCatastrophe, false},
      {1000, &CreateCombo, false},  {13752, &CreateComboWhite, true},
  };
  // All the arrow numbers lead to the one CreateArrow, so a change to that function reaches every
  // one of them.
  RegisterEffectCreators(kArrowAndSupportEntries);
}

}  // namespace efEffect
