/*
 * Turns a numbered effect request into a call on the matching effect creator. A request enters
 * through CreateEffect, or through CreateEffectByName, which first looks the number up from a text
 * name. CreateEffect tries the registry and, failing that, passes the request with the shared
 * creator table to a large switch that picks the creator and works out its arguments from
 * position, target, direction, scale and the two parameters. The rest is the marker effect, a grey
 * puff that grows and fades over its lifetime.
 */
#include "framework/effect/effect_dispatcher.h"

#include <strings.h>

#include "framework/effect/billboard.h"
#include "framework/effect/effect_creators.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid and callers may keep it.
const EffectCreators& EffectLibrary() {
// Each entry of the creator list becomes the address of its bound function plus a comma; params is
// dropped. The initializer is positional, so the list must run in the order of the struct's
// members, with PlaySoundCue last. Two creators of the same signature that trade places would
// still compile and then answer to each other's numbers.
#define VOSTREL_EFFECT_CREATOR_BINDING(member, bound, params) &bound,
  static const EffectCreators creators = {VOSTREL_EFFECT_CREATORS(VOSTREL_EFFECT_CREATOR_BINDING) &PlaySoundCue};
#undef VOSTREL_EFFECT_CREATOR_BINDING
  return creators;
}

// A number the effect library has registered goes to its creator; the others to the
// stand-ins below.
CEffect* CreateEffect(const EffectRequest& request) {
  // The registry is asked first, so a registered number never reaches its case in the switch
  // below. Changing such a case has no effect on callers of this function, only on direct callers
  // of CreateEffectWith.
  if (const EffectRegistration* entry = FindEffectCreator(request.number)) {
    CEffect* effect = entry->create(request);
    // The effect has already been made at this point; a row not marked as returned only withholds
    // the pointer. A null result therefore doesn't tell the caller that creation failed.
    return entry->returned ? effect : nullptr;
  }
  return CreateEffectWith(EffectLibrary(), request);
}

// One case per number or group of numbers that make the same thing from the same values. A
// creator's result is handed back only where the caller takes the effect over.
CEffect* CreateEffectWith(const EffectCreators& c, const EffectRequest& r) {
  // Short names for the request's fields, so that the cases below stay on one line. What a and b
  // mean depends on the number: each creator gives them its own sense.
  const EffectPoint& p = r.position;
  const EffectPoint& t = r.target;
  const float d = r.direction;
  const float s = r.scale;
  const float a = r.param1;
  const float b = r.param2;
  // The same field as a, cut toward zero for the cases that want a whole number: 3.9 gives 3.
  const int count = static_cast<int>(r.param1);
  // Creators are reached through c, not called directly, so a caller can pass another table and
  // see which creator a number picks and with what values. A number may appear in one case only; a
  // second label with the same value doesn't compile.
  switch (r.number) {
    // Spells.
    case 99: case 110: c.MakeEffect99(r); return nullptr;
    case 100: c.MakeEffect100(r); return nullptr;
    case 101: c.MakeEffect101(r); return nullptr;
    case 102: c.MakeEffect102(r); return nullptr;
    case 111: c.MakeEffect111(r); return nullptr;
    case 112: c.MakeEffect112(r); return nullptr;
    case 120: c.MakeEffect120(r); return nullptr;
    case 121: c.MakeEffect121(r); return nullptr;
    case 122: c.MakeEffect122(r); return nullptr;
    case 130: c.MakeEffect130(r); return nullptr;
    case 131: c.MakeEffect131(r); return nullptr;
    case 132: c.MakeEffect132(r); return nullptr;
    case 507: c.MakeEffect507(r); return nullptr;
    case 508: c.MakeEffect508(r); return nullptr;
    // The last argument is the midpoint between position and target, moved along y by the second
    // parameter. From (0,0,0) to (10,0,0) with b = 4 it is (5,4,0).
    case 700: c.MakeEffect700(p, t, s, a, (p + t) * 0.5f + EffectPoint(0, b, 0)); return nullptr;
    case 701: case 20020: case 20450: c.MakeEffect701(p, t, s, a, b); return nullptr;
    case 702: case 20021: case 20210: case 20451: c.MakeEffect702(p, t, s, a, b); return nullptr;
    case 703: case 2507: case 20022: case 20452: c.MakeEffect703(p, t, s, a, b); return nullptr;
    // These three cases and 20480 to 20482 below share their creators; only the final 0 or 1 tells
    // the two groups apart, so a changed creator affects both.
    case 704: case 20060: c.MakeEffect704(p, t, s, a, 0); return nullptr;
    case 705: case 20061: c.MakeEffect705(p, t, s, a, 0); return nullptr;
    case 706: case 20062: c.MakeEffect706(p, t, s, a, 0); return nullptr;
    case 20480: c.MakeEffect704(p, t, s, a, 1); return nullptr;
    case 20481: c.MakeEffect705(p, t, s, a, 1); return nullptr;
    case 20482: c.MakeEffect706(p, t, s, a, 1); return nullptr;
    case 1000: return c.MakeEffect1000(r);
    case 1001: case 13746: return c.MakeEffect1001(r);
    case 1200: c.MakeEffect1200(p, s, 5, 0); return nullptr;
    case 1201: c.MakeEffect1200(p, s, 9, 1); return nullptr;
    // Scale is a float, so this is no whole-number division: a scale of 4 gives 0.8.
    case 1202: c.CGlaciation(p, s / 5); return nullptr;
    case 1300: c.CWindSonic(p, s * 1.3f, 0, 1); return nullptr;
    case 1301: c.MakeEffect1301(p, s); return nullptr;
    case 1302: c.MakeEffect1302(r); return nullptr;
    case 1400: c.MakeEffect1400(r); return nullptr;
    case 1401: c.MakeEffect1401(r); return nullptr;
    case 2000: return c.MakeEffect2000(r);
    case 2001: return c.MakeEffect2001(r);
    case 2501: case 13210: c.MakeEffect2501(r); return nullptr;
    case 2508: return c.MakeEffect2508(r);
    // 2511 and 13718 make the same effect from the same request and differ only in whether the
    // caller gets the pointer. That is why they can't share one case; 2513 and 13724 are split for
    // the same reason.
    case 2511: c.MakeEffect2511(r); return nullptr;
    case 13718: return c.MakeEffect2511(r);
    case 2513: c.MakeEffect2513(r); return nullptr;
    case 13724: return c.MakeEffect2513(r);
    case 11004: c.MakeEffect11004(p, a); return nullptr;
    // The second parameter acts as a switch here: every value other than zero, negative ones
    // included, turns it on.
    case 11005: c.MakeEffect11005(p, a, b != 0); return nullptr;
    case 11006: c.MakeEffect11006(p, a); return nullptr;
    case 11007: c.MakeEffect11007(p, a, b != 0); return nullptr;
    case 12000: return c.MakeEffect12000(r);
    case 13203: c.MakeEffect13203(r); return nullptr;
    case 13204: c.MakeEffect13204(r); return nullptr;
    case 13220: c.MakeEffect13220(r); return nullptr;
    case 13300: c.MakeEffect13300(r); return nullptr;
    case 13400: c.MakeEffect13400(r); return nullptr;
    case 13500: c.MakeEffect13500(r); return nullptr;
    case 13600: c.MakeEffect13600(r); return nullptr;
    case 13716: case 13765: return c.MakeEffect13716(r);
    // One creator serves three numbers: 13743 differs from 13717 in the colour value alone, 13766
    // in the last argument alone.
    case 13717: return c.MakeEffect13717(r, 0xC8C85032u, 0);
    case 13743: return c.MakeEffect13717(r, 0xC8643296u, 0);
    case 13766: return c.MakeEffect13717(r, 0xC8C85032u, 1);
    case 13719: case 13769: return c.MakeEffect13719(r);
    case 13720: return c.MakeEffect13720(r);
    case 13721: return c.MakeEffect13721(r);
    case 13722: return c.MakeEffect13722(r);
    case 13723: return c.SpawnLightningBurst(r, false);
    case 13725: return c.MakeEffect13725(r);
    case 13727: return c.MakeEffect13727(r);
    case 13730: return c.MakeEffect13730(r);
    case 13731: return c.MakeEffect13731(r);
    case 13732: return c.MakeEffect13732(r);
    case 13733: return c.MakeEffect13733(r);
    case 13734: return c.MakeEffect13734(r);
    case 13735: return c.MakeEffect13735(r);
    case 13736: return c.MakeEffect13736(r);
    case 13737: return c.MakeEffect13737(r);
    case 13738: return c.MakeEffect13738(r);
    case 13739: return c.MakeEffect13739(r);
    case 13740: return c.MakeEffect13740(r);
    case 13741: return c.MakeEffect13741(r);
    case 13742: return c.MakeEffect13742(r);
    case 13744: return c.MakeEffect13744(r);
    case 13745: return c.MakeEffect13745(r);
    case 13752: return c.MakeEffect13752(r);
    // The two smoke cases pass the same colour value but in different places: second here, last in
    // the next case.
    case 13762: c.SpawnSmokePuffs(p, 0xA0F0F0F0u, s, a); return nullptr;
    case 13763: c.MakeEffect13763(p, s, a, 0xA0F0F0F0u); return nullptr;
    case 13770: case 13771: return c.MakeEffect13770(r);
    case 13773: return c.MakeEffect13773(r);
    case 13778: c.MakeEffect13778(r); return nullptr;
    case 13782: return c.MakeEffect13782(r);
    case 13812: return c.MakeEffect13812(r);
    case 13813: return c.MakeEffect13813(r);
    case 13816: return c.MakeEffect13816(r);
    case 20470: c.MakeEffect20470(p, t, s, a, b); return nullptr;
    case 20471: c.MakeEffect20471(p, t, s, a, b); return nullptr;
    case 20472: c.MakeEffect20472(p, t, s, a, b); return nullptr;
    case 30010: return c.MakeEffect30010(r);

    // Skills and status.
    case 200: case 13807: case 20400: c.MakeEffect200(r); return nullptr;
    case 201: case 13808: case 20401: c.MakeEffect201(r); return nullptr;
    case 300: c.MakeEffect300(p, d, s, a); return nullptr;
    case 301: c.MakeEffect301(p, d, s, a); return nullptr;
    case 302: c.MakeEffect302(p, d, s, a); return nullptr;
    case 13805: case 20310: case 20460: case 20461: case 20462: c.MakeEffect302(p, s, 180, 0); return nullptr;
    // 400 to 402 are three steps of one effect. The sized creator takes the plain scale and an
    // enlarged one: with a scale of 2, 401 passes 2 and 3, and 402 passes 2 and 4. 600 to 602
    // below follow the same pattern with the same factors.
    case 400: c.MakeEffect400(p, d, s, a, 0, 0, 1.0f); return nullptr;
    case 401: c.MakeEffect400Sized(p, d, s, s * 1.5f, a, 1, 0, 1.4f); return nullptr;
    case 402: c.MakeEffect400Sized(p, d, s, s * 2.0f, a, 1, 1, 3.0f); return nullptr;
    case 509: c.MakeEffect509(r); return nullptr;
    case 600: c.MakeEffect600(p, d, s, a, 0, 0, 1.0f); return nullptr;
    case 601: c.MakeEffect600Sized(p, d, s, s * 1.5f, a, 1, 0, 1.4f); return nullptr;
    case 602: c.MakeEffect600Sized(p, d, s, s * 2.0f, a, 1, 1, 3.0f); return nullptr;
    // This group hands on a third of the requested scale, so 6 arrives as 2, while 501 and 503
    // double it to 12.
    case 500: c.MakeEffect500(p, t, s / 3); return nullptr;
    case 502: c.MakeEffect502(p, t, s / 3); return nullptr;
    case 504: c.MakeEffect504(p, t, s / 3); return nullptr;
    case 505: c.MakeEffect505(p, t, s / 3); return nullptr;
    case 501: c.MakeEffect501Blue(p, s * 2, 1); return nullptr;
    case 503: c.MakeEffect501(p, s * 2); return nullptr;
    case 802: c.MakeEffect802(p, s); return nullptr;
    case 1100: c.MakeEffect1100(p, s); return nullptr;
    case 1101: c.MakeEffect1101(p, s); return nullptr;
    case 1102: c.MakeEffect1102(p, s); return nullptr;
    // Both cases use one creator, but 1402 enlarges the scale (4 becomes 7) and passes the first
    // parameter on, while 13800 keeps the scale and puts a fixed 0 in that place.
    case 1402: c.CKesmaSkill7(p, s * 1.75f, a, 0); return nullptr;
    case 13800: c.CKesmaSkill7(p, s, 0, 1); return nullptr;
    case 2100: return c.MakeEffect2100(r);
    case 2101: return c.MakeEffect2101(r);
    case 2102: return c.MakeEffect2102(r);
    case 2103: return c.MakeEffect2103(r);
    case 2104: return c.MakeEffect2104(r);
    case 2105: return c.MakeEffect2105(r);
    case 13772: return c.MakeEffect13772(r);
    case 2300: c.MakeEffect2300(p, s); return nullptr;
    case 2301: c.MakeEffect2301(p, s); return nullptr;
    case 2310: c.MakeEffect2310(p, s); return nullptr;
    case 2302: c.MakeEffect2302(p, s); return nullptr;
    case 2311: c.MakeEffect2311(p, s); return nullptr;
    case 13784: c.MakeEffect13784(p, s); return nullptr;
    case 20010: c.MakeEffect20010(p, s); return nullptr;
    case 2320: c.MakeEffect2320(p, s); return nullptr;
    case 30002: c.MakeEffect30002(p, s); return nullptr;
    case 2330: c.MakeEffect2330(p, s); return nullptr;
    case 2340: c.MakeEffect2340(p, s); return nullptr;
    case 2350: c.MakeEffect2350(p, s); return nullptr;
    case 2341: c.MakeEffect2341(p, s); return nullptr;
    case 2500: return c.MakeEffect2500(r);
    case 2502: case 20012: c.MakeEffect2502(p, s); return nullptr;
    case 13788: c.MakeEffect13788(p, s); return nullptr;
    case 20011: c.MakeEffect20011(p, s); return nullptr;
    case 2503: case 20200: c.MakeEffect2503(r); return nullptr;
    case 13817: return c.MakeEffect2503(r);
    case 2504: case 13783: case 20100: c.MakeEffect2504(p, s); return nullptr;
    case 2505: case 20052: case 20141: c.MakeEffect2505(p, s); return nullptr;
    case 20050: c.MakeEffect20050(p, s); return nullptr;
    case 20051: case 20140: case 20300: c.MakeEffect20051(p, s); return nullptr;
    // The count is the truncated first parameter, passed on without a check, so zero and negative
    // values reach the creator as they are.
    case 2506: case 20032: c.MakeEffect2506(p, s, count); return nullptr;
    case 20030: c.MakeEffect20030(p, s, count); return nullptr;
    case 20031: case 20220: c.MakeEffect20031(p, s, count); return nullptr;
    case 2509: c.MakeEffect2509(p, s); return nullptr;
    case 2510: c.MakeEffect2510(p, s); return nullptr;
    case 2512: case 20142: c.MakeEffect2512(r); return nullptr;
    // 10000 to 10005 and 10007 differ in the colour value, and 10004 also in the last argument.
    // All of them hand the effect back, so the caller holds the pointer.
    case 10000: return c.MakeEffect10000(p, s, 0xB4F01414u, 0);
    case 10001: return c.MakeEffect10000(p, s, 0x6400FF00u, 0);
    case 10002: return c.MakeEffect10000(p, s, 0x64FFFF00u, 0);
    case 10003: return c.MakeEffect10000(p, s, 0x78000000u, 0);
    case 10004: return c.MakeEffect10000(p, s, 0xF01414F0u, 1);
    case 10005: case 10007: return c.MakeEffect10000(p, s, 0x64FFFFFFu, 0);
    case 10006: return c.MakeEffect10006(p, s);
    case 13706: c.MakeEffect13706(r); return nullptr;
    case 13707: c.MakeEffect13707(r); return nullptr;
    case 13708: c.MakeEffect13708(r); return nullptr;
    case 13709: c.MakeEffect13709(r); return nullptr;
    case 13710: c.MakeEffect13710(r); return nullptr;
    case 13753: case 13774: return c.MakeEffect13753(r);
    case 13757: return c.MakeEffect13757(r);
    case 13758: case 13776: return c.MakeEffect13758(r);
    case 13775: return c.MakeEffect13775(r);
    case 13754: return c.MakeEffect13754(r);
    case 13756: return c.MakeEffect13756(r);
    case 13780: return c.MakeEffect13780(r);
    case 13755: return c.MakeEffect13755(r);
    case 13759: case 13777: return c.MakeEffect13759(r);
    case 13760: return c.MakeEffect13760(r);
    case 13761: return c.MakeEffect13761(r);
    case 13764: return c.MakeEffect13764(r);
    case 13767: return c.MakeEffect13767(r);
    // The case is needed although it makes nothing: without it the number would fall to the
    // default, be noted as unknown and show a marker.
    case 13768: return nullptr;  // makes nothing
    case 13779: c.MakeEffect13779(r); return nullptr;
    case 13781: c.MakeEffect13781(p, s, 0xC8643296u); return nullptr;
    case 13785: c.MakeEffect13785(p, s, 0); return nullptr;
    case 13786: case 20070: c.MakeEffect13786(p, s); return nullptr;
    case 13806: c.MakeEffect13806(p, s); return nullptr;
    case 13787: c.MakeEffect13787(p, s); return nullptr;
    case 13789: c.MakeEffect13789(p, s); return nullptr;
    case 13790: c.MakeEffect13790(p, s); return nullptr;
    case 13791: case 29000: c.MakeEffect13791(p, s); return nullptr;
    case 13792: case 20442: c.MakeEffect13792(p, s); return nullptr;
    case 13809: case 20440: case 20441: c.MakeEffect13809(p, s); return nullptr;
    case 13793: case 20040: case 20120: c.MakeEffect13793(p, d, s, 0); return nullptr;
    case 20320:  // ten thrusts around the position, one every tenth of a second
      // All ten creator calls happen at once; the spacing lies in the last argument, which runs
      // from 0 to 0.9. RandomDirection is called anew for each thrust, and its result is scaled by
      // half the effect's scale.
      for (int i = 0; i < 10; ++i) c.MakeEffect13793(p + RandomDirection() * (s * 0.5f), d, s, i * 0.1f);
      return nullptr;
    case 13794: c.MakeEffect13794(p, d, s); return nullptr;
    case 13795: case 20041: case 20121: c.MakeEffect13795(p, d, s); return nullptr;
    case 13796: c.MakeEffect13796(p, d, s); return nullptr;
    case 13797: c.MakeEffect13797(p, d, s); return nullptr;
    // The two sword cases differ in the second size and the final flag: a scale of 2 gives 3 here
    // and 5 in the next case.
    case 13798: c.CSwordSkill(p, d, s, s * 1.5f, 0); return nullptr;
    case 13799: c.CSwordSkill(p, d, s, s * 2.5f, 1); return nullptr;
    case 13801: c.MakeEffect13801(p, s); return nullptr;
    case 13802:
      c.MakeEffect13802(p, s);
      // Only 13802 plays the sound; 20430 and 20431 use the same creator silently, so they stay a
      // separate case. The cue goes through c as well, so a substituted table receives it too.
      c.PlaySoundCue("ef077", 100, 0.0);
      return nullptr;
    case 20430: case 20431: c.MakeEffect13802(p, s); return nullptr;
    case 20432: c.MakeEffect20432(p, s); return nullptr;
    case 13803: c.MakeEffect13803(p, s, -18, 0, 0, 0, 1); return nullptr;
    case 13804: c.MakeEffect13803Sized(p, s, s * 1.5f, 1, -18, 0, 0, 1.4f); return nullptr;
    // The same creator as 13803, with the angle-like third value moved by 180, from -18 to 162.
    case 20410: c.MakeEffect13803(p, s, 162, 0, 0, 0, 1); return nullptr;
    case 13810: c.MakeEffect13810(p, d, s); return nullptr;
    case 13811: c.MakeEffect13811(p, s, 0x10, 0.03f); return nullptr;
    case 13814: return c.MakeEffect13814(r);
    case 13815: return c.MakeEffect13815(r);
    case 20042: case 20122: c.MakeEffect20042(p, d, s); return nullptr;
    case 20071: c.MakeEffect20071(p, s); return nullptr;
    case 20072: c.MakeEffect20072(p, s); return nullptr;
    case 30000: return c.MakeEffect30000(p, s);
    case 30001: c.MakeEffect30001(p, s); return nullptr;
    case 30020: return c.MakeEffect30020(p, s);
    case 30021: return c.MakeEffect30021(p, s);
    case 40000: c.MakeEffect40000(p, s); return nullptr;
    // Number 0 also ends here unless it is registered, since no case names it; that is the path of
    // a name that isn't found.
    default:  // a number without an effect: the visible marker, handed back
      NoteUnknownEffectNumber(r.number);
      return c.MakeSmokeMarker(p, s, 1.0f);
  }
}

// The comparison ignores case, so "twinkle" gives 10006. A null name matches no entry and gives 0,
// as an unlisted one does; the null test must stay ahead of strcasecmp, which can't take a null
// pointer.
int EffectNumberByName(const char* name) {
  static const struct {
    const char* name;
    int number;
  } kNames[] = {{"Twinkle", 10006}, {"WarpPoint", 10007}};
  for (const auto& entry : kNames)
    if (name && strcasecmp(name, entry.name) == 0) return entry.number;
  return 0;
}

// Writes the number found into the caller's request, replacing what was there, and the change
// remains after the call. The other fields must be filled in beforehand, as creation follows at
// once.
CEffect* CreateEffectByName(const char* name, EffectRequest& request) {
  request.number = EffectNumberByName(name);
  return CreateEffect(request);
}

CStandInMarker::CStandInMarker(const D3DXVECTOR3& p, float s, float l) : CEffect(0), scale(s), life(l) {
  position = p;
}

// True while time is short of life, and false from the moment they are equal. The argument is
// ignored and time isn't advanced here.
bool CStandInMarker::Update(double) { return time < life; }

bool CStandInMarker::Draw() {
  // The share of the lifetime that has passed, 0 at the start and 1 at the end. A life of zero or
  // less counts as finished, which avoids dividing by zero.
  const float t = life > 0 ? static_cast<float>(time / life) : 1.0f;
  // The size grows from half the scale to the full scale: with a scale of 2 it is 1 at the start,
  // 1.5 halfway and 2 at the end.
  const float half = scale * (0.5f + 0.5f * t);
  // Opacity falls from 160 to 0, so it is 80 halfway. The value is cut to a whole number first and
  // then moved into the top byte. Time must not exceed life here, because a negative value can't
  // be converted to the unsigned colour type.
  const auto alpha = static_cast<D3DCOLOR>((1 - t) * 160) << 24;
  // The grey constant leaves its top byte clear, so the bitwise or adds the fading opacity without
  // disturbing the colour. The billboard is a local object rebuilt on each draw, so size and
  // opacity follow the current time.
  CBillboard puff(1.0, SBillboardParam(0, position, D3DXVECTOR2(half, half), alpha | 0x00A0A0A0u,
                                       D3DXVECTOR4(0, 0, 1, 1)),
                  layer);
  puff.Draw();
  return true;
}
