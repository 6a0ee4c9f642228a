// The creators of the effect library as they stand until the effect library builds them:
// each shows the marker effect where its effect would be and says so in the log.
#include "framework/effect/effect_creators.h"

#include "core/log.h"

namespace {

// Shared body of the creators below: it logs the creator's name and point, then builds the marker
// at that point. It keeps no state between calls, so two calls with the same arguments log two
// lines and build two separate markers. Giving one creator a body of its own leaves the others
// unaffected.
CEffect* Marker(const char* creator, const EffectPoint& position, float scale) {
  // Logged before the allocation, so the line appears even when no marker results. A call of
  // MakeEffect99 at (1, 2.5, -3) prints that name followed by (1.00, 2.50, -3.00). The scale is
  // not logged.
  LogPrint("effect: %s is not built yet, the marker stands in at (%.2f, %.2f, %.2f)", creator, position.x, position.y,
           position.z);
  // With std::nothrow a failed allocation gives null instead of an exception, and the creators
  // return that null unchanged, so a caller has to test the result. An exception thrown by the
  // constructor itself would still pass through. The scale is handed on without a range check:
  // zero or a negative number reaches the constructor as given.
  return new (std::nothrow) CStandInMarker(position, scale, 1.0f);
}

}  // namespace

// `__func__` must be written in the creator's own body, because it names the function it stands
// in: here the log gets "MakeEffect99". Moved into Marker, it would print "Marker" for all of
// them. Of the request, just the position and the scale are read, so its other contents do not
// change the marker.
CEffect* MakeEffect99(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect100(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect101(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect102(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect111(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect112(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The result is a plain CEffect pointer. Code that keeps it across update passes should give it to
// a CEffectHolder, because UpdateEffect deletes an effect that is not held as soon as its Update
// returns false, and the kept pointer would then dangle.
CEffect* MakeEffect120(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect121(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect122(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect130(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect131(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect132(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Called from inside another effect's Update, this starts the marker with that effect's update
// group and cue volume, since the CEffect constructor copies both from globals that UpdateEffect
// sets for the duration of the call.
CEffect* MakeEffect507(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect508(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The parameters without a name belong to the signature but are not read. The scale is the third
// argument: MakeEffect700(a, b, 2, 9, c) logs point a and builds a marker of scale 2, whatever b,
// 9 and c are.
CEffect* MakeEffect700(const EffectPoint& position, const EffectPoint&, float scale, float, const EffectPoint&) {
  return Marker(__func__, position, scale);
}
// Ends in a float where MakeEffect700 ends in a point; 702 and 703 have this same signature. Of
// the three floats the first one is the scale, so (a, b, 2, 5, 7) gives scale 2.
CEffect* MakeEffect701(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect702(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect703(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
// The last parameter of 704 to 706 is an int, unlike the float of 701 to 703. A float argument
// there would be converted, 1.5 becoming 1, though the marker does not depend on it.
CEffect* MakeEffect704(const EffectPoint& position, const EffectPoint&, float scale, float, int) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect705(const EffectPoint& position, const EffectPoint&, float scale, float, int) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect706(const EffectPoint& position, const EffectPoint&, float scale, float, int) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect1000(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect1001(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Here the scale comes straight after the position, and the two ints behind it are dropped: (p, 2,
// 3, 4) gives scale 2.
CEffect* MakeEffect1200(const EffectPoint& position, float scale, int, int) {
  return Marker(__func__, position, scale);
}
// Takes the position and the scale directly instead of a request, so a caller holding a request
// has to pass request.position and request.scale itself.
CEffect* MakeEffect1301(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect1302(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect1400(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect1401(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2000(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2001(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2501(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2508(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2511(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2513(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The float is unnamed and does not reach the marker, which gets a fixed scale of 1: (p, 5) and
// (p, 0.1) build markers of the same size. MakeEffect1301 has the same parameter types but uses
// its float as the scale, so the two are not interchangeable.
CEffect* MakeEffect11004(const EffectPoint& position, float) { return Marker(__func__, position, 1.0f); }
// Neither the float nor the bool is used, so both values of the bool give the same marker of scale
// 1. MakeEffect11007 works the same way.
CEffect* MakeEffect11005(const EffectPoint& position, float, bool) { return Marker(__func__, position, 1.0f); }
CEffect* MakeEffect11006(const EffectPoint& position, float) { return Marker(__func__, position, 1.0f); }
CEffect* MakeEffect11007(const EffectPoint& position, float, bool) { return Marker(__func__, position, 1.0f); }
CEffect* MakeEffect12000(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13203(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13204(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13220(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13300(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13400(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13500(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13600(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13716(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The colour and the int come on top of the request and are ignored, so calls that differ only in
// these two arguments build equal markers.
CEffect* MakeEffect13717(const EffectRequest& request, D3DCOLOR, int) {
  return Marker(__func__, request.position, request.scale);
}
CEffect* MakeEffect13719(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13720(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13721(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13722(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Logs under its own name, without the "MakeEffect" prefix of the numbered creators; a log search
// for that prefix does not find it. The bool has no influence on the marker.
CEffect* SpawnLightningBurst(const EffectRequest& request, bool) {
  return Marker(__func__, request.position, request.scale);
}
CEffect* MakeEffect13725(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13727(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13730(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13731(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13732(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13733(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13734(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13735(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13736(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13737(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13738(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13739(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13740(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13741(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13742(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13744(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13745(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13752(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The size serves as the marker's scale and stands third, after the colour. D3DCOLOR is an
// unsigned integer that converts to float implicitly, so exchanging the two arguments compiles: a
// colour of 0xFFFFFFFF would arrive as a scale of about 4.29e9.
CEffect* SpawnSmokePuffs(const EffectPoint& point, D3DCOLOR, float size, float) {
  return Marker(__func__, point, size);
}
// The order differs from SpawnSmokePuffs: the scale is second and the colour last, with an unread
// float between them.
CEffect* MakeEffect13763(const EffectPoint& position, float scale, float, D3DCOLOR) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect13770(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13773(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13778(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13782(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13812(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13813(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13816(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Same parameter types as 701 to 703, shared by 20471 and 20472: the scale is the third argument,
// and the second point and the last two floats are dropped.
CEffect* MakeEffect20470(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect20471(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect20472(const EffectPoint& position, const EffectPoint&, float scale, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect30010(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The numbers do not ascend through the file, and the order of the definitions has no effect on
// behaviour: each creator depends on Marker alone, which has to be defined before them.
CEffect* MakeEffect200(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect201(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The first float is not the scale. It is unnamed, and the second float is passed on: (p, 45, 2,
// 1) gives scale 2, not 45.
CEffect* MakeEffect300(const EffectPoint& position, float, float scale, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect301(const EffectPoint& position, float, float scale, float) {
  return Marker(__func__, position, scale);
}
// Has the parameter types of 300 and 301 but uses none of its floats: (p, 45, 2, 1) gives scale 1
// here, where 300 gives 2.
CEffect* MakeEffect302(const EffectPoint& position, float, float, float) { return Marker(__func__, position, 1.0f); }
// The overload with seven parameters. The scale is the third argument, and the ints are the fifth
// and sixth.
CEffect* MakeEffect400(const EffectPoint& position, float, float scale, float, int, int, float) {
  return Marker(__func__, position, scale);
}
// The overload with eight parameters: one more float stands before the two ints. The number of
// arguments selects the overload. Both log "MakeEffect400", so the log does not tell which one was
// called.
CEffect* MakeEffect400(const EffectPoint& position, float, float scale, float, float, int, int, float) {
  return Marker(__func__, position, scale);
}
// The second point is dropped: the marker is placed at the first point and nothing is drawn
// towards the other. 502, 504 and 505 take the same parameters.
CEffect* MakeEffect500(const EffectPoint& position, const EffectPoint&, float scale) {
  return Marker(__func__, position, scale);
}
// The radius is used as the scale without conversion, so a radius of 3 gives a marker of scale 3.
CEffect* MakeEffect501(const EffectPoint& position, float radius) { return Marker(__func__, position, radius); }
// The extra int only selects this overload; position, radius and logged name are treated as in the
// form without it.
CEffect* MakeEffect501(const EffectPoint& position, float radius, int) { return Marker(__func__, position, radius); }
CEffect* MakeEffect502(const EffectPoint& position, const EffectPoint&, float scale) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect504(const EffectPoint& position, const EffectPoint&, float scale) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect505(const EffectPoint& position, const EffectPoint&, float scale) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect509(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Same parameter list as the seven-parameter MakeEffect400, with the scale third: (p, 10, 2, 1, 0,
// 0, 1) gives scale 2.
CEffect* MakeEffect600(const EffectPoint& position, float, float scale, float, int, int, float) {
  return Marker(__func__, position, scale);
}
// As with MakeEffect400, the longer overload adds a float in fourth or fifth place, and both forms
// log the same name.
CEffect* MakeEffect600(const EffectPoint& position, float, float scale, float, float, int, int, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect802(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect1100(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect1101(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect1102(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2100(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2101(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2102(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2103(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2104(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2105(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2300(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2301(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2302(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2310(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2311(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2320(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2330(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2340(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2341(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2350(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2500(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2502(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2503(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect2504(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2505(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// The int behind the scale is not read, so any value gives the same marker.
CEffect* MakeEffect2506(const EffectPoint& position, float scale, int) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2509(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2510(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect2512(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// Scale second, then the colour and an int, both unread: the marker does not take on the requested
// colour.
CEffect* MakeEffect10000(const EffectPoint& position, float scale, D3DCOLOR, int) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect10006(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13706(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13707(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13708(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13709(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13710(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13753(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13754(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13755(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13756(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13757(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13758(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13759(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13760(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13761(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13764(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13767(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13772(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13775(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13779(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13780(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
// The same start as MakeEffect10000 but without the trailing int; the colour is dropped here too.
CEffect* MakeEffect13781(const EffectPoint& position, float scale, D3DCOLOR) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect13784(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// Takes an int that its neighbours 13784 and 13786 do not have. It is ignored, so the three build
// the same marker from the same position and scale.
CEffect* MakeEffect13785(const EffectPoint& position, float scale, int) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13786(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13787(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13788(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13789(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13790(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13791(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13792(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// The scale moves to third place here, behind an unnamed float, whereas 13792 has it second. Both
// are floats, so a call with the two exchanged compiles without complaint and scales the marker by
// the wrong number.
CEffect* MakeEffect13793(const EffectPoint& position, float, float scale, float) {
  return Marker(__func__, position, scale);
}
// 13794 to 13797 take the scale as their last argument: (p, 30, 1.5) gives scale 1.5, and the 30
// is lost.
CEffect* MakeEffect13794(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13795(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13796(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13797(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13801(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13802(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// The overload with five floats behind the scale, none of them read.
CEffect* MakeEffect13803(const EffectPoint& position, float scale, float, float, float, float, float) {
  return Marker(__func__, position, scale);
}
// The overload with six floats behind the scale. A single float more or less in a call switches
// between the two; the marker and the logged name stay the same, so such a slip does not show in
// the log.
CEffect* MakeEffect13803(const EffectPoint& position, float scale, float, float, float, float, float, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect13806(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect13809(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// The scale is third here but second in 13809 and 13811, so a call copied from one of those needs
// its arguments reordered.
CEffect* MakeEffect13810(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
// The int and the float behind the scale are unread: (p, 2, 7, 0.5) gives scale 2.
CEffect* MakeEffect13811(const EffectPoint& position, float scale, int, float) {
  return Marker(__func__, position, scale);
}
CEffect* MakeEffect13814(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect13815(const EffectRequest& request) { return Marker(__func__, request.position, request.scale); }
CEffect* MakeEffect20010(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20011(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// The int is dropped, as in 20031, so (p, 1, 0) and (p, 1, 9) build equal markers.
CEffect* MakeEffect20030(const EffectPoint& position, float scale, int) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20031(const EffectPoint& position, float scale, int) { return Marker(__func__, position, scale); }
// An unread float precedes the scale, unlike in 20050 and 20051: (p, 90, 2) gives scale 2.
CEffect* MakeEffect20042(const EffectPoint& position, float, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20050(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20051(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20071(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20072(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect20432(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect30001(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect30002(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect30000(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect30020(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
CEffect* MakeEffect30021(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
// Like the other creators it adds no null test of its own, so a failed allocation in Marker
// reaches the caller as null.
CEffect* MakeEffect40000(const EffectPoint& position, float scale) { return Marker(__func__, position, scale); }
