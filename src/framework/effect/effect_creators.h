// The creators of the effect library that the dispatcher reaches, each with the values it is
// given. Until the effect library builds an effect, its creator (or its class) shows the
// marker effect at the position, so a number asked for is seen on screen.
//
// Creators that take the whole request read from it what they need; the others take the
// request's fields and constants in the order listed. A few creators are reached with two
// argument lists (a second size for the stronger forms, a flag only some numbers pass): those
// have two overloads.
#pragma once

#include <new>

#include "framework/effect/effect_dispatcher.h"
#include "platform/gpu/d3d9_types.h"

using EffectPoint = D3DXVECTOR3;

// Spells.
CEffect* MakeEffect99(const EffectRequest& request);
// The request comes in by const reference, so a creator can read it but not change it. The
// reference holds good only for the length of the call: an effect that lives on after its creator
// returns must copy out the values it needs, because a const reference may be bound to a
// temporary. Creators with this parameter list share one function type, so a table row bound to
// the wrong one of them still compiles.
CEffect* MakeEffect100(const EffectRequest& request);
CEffect* MakeEffect101(const EffectRequest& request);
CEffect* MakeEffect102(const EffectRequest& request);
CEffect* MakeEffect111(const EffectRequest& request);
CEffect* MakeEffect112(const EffectRequest& request);
CEffect* MakeEffect120(const EffectRequest& request);
CEffect* MakeEffect121(const EffectRequest& request);
CEffect* MakeEffect122(const EffectRequest& request);
CEffect* MakeEffect130(const EffectRequest& request);
CEffect* MakeEffect131(const EffectRequest& request);
CEffect* MakeEffect132(const EffectRequest& request);
CEffect* MakeEffect507(const EffectRequest& request);
CEffect* MakeEffect508(const EffectRequest& request);
// The last argument is a whole point, where 701 to 703 have a float in that place and 704 to 706
// an int. That is why 700 has a parameter list of its own in the table. Position, target and arc
// have the same type, so the compiler accepts them in any order; only the order written here tells
// them apart.
CEffect* MakeEffect700(const EffectPoint& position, const EffectPoint& target, float scale, float param1,
                       const EffectPoint& arc);
// 701, 702 and 703 share this list: two points, then three floats. Giving scale, param1 and param2
// in the wrong order is not caught by the compiler, nor is swapping the two points, so a call has
// to be checked against the names here.
CEffect* MakeEffect701(const EffectPoint& position, const EffectPoint& target, float scale, float param1, float param2);
CEffect* MakeEffect702(const EffectPoint& position, const EffectPoint& target, float scale, float param1, float param2);
CEffect* MakeEffect703(const EffectPoint& position, const EffectPoint& target, float scale, float param1, float param2);
// From 704 to 706 the fifth argument is an int that picks a variant, not the float param2 of 701
// to 703. The language converts between the two without an error: a float 1.9 passed here arrives
// as variant 1, and a variant 2 passed to 703 arrives as 2.0. Moving a number from one group to
// the other therefore means checking this argument by hand.
CEffect* MakeEffect704(const EffectPoint& position, const EffectPoint& target, float scale, float param1, int variant);
CEffect* MakeEffect705(const EffectPoint& position, const EffectPoint& target, float scale, float param1, int variant);
CEffect* MakeEffect706(const EffectPoint& position, const EffectPoint& target, float scale, float param1, int variant);
CEffect* MakeEffect1000(const EffectRequest& request);
CEffect* MakeEffect1001(const EffectRequest& request);
// Kind and variant are neighbouring ints, so swapping them compiles. Kind comes first: (position,
// 1.0, 2, 0) means kind 2, variant 0. MakeEffect13785 has no kind and takes its variant straight
// after the scale, so arguments copied from one to the other land in the wrong place or fail to
// compile.
CEffect* MakeEffect1200(const EffectPoint& position, float scale, int kind, int variant);
CEffect* MakeEffect1301(const EffectPoint& position, float scale);
CEffect* MakeEffect1302(const EffectRequest& request);
CEffect* MakeEffect1400(const EffectRequest& request);
CEffect* MakeEffect1401(const EffectRequest& request);
CEffect* MakeEffect2000(const EffectRequest& request);
CEffect* MakeEffect2001(const EffectRequest& request);
CEffect* MakeEffect2501(const EffectRequest& request);
CEffect* MakeEffect2508(const EffectRequest& request);
CEffect* MakeEffect2511(const EffectRequest& request);
CEffect* MakeEffect2513(const EffectRequest& request);
// The float after the position is param1 here, not a scale as in MakeEffect1301 and many others.
// Both have the function type (const EffectPoint&, float), so neither the compiler nor the table
// can tell them apart. Passing the request's scale here would build, but would hand over the wrong
// value.
CEffect* MakeEffect11004(const EffectPoint& position, float param1);
// 11005 and 11007 add a flag to the list that 11004 and 11006 take. An int passed for it becomes
// true for any value but zero, so 2 and 1 mean the same here; a number with more than two meanings
// cannot travel through this argument.
CEffect* MakeEffect11005(const EffectPoint& position, float param1, bool on);
CEffect* MakeEffect11006(const EffectPoint& position, float param1);
CEffect* MakeEffect11007(const EffectPoint& position, float param1, bool on);
CEffect* MakeEffect12000(const EffectRequest& request);
CEffect* MakeEffect13203(const EffectRequest& request);
CEffect* MakeEffect13204(const EffectRequest& request);
CEffect* MakeEffect13220(const EffectRequest& request);
CEffect* MakeEffect13300(const EffectRequest& request);
CEffect* MakeEffect13400(const EffectRequest& request);
CEffect* MakeEffect13500(const EffectRequest& request);
CEffect* MakeEffect13600(const EffectRequest& request);
CEffect* MakeEffect13716(const EffectRequest& request);
// Takes the whole request and two values that the dispatcher adds to it. D3DCOLOR is an unsigned
// 32-bit integer, and strong is an int, so the compiler accepts them in the wrong order as well.
// Colour comes first. Its top byte is alpha: 0xFFFF0000 is opaque red, while 0x00FF0000 has the
// same red with an alpha of zero.
CEffect* MakeEffect13717(const EffectRequest& request, D3DCOLOR colour, int strong);
CEffect* MakeEffect13719(const EffectRequest& request);
CEffect* MakeEffect13720(const EffectRequest& request);
CEffect* MakeEffect13721(const EffectRequest& request);
CEffect* MakeEffect13722(const EffectRequest& request);
// The flag stands beside the request because it is chosen by the call and not passed as one of the
// request's fields. That lets one creator serve calls that differ only in the flag. In the table
// the member has the same name as the function, as the numbered creators without a second overload
// do.
CEffect* SpawnLightningBurst(const EffectRequest& request, bool thrust);
CEffect* MakeEffect13725(const EffectRequest& request);
CEffect* MakeEffect13727(const EffectRequest& request);
CEffect* MakeEffect13730(const EffectRequest& request);
CEffect* MakeEffect13731(const EffectRequest& request);
CEffect* MakeEffect13732(const EffectRequest& request);
CEffect* MakeEffect13733(const EffectRequest& request);
CEffect* MakeEffect13734(const EffectRequest& request);
CEffect* MakeEffect13735(const EffectRequest& request);
CEffect* MakeEffect13736(const EffectRequest& request);
CEffect* MakeEffect13737(const EffectRequest& request);
CEffect* MakeEffect13738(const EffectRequest& request);
CEffect* MakeEffect13739(const EffectRequest& request);
CEffect* MakeEffect13740(const EffectRequest& request);
CEffect* MakeEffect13741(const EffectRequest& request);
CEffect* MakeEffect13742(const EffectRequest& request);
CEffect* MakeEffect13744(const EffectRequest& request);
CEffect* MakeEffect13745(const EffectRequest& request);
CEffect* MakeEffect13752(const EffectRequest& request);
// Colour comes straight after the point here, before the two floats. MakeEffect13763 and
// MakeEffect13781 have it last, and MakeEffect10000 has it after the scale. Because a float
// converts to D3DCOLOR and back without an error, a list in the wrong order builds and gives a
// meaningless colour: a size of 2.0 read as a colour is 0x00000002, almost black with zero alpha.
CEffect* SpawnSmokePuffs(const EffectPoint& point, D3DCOLOR colour, float size, float drift);
// Two floats come before the colour, one more than in MakeEffect13781. Leaving out param1 is an
// error, as there is no shorter overload of this creator, but swapping scale and param1 is not.
CEffect* MakeEffect13763(const EffectPoint& position, float scale, float param1, D3DCOLOR colour);
CEffect* MakeEffect13770(const EffectRequest& request);
CEffect* MakeEffect13773(const EffectRequest& request);
CEffect* MakeEffect13778(const EffectRequest& request);
CEffect* MakeEffect13782(const EffectRequest& request);
CEffect* MakeEffect13812(const EffectRequest& request);
CEffect* MakeEffect13813(const EffectRequest& request);
CEffect* MakeEffect13816(const EffectRequest& request);
// 20470 to 20472 take the same list as 701 to 703: position, target, scale, param1, param2. The
// types match exactly, so a table row could be bound to either group without complaint; the number
// in the name is the only check.
CEffect* MakeEffect20470(const EffectPoint& position, const EffectPoint& target, float scale, float param1,
                         float param2);
CEffect* MakeEffect20471(const EffectPoint& position, const EffectPoint& target, float scale, float param1,
                         float param2);
CEffect* MakeEffect20472(const EffectPoint& position, const EffectPoint& target, float scale, float param1,
                         float param2);
CEffect* MakeEffect30010(const EffectRequest& request);

// Skills and status.
CEffect* MakeEffect200(const EffectRequest& request);
CEffect* MakeEffect201(const EffectRequest& request);
// Direction comes before scale. Creators that have no direction take the scale in this second
// place, so adding a direction to a call means putting it in front of the scale, not after it.
// With (position, 0.5, 2.0, 1.0) the direction is 0.5, the scale 2.0 and param1 1.0.
CEffect* MakeEffect300(const EffectPoint& position, float direction, float scale, float param1);
CEffect* MakeEffect301(const EffectPoint& position, float direction, float scale, float param1);
// Same function type as 300 and 301, a point and three floats, but the names differ, so the
// arguments of those two should not be assumed to fit here. The order in which the dispatcher
// passes the three floats is the contract, and the type gives no help in checking it.
CEffect* MakeEffect302(const EffectPoint& position, float a, float b, float c);
// The shorter form, with seven arguments. Loud and big are neighbouring ints between two floats:
// swapping them compiles, and a float passed in their place loses its fraction. The number of
// arguments alone decides between this overload and the next, so a default value added to either
// one could make a seven-argument call match both.
CEffect* MakeEffect400(const EffectPoint& position, float direction, float scale, float param1, int loud, int big,
                       float reach);
// The longer form puts size in fourth place, between scale and param1, and moves the rest along by
// one. In (position, 0.0, 1.0, 1.5, 2.0, 1, 0, 3.0) size is 1.5, param1 is 2.0, loud is 1 and big
// is 0. Leaving out one argument by mistake is not an error: the call then has seven and quietly
// picks the shorter form, with the values after the gap read under other names.
CEffect* MakeEffect400(const EffectPoint& position, float direction, float scale, float size, float param1, int loud,
                       int big, float reach);
// Takes two points and no direction, so anything that depends on the heading has to come from the
// two points. When position and target are equal the difference between them is a zero vector,
// which has no direction to normalise. 502, 504 and 505 share this list.
CEffect* MakeEffect500(const EffectPoint& position, const EffectPoint& target, float scale);
// The float is a radius here and not a scale, though the type is the same as that of the many
// creators taking a position and a scale. A caller has to pass a length, not a multiplier.
CEffect* MakeEffect501(const EffectPoint& position, float radius);
// The flag is a separate overload and not a default argument. If blue were given a default value
// here while the two-argument form remained, a call such as MakeEffect501(position, 3.0f) would
// match both equally well and fail to compile. A struct cannot hold two members of one name, so
// the table calls this one MakeEffect501Blue.
CEffect* MakeEffect501(const EffectPoint& position, float radius, int blue);
CEffect* MakeEffect502(const EffectPoint& position, const EffectPoint& target, float scale);
CEffect* MakeEffect504(const EffectPoint& position, const EffectPoint& target, float scale);
CEffect* MakeEffect505(const EffectPoint& position, const EffectPoint& target, float scale);
CEffect* MakeEffect509(const EffectRequest& request);
// The list is the same as that of the shorter MakeEffect400, down to the order of loud, big and
// reach. The two can therefore be bound to each other's table rows without an error, and a change
// to the parameters of one is not carried over to the other.
CEffect* MakeEffect600(const EffectPoint& position, float direction, float scale, float param1, int loud, int big,
                       float reach);
// Mirrors the longer MakeEffect400, with size between scale and param1, and appears in the table
// as MakeEffect600Sized. There the parameter list of eight, not the name MakeEffect600, is what
// selects this overload when its address is taken.
CEffect* MakeEffect600(const EffectPoint& position, float direction, float scale, float size, float param1, int loud,
                       int big, float reach);
// A position and a scale is the commonest short list in this section. Since these creators have
// one function type between them, the table's type check proves only that the arguments fit, not
// that the row names the right effect. When adding or moving a row, compare the two names in it.
CEffect* MakeEffect802(const EffectPoint& position, float scale);
CEffect* MakeEffect1100(const EffectPoint& position, float scale);
CEffect* MakeEffect1101(const EffectPoint& position, float scale);
CEffect* MakeEffect1102(const EffectPoint& position, float scale);
CEffect* MakeEffect2100(const EffectRequest& request);
CEffect* MakeEffect2101(const EffectRequest& request);
CEffect* MakeEffect2102(const EffectRequest& request);
CEffect* MakeEffect2103(const EffectRequest& request);
CEffect* MakeEffect2104(const EffectRequest& request);
CEffect* MakeEffect2105(const EffectRequest& request);
CEffect* MakeEffect2300(const EffectPoint& position, float scale);
CEffect* MakeEffect2301(const EffectPoint& position, float scale);
CEffect* MakeEffect2302(const EffectPoint& position, float scale);
CEffect* MakeEffect2310(const EffectPoint& position, float scale);
CEffect* MakeEffect2311(const EffectPoint& position, float scale);
CEffect* MakeEffect2320(const EffectPoint& position, float scale);
CEffect* MakeEffect2330(const EffectPoint& position, float scale);
CEffect* MakeEffect2340(const EffectPoint& position, float scale);
CEffect* MakeEffect2341(const EffectPoint& position, float scale);
CEffect* MakeEffect2350(const EffectPoint& position, float scale);
// Takes the whole request although most of its neighbours take a position and a scale; 2503 and
// 2512 are the same. The number of an effect does not tell which list it has, so look up the
// declaration before writing a call or a row.
CEffect* MakeEffect2500(const EffectRequest& request);
CEffect* MakeEffect2502(const EffectPoint& position, float scale);
CEffect* MakeEffect2503(const EffectRequest& request);
CEffect* MakeEffect2504(const EffectPoint& position, float scale);
CEffect* MakeEffect2505(const EffectPoint& position, float scale);
// Count is an int, so a float given for it is cut towards zero: 2.9 becomes 2 and 0.9 becomes 0.
// Where a count is worked out from a float, round it before the call if the fraction matters.
CEffect* MakeEffect2506(const EffectPoint& position, float scale, int count);
CEffect* MakeEffect2509(const EffectPoint& position, float scale);
CEffect* MakeEffect2510(const EffectPoint& position, float scale);
CEffect* MakeEffect2512(const EffectRequest& request);
// Here the colour sits between the scale and the int, unlike MakeEffect13717, where the whole
// request comes first and carries the scale. Colour and strong convert to each other silently:
// swapped, a strong of 1 would be read as the colour 0x00000001.
CEffect* MakeEffect10000(const EffectPoint& position, float scale, D3DCOLOR colour, int strong);
// Its row in the table is not beside that of MakeEffect10000 but near the end, between
// CKesmaSkill7 and CSwordSkill. The members of EffectCreators follow the rows, so a list of
// initial values must follow the table's order and not the order of these declarations.
CEffect* MakeEffect10006(const EffectPoint& position, float scale);
CEffect* MakeEffect13706(const EffectRequest& request);
CEffect* MakeEffect13707(const EffectRequest& request);
CEffect* MakeEffect13708(const EffectRequest& request);
CEffect* MakeEffect13709(const EffectRequest& request);
CEffect* MakeEffect13710(const EffectRequest& request);
CEffect* MakeEffect13753(const EffectRequest& request);
CEffect* MakeEffect13754(const EffectRequest& request);
CEffect* MakeEffect13755(const EffectRequest& request);
CEffect* MakeEffect13756(const EffectRequest& request);
CEffect* MakeEffect13757(const EffectRequest& request);
CEffect* MakeEffect13758(const EffectRequest& request);
CEffect* MakeEffect13759(const EffectRequest& request);
CEffect* MakeEffect13760(const EffectRequest& request);
CEffect* MakeEffect13761(const EffectRequest& request);
CEffect* MakeEffect13764(const EffectRequest& request);
CEffect* MakeEffect13767(const EffectRequest& request);
CEffect* MakeEffect13772(const EffectRequest& request);
CEffect* MakeEffect13775(const EffectRequest& request);
CEffect* MakeEffect13779(const EffectRequest& request);
CEffect* MakeEffect13780(const EffectRequest& request);
// Has the scale and colour of MakeEffect10000 without the int that follows them there, so the two
// are not interchangeable in the table: the row would fail to compile, because the parameter lists
// differ in length.
CEffect* MakeEffect13781(const EffectPoint& position, float scale, D3DCOLOR colour);
CEffect* MakeEffect13784(const EffectPoint& position, float scale);
// Among its neighbours with a position and a scale only this one takes a variant. The type is that
// of MakeEffect2506, 20030 and 20031, where the same int is a count, so binding this row to one of
// those would turn a variant number into a quantity.
CEffect* MakeEffect13785(const EffectPoint& position, float scale, int variant);
CEffect* MakeEffect13786(const EffectPoint& position, float scale);
CEffect* MakeEffect13787(const EffectPoint& position, float scale);
CEffect* MakeEffect13788(const EffectPoint& position, float scale);
CEffect* MakeEffect13789(const EffectPoint& position, float scale);
CEffect* MakeEffect13790(const EffectPoint& position, float scale);
CEffect* MakeEffect13791(const EffectPoint& position, float scale);
CEffect* MakeEffect13792(const EffectPoint& position, float scale);
// Time comes last, after direction and scale. The four creators below it, 13794 to 13797, have the
// same list without it, so an argument list can be shortened by dropping the end. The three floats
// have one type, and their order is not checked.
CEffect* MakeEffect13793(const EffectPoint& position, float direction, float scale, float time);
CEffect* MakeEffect13794(const EffectPoint& position, float direction, float scale);
CEffect* MakeEffect13795(const EffectPoint& position, float direction, float scale);
CEffect* MakeEffect13796(const EffectPoint& position, float direction, float scale);
CEffect* MakeEffect13797(const EffectPoint& position, float direction, float scale);
CEffect* MakeEffect13801(const EffectPoint& position, float scale);
CEffect* MakeEffect13802(const EffectPoint& position, float scale);
// Seven arguments: the position, the scale and five more floats. With nothing but floats after the
// position, the types give no hint when one value is missing or out of place; the count of
// arguments and their order carry the whole meaning.
CEffect* MakeEffect13803(const EffectPoint& position, float scale, float a, float b, float c, float d, float e);
// The size goes in directly after the scale, before the other five floats, and not at the end. A
// call meant for this form that leaves one float out still compiles, because it then fits the
// shorter overload: size would be read there as a, and the values after it would shift by one.
// Count eight arguments when changing such a call. The table calls this form MakeEffect13803Sized.
CEffect* MakeEffect13803(const EffectPoint& position, float scale, float size, float a, float b, float c, float d,
                         float e);
CEffect* MakeEffect13806(const EffectPoint& position, float scale);
CEffect* MakeEffect13809(const EffectPoint& position, float scale);
CEffect* MakeEffect13810(const EffectPoint& position, float direction, float scale);
// An int stands between two floats. Swapping count and rate compiles and changes both values:
// (position, 1.0, 3, 0.5) means a count of 3 and a rate of 0.5, but (position, 1.0, 0.5, 3) gives
// a count of 0, since 0.5 is cut, and a rate of 3.0.
CEffect* MakeEffect13811(const EffectPoint& position, float scale, int count, float rate);
CEffect* MakeEffect13814(const EffectRequest& request);
CEffect* MakeEffect13815(const EffectRequest& request);
CEffect* MakeEffect20010(const EffectPoint& position, float scale);
CEffect* MakeEffect20011(const EffectPoint& position, float scale);
// 20030 and 20031 take a count after the scale, while 20010 and 20011 above stop at the scale. The
// int is signed, so zero and negative values can be passed and the type does not exclude them.
CEffect* MakeEffect20030(const EffectPoint& position, float scale, int count);
CEffect* MakeEffect20031(const EffectPoint& position, float scale, int count);
CEffect* MakeEffect20042(const EffectPoint& position, float direction, float scale);
CEffect* MakeEffect20050(const EffectPoint& position, float scale);
CEffect* MakeEffect20051(const EffectPoint& position, float scale);
CEffect* MakeEffect20071(const EffectPoint& position, float scale);
CEffect* MakeEffect20072(const EffectPoint& position, float scale);
CEffect* MakeEffect20432(const EffectPoint& position, float scale);
// The table row of this creator stands apart from those of 30001 and 30002: it is the last but
// one, just before MakeSmokeMarker. As with MakeEffect10006, go by the rows and not by this list
// when the order of the members matters.
CEffect* MakeEffect30000(const EffectPoint& position, float scale);
CEffect* MakeEffect30001(const EffectPoint& position, float scale);
CEffect* MakeEffect30002(const EffectPoint& position, float scale);
// Ground fire and smoke (kept by the caller) and the bubbles.
CEffect* MakeEffect30020(const EffectPoint& position, float scale);
CEffect* MakeEffect30021(const EffectPoint& position, float scale);
CEffect* MakeEffect40000(const EffectPoint& position, float scale);

namespace efEffect::stand_in {

// Classes the dispatcher constructs itself. Until the effect library builds them each one is
// the marker at its position; their constructors take what the dispatcher passes. They live
// in a namespace of their own: the library's real classes have the same names, and one name
// with two definitions in one program would be undefined behaviour.
class CGlaciation : public CStandInMarker {
 public:
  // Position and scale go on to the marker unchanged, and the third value is fixed at 1.0, as it
  // is in the other three classes here. The constructor is defined inside the class and so is
  // implicitly inline, which lets the header be included in several source files without a
  // duplicate definition at link time.
  CGlaciation(const EffectPoint& position, float scale) : CStandInMarker(position, scale, 1.0f) {}
};
class CWindSonic : public CStandInMarker {
 public:
  // The two ints have no names because the marker does not use them, which also avoids warnings
  // about unused parameters. They must stay in the list: NewEffect passes on whatever the table
  // row declares, and without them the construction from (position, 2.0, 3, 1) would not compile.
  // In that example the marker gets scale 2.0, and 3 and 1 are dropped.
  CWindSonic(const EffectPoint& position, float scale, int, int) : CStandInMarker(position, scale, 1.0f) {}
};
// Takes two floats, of which only the first reaches the marker. A class that replaces this one can
// keep the table's member and parameter list as they are, provided its constructor accepts the
// same four arguments; only the bound entry in the row has to name the new class.
class CKesmaSkill7 : public CStandInMarker {
 public:
  // The scale is the first float. With (position, 1.5, 4.0, 2) the marker gets scale 1.5, and 4.0
  // and 2 have no effect. Compare CSwordSkill, where the scale is the second float.
  CKesmaSkill7(const EffectPoint& position, float scale, float, int) : CStandInMarker(position, scale, 1.0f) {}
};
// The only one of the four classes whose scale does not come straight after the position. Its
// table row shows three floats without names, so this constructor is the place to see which of
// them is which.
class CSwordSkill : public CStandInMarker {
 public:
  // The first float is skipped and the second is the scale: from (position, 0.5, 2.0, 3.0, 1) the
  // marker takes scale 2.0 and drops 0.5, 3.0 and 1. Moving the name to the first float would
  // still compile, as the types are the same, but the marker would then be drawn with a value that
  // is not its scale.
  CSwordSkill(const EffectPoint& position, float, float scale, float, int) : CStandInMarker(position, scale, 1.0f) {}
};

}  // namespace efEffect::stand_in

// Allocates and constructs an effect class; null when the memory cannot be had.
template <class T, class... A>
CEffect* NewEffect(A... args) {
  // T is named in the table row, and A is worked out from the type of the pointer the row is bound
  // to. For CGlaciation that is (const EffectPoint&, float), so the position passes by reference;
  // in a direct call A would be deduced by value and the point copied. With std::nothrow a failed
  // allocation gives null and the constructor does not run, so callers must allow for null. An
  // exception thrown by the constructor itself would still get out. T must derive from CEffect for
  // the return to compile.
  return new (std::nothrow) T(args...);
}

// Every creator and class the dispatcher reaches: X(member, what the member is bound to,
// (parameter types)).
#define VOSTREL_EFFECT_CREATORS(X)                                                                                \
  X(MakeEffect99, MakeEffect99, (const EffectRequest&))                                                           \
  X(MakeEffect100, MakeEffect100, (const EffectRequest&))                                                         \
  X(MakeEffect101, MakeEffect101, (const EffectRequest&))                                                         \
  X(MakeEffect102, MakeEffect102, (const EffectRequest&))                                                         \
  X(MakeEffect111, MakeEffect111, (const EffectRequest&))                                                         \
  X(MakeEffect112, MakeEffect112, (const EffectRequest&))                                                         \
  X(MakeEffect120, MakeEffect120, (const EffectRequest&))                                                         \
  X(MakeEffect121, MakeEffect121, (const EffectRequest&))                                                         \
  X(MakeEffect122, MakeEffect122, (const EffectRequest&))                                                         \
  X(MakeEffect130, MakeEffect130, (const EffectRequest&))                                                         \
  X(MakeEffect131, MakeEffect131, (const EffectRequest&))                                                         \
  X(MakeEffect132, MakeEffect132, (const EffectRequest&))                                                         \
  X(MakeEffect507, MakeEffect507, (const EffectRequest&))                                                         \
  X(MakeEffect508, MakeEffect508, (const EffectRequest&))                                                         \
  X(MakeEffect700, MakeEffect700, (const EffectPoint&, const EffectPoint&, float, float, const EffectPoint&))     \
  X(MakeEffect701, MakeEffect701, (const EffectPoint&, const EffectPoint&, float, float, float))                  \
  X(MakeEffect702, MakeEffect702, (const EffectPoint&, const EffectPoint&, float, float, float))                  \
  X(MakeEffect703, MakeEffect703, (const EffectPoint&, const EffectPoint&, float, float, float))                  \
  X(MakeEffect704, MakeEffect704, (const EffectPoint&, const EffectPoint&, float, float, int))                    \
  X(MakeEffect705, MakeEffect705, (const EffectPoint&, const EffectPoint&, float, float, int))                    \
  X(MakeEffect706, MakeEffect706, (const EffectPoint&, const EffectPoint&, float, float, int))                    \
  X(MakeEffect1000, MakeEffect1000, (const EffectRequest&))                                                       \
  X(MakeEffect1001, MakeEffect1001, (const EffectRequest&))                                                       \
  X(MakeEffect1200, MakeEffect1200, (const EffectPoint&, float, int, int))                                        \
  X(MakeEffect1301, MakeEffect1301, (const EffectPoint&, float))                                                  \
  X(MakeEffect1302, MakeEffect1302, (const EffectRequest&))                                                       \
  X(MakeEffect1400, MakeEffect1400, (const EffectRequest&))                                                       \
  X(MakeEffect1401, MakeEffect1401, (const EffectRequest&))                                                       \
  X(MakeEffect2000, MakeEffect2000, (const EffectRequest&))                                                       \
  X(MakeEffect2001, MakeEffect2001, (const EffectRequest&))                                                       \
  X(MakeEffect2501, MakeEffect2501, (const EffectRequest&))                                                       \
  X(MakeEffect2508, MakeEffect2508, (const EffectRequest&))                                                       \
  X(MakeEffect2511, MakeEffect2511, (const EffectRequest&))                                                       \
  X(MakeEffect2513, MakeEffect2513, (const EffectRequest&))                                                       \
  X(MakeEffect11004, MakeEffect11004, (const EffectPoint&, float))                                                \
  X(MakeEffect11005, MakeEffect11005, (const EffectPoint&, float, bool))                                          \
  X(MakeEffect11006, MakeEffect11006, (const EffectPoint&, float))                                                \
  X(MakeEffect11007, MakeEffect11007, (const EffectPoint&, float, bool))                                          \
  X(MakeEffect12000, MakeEffect12000, (const EffectRequest&))                                                     \
  X(MakeEffect13203, MakeEffect13203, (const EffectRequest&))                                                     \
  X(MakeEffect13204, MakeEffect13204, (const EffectRequest&))                                                     \
  X(MakeEffect13220, MakeEffect13220, (const EffectRequest&))                                                     \
  X(MakeEffect13300, MakeEffect13300, (const EffectRequest&))                                                     \
  X(MakeEffect13400, MakeEffect13400, (const EffectRequest&))                                                     \
  X(MakeEffect13500, MakeEffect13500, (const EffectRequest&))                                                     \
  X(MakeEffect13600, MakeEffect13600, (const EffectRequest&))                                                     \
  X(MakeEffect13716, MakeEffect13716, (const EffectRequest&))                                                     \
  X(MakeEffect13717, MakeEffect13717, (const EffectRequest&, D3DCOLOR, int))                                      \
  X(MakeEffect13719, MakeEffect13719, (const EffectRequest&))                                                     \
  X(MakeEffect13720, MakeEffect13720, (const EffectRequest&))                                                     \
  X(MakeEffect13721, MakeEffect13721, (const EffectRequest&))                                                     \
  X(MakeEffect13722, MakeEffect13722, (const EffectRequest&))                                                     \
  X(SpawnLightningBurst, SpawnLightningBurst, (const EffectRequest&, bool))                                       \
  X(MakeEffect13725, MakeEffect13725, (const EffectRequest&))                                                     \
  X(MakeEffect13727, MakeEffect13727, (const EffectRequest&))                                                     \
  X(MakeEffect13730, MakeEffect13730, (const EffectRequest&))                                                     \
  X(MakeEffect13731, MakeEffect13731, (const EffectRequest&))                                                     \
  X(MakeEffect13732, MakeEffect13732, (const EffectRequest&))                                                     \
  X(MakeEffect13733, MakeEffect13733, (const EffectRequest&))                                                     \
  X(MakeEffect13734, MakeEffect13734, (const EffectRequest&))                                                     \
  X(MakeEffect13735, MakeEffect13735, (const EffectRequest&))                                                     \
  X(MakeEffect13736, MakeEffect13736, (const EffectRequest&))                                                     \
  X(MakeEffect13737, MakeEffect13737, (const EffectRequest&))                                                     \
  X(MakeEffect13738, MakeEffect13738, (const EffectRequest&))                                                     \
  X(MakeEffect13739, MakeEffect13739, (const EffectRequest&))                                                     \
  X(MakeEffect13740, MakeEffect13740, (const EffectRequest&))                                                     \
  X(MakeEffect13741, MakeEffect13741, (const EffectRequest&))                                                     \
  X(MakeEffect13742, MakeEffect13742, (const EffectRequest&))                                                     \
  X(MakeEffect13744, MakeEffect13744, (const EffectRequest&))                                                     \
  X(MakeEffect13745, MakeEffect13745, (const EffectRequest&))                                                     \
  X(MakeEffect13752, MakeEffect13752, (const EffectRequest&))                                                     \
  X(SpawnSmokePuffs, SpawnSmokePuffs, (const EffectPoint&, D3DCOLOR, float, float))                               \
  X(MakeEffect13763, MakeEffect13763, (const EffectPoint&, float, float, D3DCOLOR))                               \
  X(MakeEffect13770, MakeEffect13770, (const EffectRequest&))                                                     \
  X(MakeEffect13773, MakeEffect13773, (const EffectRequest&))                                                     \
  X(MakeEffect13778, MakeEffect13778, (const EffectRequest&))                                                     \
  X(MakeEffect13782, MakeEffect13782, (const EffectRequest&))                                                     \
  X(MakeEffect13812, MakeEffect13812, (const EffectRequest&))                                                     \
  X(MakeEffect13813, MakeEffect13813, (const EffectRequest&))                                                     \
  X(MakeEffect13816, MakeEffect13816, (const EffectRequest&))                                                     \
  X(MakeEffect20470, MakeEffect20470, (const EffectPoint&, const EffectPoint&, float, float, float))              \
  X(MakeEffect20471, MakeEffect20471, (const EffectPoint&, const EffectPoint&, float, float, float))              \
  X(MakeEffect20472, MakeEffect20472, (const EffectPoint&, const EffectPoint&, float, float, float))              \
  X(MakeEffect30010, MakeEffect30010, (const EffectRequest&))                                                     \
  X(MakeEffect200, MakeEffect200, (const EffectRequest&))                                                         \
  X(MakeEffect201, MakeEffect201, (const EffectRequest&))                                                         \
  X(MakeEffect300, MakeEffect300, (const EffectPoint&, float, float, float))                                      \
  X(MakeEffect301, MakeEffect301, (const EffectPoint&, float, float, float))                                      \
  X(MakeEffect302, MakeEffect302, (const EffectPoint&, float, float, float))                                      \
  X(MakeEffect400, MakeEffect400, (const EffectPoint&, float, float, float, int, int, float))                     \
  X(MakeEffect400Sized, MakeEffect400, (const EffectPoint&, float, float, float, float, int, int, float))         \
  X(MakeEffect500, MakeEffect500, (const EffectPoint&, const EffectPoint&, float))                                \
  X(MakeEffect501, MakeEffect501, (const EffectPoint&, float))                                                    \
  X(MakeEffect501Blue, MakeEffect501, (const EffectPoint&, float, int))                                           \
  X(MakeEffect502, MakeEffect502, (const EffectPoint&, const EffectPoint&, float))                                \
  X(MakeEffect504, MakeEffect504, (const EffectPoint&, const EffectPoint&, float))                                \
  X(MakeEffect505, MakeEffect505, (const EffectPoint&, const EffectPoint&, float))                                \
  X(MakeEffect509, MakeEffect509, (const EffectRequest&))                                                         \
  X(MakeEffect600, MakeEffect600, (const EffectPoint&, float, float, float, int, int, float))                     \
  X(MakeEffect600Sized, MakeEffect600, (const EffectPoint&, float, float, float, float, int, int, float))         \
  X(MakeEffect802, MakeEffect802, (const EffectPoint&, float))                                                    \
  X(MakeEffect1100, MakeEffect1100, (const EffectPoint&, float))                                                  \
  X(MakeEffect1101, MakeEffect1101, (const EffectPoint&, float))                                                  \
  X(MakeEffect1102, MakeEffect1102, (const EffectPoint&, float))                                                  \
  X(MakeEffect2100, MakeEffect2100, (const EffectRequest&))                                                       \
  X(MakeEffect2101, MakeEffect2101, (const EffectRequest&))                                                       \
  X(MakeEffect2102, MakeEffect2102, (const EffectRequest&))                                                       \
  X(MakeEffect2103, MakeEffect2103, (const EffectRequest&))                                                       \
  X(MakeEffect2104, MakeEffect2104, (const EffectRequest&))                                                       \
  X(MakeEffect2105, MakeEffect2105, (const EffectRequest&))                                                       \
  X(MakeEffect2300, MakeEffect2300, (const EffectPoint&, float))                                                  \
  X(MakeEffect2301, MakeEffect2301, (const EffectPoint&, float))                                                  \
  X(MakeEffect2302, MakeEffect2302, (const EffectPoint&, float))                                                  \
  X(MakeEffect2310, MakeEffect2310, (const EffectPoint&, float))                                                  \
  X(MakeEffect2311, MakeEffect2311, (const EffectPoint&, float))                                                  \
  X(MakeEffect2320, MakeEffect2320, (const EffectPoint&, float))                                                  \
  X(MakeEffect2330, MakeEffect2330, (const EffectPoint&, float))                                                  \
  X(MakeEffect2340, MakeEffect2340, (const EffectPoint&, float))                                                  \
  X(MakeEffect2341, MakeEffect2341, (const EffectPoint&, float))                                                  \
  X(MakeEffect2350, MakeEffect2350, (const EffectPoint&, float))                                                  \
  X(MakeEffect2500, MakeEffect2500, (const EffectRequest&))                                                       \
  X(MakeEffect2502, MakeEffect2502, (const EffectPoint&, float))                                                  \
  X(MakeEffect2503, MakeEffect2503, (const EffectRequest&))                                                       \
  X(MakeEffect2504, MakeEffect2504, (const EffectPoint&, float))                                                  \
  X(MakeEffect2505, MakeEffect2505, (const EffectPoint&, float))                                                  \
  X(MakeEffect2506, MakeEffect2506, (const EffectPoint&, float, int))                                             \
  X(MakeEffect2509, MakeEffect2509, (const EffectPoint&, float))                                                  \
  X(MakeEffect2510, MakeEffect2510, (const EffectPoint&, float))                                                  \
  X(MakeEffect2512, MakeEffect2512, (const EffectRequest&))                                                       \
  X(MakeEffect10000, MakeEffect10000, (const EffectPoint&, float, D3DCOLOR, int))                                 \
  X(MakeEffect13706, MakeEffect13706, (const EffectRequest&))                                                     \
  X(MakeEffect13707, MakeEffect13707, (const EffectRequest&))                                                     \
  X(MakeEffect13708, MakeEffect13708, (const EffectRequest&))                                                     \
  X(MakeEffect13709, MakeEffect13709, (const EffectRequest&))                                                     \
  X(MakeEffect13710, MakeEffect13710, (const EffectRequest&))                                                     \
  X(MakeEffect13753, MakeEffect13753, (const EffectRequest&))                                                     \
  X(MakeEffect13754, MakeEffect13754, (const EffectRequest&))                                                     \
  X(MakeEffect13755, MakeEffect13755, (const EffectRequest&))                                                     \
  X(MakeEffect13756, MakeEffect13756, (const EffectRequest&))                                                     \
  X(MakeEffect13757, MakeEffect13757, (const EffectRequest&))                                                     \
  X(MakeEffect13758, MakeEffect13758, (const EffectRequest&))                                                     \
  X(MakeEffect13759, MakeEffect13759, (const EffectRequest&))                                                     \
  X(MakeEffect13760, MakeEffect13760, (const EffectRequest&))                                                     \
  X(MakeEffect13761, MakeEffect13761, (const EffectRequest&))                                                     \
  X(MakeEffect13764, MakeEffect13764, (const EffectRequest&))                                                     \
  X(MakeEffect13767, MakeEffect13767, (const EffectRequest&))                                                     \
  X(MakeEffect13772, MakeEffect13772, (const EffectRequest&))                                                     \
  X(MakeEffect13775, MakeEffect13775, (const EffectRequest&))                                                     \
  X(MakeEffect13779, MakeEffect13779, (const EffectRequest&))                                                     \
  X(MakeEffect13780, MakeEffect13780, (const EffectRequest&))                                                     \
  X(MakeEffect13781, MakeEffect13781, (const EffectPoint&, float, D3DCOLOR))                                      \
  X(MakeEffect13784, MakeEffect13784, (const EffectPoint&, float))                                                \
  X(MakeEffect13785, MakeEffect13785, (const EffectPoint&, float, int))                                           \
  X(MakeEffect13786, MakeEffect13786, (const EffectPoint&, float))                                                \
  X(MakeEffect13787, MakeEffect13787, (const EffectPoint&, float))                                                \
  X(MakeEffect13788, MakeEffect13788, (const EffectPoint&, float))                                                \
  X(MakeEffect13789, MakeEffect13789, (const EffectPoint&, float))                                                \
  X(MakeEffect13790, MakeEffect13790, (const EffectPoint&, float))                                                \
  X(MakeEffect13791, MakeEffect13791, (const EffectPoint&, float))                                                \
  X(MakeEffect13792, MakeEffect13792, (const EffectPoint&, float))                                                \
  X(MakeEffect13793, MakeEffect13793, (const EffectPoint&, float, float, float))                                  \
  X(MakeEffect13794, MakeEffect13794, (const EffectPoint&, float, float))                                         \
  X(MakeEffect13795, MakeEffect13795, (const EffectPoint&, float, float))                                         \
  X(MakeEffect13796, MakeEffect13796, (const EffectPoint&, float, float))                                         \
  X(MakeEffect13797, MakeEffect13797, (const EffectPoint&, float, float))                                         \
  X(MakeEffect13801, MakeEffect13801, (const EffectPoint&, float))                                                \
  X(MakeEffect13802, MakeEffect13802, (const EffectPoint&, float))                                                \
  X(MakeEffect13803, MakeEffect13803, (const EffectPoint&, float, float, float, float, float, float))             \
  X(MakeEffect13803Sized, MakeEffect13803, (const EffectPoint&, float, float, float, float, float, float, float)) \
  X(MakeEffect13806, MakeEffect13806, (const EffectPoint&, float))                                                \
  X(MakeEffect13809, MakeEffect13809, (const EffectPoint&, float))                                                \
  X(MakeEffect13810, MakeEffect13810, (const EffectPoint&, float, float))                                         \
  X(MakeEffect13811, MakeEffect13811, (const EffectPoint&, float, int, float))                                    \
  X(MakeEffect13814, MakeEffect13814, (const EffectRequest&))                                                     \
  X(MakeEffect13815, MakeEffect13815, (const EffectRequest&))                                                     \
  X(MakeEffect20010, MakeEffect20010, (const EffectPoint&, float))                                                \
  X(MakeEffect20011, MakeEffect20011, (const EffectPoint&, float))                                                \
  X(MakeEffect20030, MakeEffect20030, (const EffectPoint&, float, int))                                           \
  X(MakeEffect20031, MakeEffect20031, (const EffectPoint&, float, int))                                           \
  X(MakeEffect20042, MakeEffect20042, (const EffectPoint&, float, float))                                         \
  X(MakeEffect20050, MakeEffect20050, (const EffectPoint&, float))                                                \
  X(MakeEffect20051, MakeEffect20051, (const EffectPoint&, float))                                                \
  X(MakeEffect20071, MakeEffect20071, (const EffectPoint&, float))                                                \
  X(MakeEffect20072, MakeEffect20072, (const EffectPoint&, float))                                                \
  X(MakeEffect20432, MakeEffect20432, (const EffectPoint&, float))                                                \
  X(MakeEffect30001, MakeEffect30001, (const EffectPoint&, float))                                                \
  X(MakeEffect30002, MakeEffect30002, (const EffectPoint&, float))                                                \
  X(MakeEffect30020, MakeEffect30020, (const EffectPoint&, float))                                                \
  X(MakeEffect30021, MakeEffect30021, (const EffectPoint&, float))                                                \
  X(MakeEffect40000, MakeEffect40000, (const EffectPoint&, float))                                                \
  X(CGlaciation, NewEffect<efEffect::stand_in::CGlaciation>, (const EffectPoint&, float))                                   \
  X(CWindSonic, NewEffect<efEffect::stand_in::CWindSonic>, (const EffectPoint&, float, int, int))                           \
  X(CKesmaSkill7, NewEffect<efEffect::stand_in::CKesmaSkill7>, (const EffectPoint&, float, float, int))                     \
  X(MakeEffect10006, MakeEffect10006, (const EffectPoint&, float))                                                \
  X(CSwordSkill, NewEffect<efEffect::stand_in::CSwordSkill>, (const EffectPoint&, float, float, float, int))                \
  X(MakeEffect30000, MakeEffect30000, (const EffectPoint&, float))                                                          \
  X(MakeSmokeMarker, MakeSmokeMarker, (const EffectPoint&, float, float))

// What the dispatcher calls: in the running program the creators above (EffectLibrary());
// a test may hand the dispatcher a set of its own.
struct EffectCreators {
// Turns one row into one function pointer member and ignores the bound entry, which matters only
// where a set is filled. Params is written with its own parentheses, so its commas do not split
// the macro's arguments and it can follow (*member) directly. The row for MakeEffect501Blue
// becomes CEffect* (*MakeEffect501Blue)(const EffectPoint&, float, int). The helper is undefined
// right after use, while the table itself stays available to other code that expands it.
#define VOSTREL_EFFECT_CREATOR_MEMBER(member, bound, params) CEffect*(*member)params;
  // Declares the members in row order, so moving a row moves the member, and initial values given
  // by position must move with it. PlaySoundCue is written by hand after the rows because it
  // returns an int and not a CEffect*. The members have no default values: a set declared without
  // an initialiser holds indeterminate pointers, and one initialised with empty braces holds
  // nulls. Whoever builds a set must fill each member that its requests can reach, since calling
  // through either kind is undefined behaviour.
  VOSTREL_EFFECT_CREATORS(VOSTREL_EFFECT_CREATOR_MEMBER)
#undef VOSTREL_EFFECT_CREATOR_MEMBER
  int (*PlaySoundCue)(const char* name, int volume, double delay);
};

// Gives out a const reference, so the table is not copied on each use and a caller cannot redirect
// a member for the rest of the program. A test that wants to replace a few creators can copy the
// result into an EffectCreators of its own, assign those members and pass the copy to
// CreateEffectWith; the copy holds plain pointers, so changing it leaves this set as it was.
const EffectCreators& EffectLibrary();

// The dispatcher over a given set of creators; CreateEffect uses EffectLibrary().
CEffect* CreateEffectWith(const EffectCreators& creators, const EffectRequest& request);
