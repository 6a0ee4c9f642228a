// The dispatcher reaches, for every number of its table, that number's creator with the
// listed values; numbers outside it show the marker. The expected table below is written from
// the list of effect numbers, independently of the dispatcher's switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/effect/effect_creators.h"
#include "framework/effect/effect_registry.h"

namespace {

// Runs the effect dispatcher against a set of creators that only record how they were called, and
// compares the records with a table of expected calls. Recording builds that set from a macro
// list, Dispatch sends one request through it, and the calls land in g_calls as a creator name
// with a list of tagged values. Listed turns a row's tokens into the same form from an equal
// request, so ExpectCall can match the two item by item. The last test leaves the recorders aside
// and creates effects with the registered creators cleared.
struct Arg {
  enum Kind { kPoint, kNumber, kColour, kFlag, kRequest } kind = kNumber;
  D3DXVECTOR3 point{0, 0, 0};
  double value = 0;
};
struct Call {
  std::string creator;
  std::vector<Arg> args;
};
// Global because the creators are plain function pointers and can't carry a reference to the test.
// Dispatch empties it before each request, so its size is the number of creator calls that one
// request caused.
std::vector<Call> g_calls;

// Of a request passed whole, only the position and the number are recorded. Listed builds its R
// entry from the same two, so both sides must change together.
void Add(Call& call, const EffectRequest& r) { call.args.push_back({Arg::kRequest, r.position, double(r.number)}); }
void Add(Call& call, const D3DXVECTOR3& p) { call.args.push_back({Arg::kPoint, p, 0}); }
void Add(Call& call, float v) { call.args.push_back({Arg::kNumber, {}, v}); }
void Add(Call& call, double v) { call.args.push_back({Arg::kNumber, {}, v}); }
void Add(Call& call, int v) { call.args.push_back({Arg::kNumber, {}, double(v)}); }
// D3DCOLOR is an unsigned 32-bit integer, a different type from int, so overload resolution alone
// tells a colour from a number. A double holds all 32 bits exactly.
void Add(Call& call, D3DCOLOR v) { call.args.push_back({Arg::kColour, {}, double(v)}); }
void Add(Call& call, bool v) { call.args.push_back({Arg::kFlag, {}, v ? 1.0 : 0.0}); }
// Without this overload a string would convert to bool and be recorded as a flag. The cue goes
// into the name instead: PlaySoundCue called with ef077 becomes PlaySoundCue:ef077, and its
// remaining arguments stay in args.
void Add(Call& call, const char* cue) { call.creator += std::string(":") + cue; }

// A minimal effect for the recorders to return, so a test can tell a dispatcher that passes the
// creator's effect on from one that returns null.
struct Made : CEffect {
  Made() : CEffect(16) {}
  bool Update(double) override { return false; }
};

// What each creator is bound to in the running program, by the creator's name.
#define CREATOR_INDEX(member, bound, params) k##member,
// Numbers the creators in the order of the macro list, with the sound cue last. kBound is expanded
// from the same list and also ends with the cue, so one index serves both.
enum : std::size_t { VOSTREL_EFFECT_CREATORS(CREATOR_INDEX) kCue };
#undef CREATOR_INDEX
#define CREATOR_NAME(member, bound, params) #bound,
const char* const kBound[] = {VOSTREL_EFFECT_CREATORS(CREATOR_NAME) "PlaySoundCue"};
#undef CREATOR_NAME

std::string CreatorName(std::size_t index) {
  std::string name = kBound[index];  // "NewEffect<efEffect::stand_in::CDowner>" is the class's constructor
  if (name.rfind("NewEffect<", 0) == 0) {
    // The prefix up to and including the opening bracket has 10 characters and the closing bracket
    // 1, hence size minus 11. For the class above, type is efEffect::stand_in::CDowner, the part
    // after its last colon is CDowner, and the result is efEffect::stand_in::CDowner::CDowner, the
    // form the rows use.
    const std::string type = name.substr(10, name.size() - 11);
    return type + "::" + type.substr(type.rfind(':') + 1);
  }
  return name;
}

// A creator must be a plain function without captured state, so its index travels as a template
// argument: each index and signature gives a separate static Record that knows its own name. The
// specialisation below takes the pointer type apart into return type and parameters.
template <std::size_t I, class F>
struct Recorder;
template <std::size_t I, class R, class... A>
struct Recorder<I, R (*)(A...)> {
  // The fold over the comma operator runs left to right, so args keeps the parameter order, and
  // the static type of an argument picks the Add overload and with it the kind: a false and an int
  // 0 are recorded differently.
  static R Record(A... args) {
    Call call{CreatorName(I), {}};
    (Add(call, args), ...);
    g_calls.push_back(call);
    // A creator that returns an effect yields a fresh one here; any other return type yields its
    // empty value. Whether the effect gets back to the caller is then up to the dispatcher, which
    // is what Row::returns is compared with.
    if constexpr (std::is_same_v<R, CEffect*>) return new Made;
    else return R{};
  }
};

// Gives each listed member its recorder. decltype of the member supplies the signature, so a
// creator whose parameters change needs no edit here unless they use a type that Add lacks.
// PlaySoundCue gets its own line because it is assigned outside the macro list.
EffectCreators Recording() {
  EffectCreators c{};
#define CREATOR_RECORDER(member, bound, params) c.member = &Recorder<k##member, decltype(c.member)>::Record;
  VOSTREL_EFFECT_CREATORS(CREATOR_RECORDER)
#undef CREATOR_RECORDER
  c.PlaySoundCue = &Recorder<kCue, decltype(c.PlaySoundCue)>::Record;
  return c;
}

// The values expose a mix-up of derived arguments: param1 3.7 becomes 3 as A# but not as A, a
// nonzero param2 makes B! true, and the midpoint of position and target, (3, 2, 5), rises by 4 to
// (3, 6, 5) for ARC.
EffectRequest Request(int number) {
  EffectRequest r;
  r.number = number;
  r.position = D3DXVECTOR3(1, 2, 3);
  r.target = D3DXVECTOR3(5, 2, 7);
  r.direction = -1;
  r.scale = 2;
  r.param1 = 3.7f;
  r.param2 = 4;
  return r;
}

// The values a row lists, for a request: R the whole request, P position, T target, D
// direction, S scale (S*k, S/k, S+1), A param1 (A# as an integer), B param2 (B! as a switch),
// ARC the midpoint raised by param2, C:0x... a colour, no a clear flag, plain numbers.
std::vector<Arg> Listed(const char* tokens, const EffectRequest& r) {
  std::vector<Arg> out;
  std::istringstream in(tokens);
  std::string t;
  auto number = [&](double v, Arg::Kind kind = Arg::kNumber) { out.push_back({kind, {}, v}); };
  // A token that matches no branch goes to strtod at the end, which also reads 0x10 as 16. A word
  // without a branch would become 0 there, so a new kind of token needs its branch above that
  // line. With scale 2, S*1.5 gives 3 and S/5 gives 0.4.
  while (in >> t) {
    if (t == "R") out.push_back({Arg::kRequest, r.position, double(r.number)});
    else if (t == "P") out.push_back({Arg::kPoint, r.position, 0});
    else if (t == "T") out.push_back({Arg::kPoint, r.target, 0});
    else if (t == "ARC") out.push_back({Arg::kPoint, (r.position + r.target) * 0.5f + D3DXVECTOR3(0, r.param2, 0), 0});
    else if (t == "D") number(r.direction);
    else if (t == "S") number(r.scale);
    else if (t.rfind("S*", 0) == 0) number(r.scale * std::strtod(t.c_str() + 2, nullptr));
    else if (t.rfind("S/", 0) == 0) number(r.scale / std::strtod(t.c_str() + 2, nullptr));
    else if (t == "S+1") number(r.scale + 1.0);
    else if (t == "A") number(r.param1);
    else if (t == "A#") number(int(r.param1));
    else if (t == "B") number(r.param2);
    else if (t == "B!") number(r.param2 != 0, Arg::kFlag);
    else if (t == "no") number(0, Arg::kFlag);
    else if (t.rfind("C:", 0) == 0) number(double(std::strtoul(t.c_str() + 2, nullptr, 16)), Arg::kColour);
    else number(std::strtod(t.c_str(), nullptr));
  }
  return out;
}

// One expected outcome, shared by the effect numbers that make the same call, such as 701, 20020
// and 20450. The arguments are tokens, not values, because they depend on the request.
struct Row {
  std::vector<int> numbers;
  const char* creator;
  const char* args;
  // Whether the dispatcher hands the effect back, not whether one is made: 2511 and 13718 both
  // reach MakeEffect2511, yet only 13718 returns it.
  bool returns;
};
// Every listed number but 13768 (nothing) and 20320 (ten thrusts), tested on their own.
const Row kRows[] = {
    {{99, 110}, "MakeEffect99", "R", false},
    {{100}, "MakeEffect100", "R", false},
    {{101}, "MakeEffect101", "R", false},
    {{102}, "MakeEffect102", "R", false},
    {{111}, "MakeEffect111", "R", false},
    {{112}, "MakeEffect112", "R", false},
    {{120}, "MakeEffect120", "R", false},
    {{121}, "MakeEffect121", "R", false},
    {{122}, "MakeEffect122", "R", false},
    {{130}, "MakeEffect130", "R", false},
    {{131}, "MakeEffect131", "R", false},
    {{132}, "MakeEffect132", "R", false},
    {{200, 13807, 20400}, "MakeEffect200", "R", false},
    {{201, 13808, 20401}, "MakeEffect201", "R", false},
    {{300}, "MakeEffect300", "P D S A", false},
    {{301}, "MakeEffect301", "P D S A", false},
    {{302}, "MakeEffect302", "P D S A", false},
    {{400}, "MakeEffect400", "P D S A 0 0 1", false},
    {{401}, "MakeEffect400", "P D S S*1.5 A 1 0 1.4", false},
    {{402}, "MakeEffect400", "P D S S*2 A 1 1 3", false},
    {{500}, "MakeEffect500", "P T S/3", false},
    {{501}, "MakeEffect501", "P S*2 1", false},
    {{502}, "MakeEffect502", "P T S/3", false},
    {{503}, "MakeEffect501", "P S*2", false},
    {{504}, "MakeEffect504", "P T S/3", false},
    {{505}, "MakeEffect505", "P T S/3", false},
    {{507}, "MakeEffect507", "R", false},
    {{508}, "MakeEffect508", "R", false},
    {{509}, "MakeEffect509", "R", false},
    {{600}, "MakeEffect600", "P D S A 0 0 1", false},
    {{601}, "MakeEffect600", "P D S S*1.5 A 1 0 1.4", false},
    {{602}, "MakeEffect600", "P D S S*2 A 1 1 3", false},
    {{700}, "MakeEffect700", "P T S A ARC", false},
    {{701, 20020, 20450}, "MakeEffect701", "P T S A B", false},
    {{702, 20021, 20210, 20451}, "MakeEffect702", "P T S A B", false},
    {{703, 2507, 20022, 20452}, "MakeEffect703", "P T S A B", false},
    {{704, 20060}, "MakeEffect704", "P T S A 0", false},
    {{705, 20061}, "MakeEffect705", "P T S A 0", false},
    {{706, 20062}, "MakeEffect706", "P T S A 0", false},
    {{802}, "MakeEffect802", "P S", false},
    {{1000}, "MakeEffect1000", "R", true},
    {{1001, 13746}, "MakeEffect1001", "R", true},
    {{1100}, "MakeEffect1100", "P S", false},
    {{1101}, "MakeEffect1101", "P S", false},
    {{1102}, "MakeEffect1102", "P S", false},
    {{1200}, "MakeEffect1200", "P S 5 0", false},
    {{1201}, "MakeEffect1200", "P S 9 1", false},
    {{1202}, "efEffect::stand_in::CGlaciation::CGlaciation", "P S/5", false},
    {{1300}, "efEffect::stand_in::CWindSonic::CWindSonic", "P S*1.3 0 1", false},
    {{1301}, "MakeEffect1301", "P S", false},
    {{1302}, "MakeEffect1302", "R", false},
    {{1400}, "MakeEffect1400", "R", false},
    {{1401}, "MakeEffect1401", "R", false},
    {{1402}, "efEffect::stand_in::CKesmaSkill7::CKesmaSkill7", "P S*1.75 A 0", false},
    {{2000}, "MakeEffect2000", "R", true},
    {{2001}, "MakeEffect2001", "R", true},
    {{2100}, "MakeEffect2100", "R", true},
    {{2101}, "MakeEffect2101", "R", true},
    {{2102}, "MakeEffect2102", "R", true},
    {{2103}, "MakeEffect2103", "R", true},
    {{2104}, "MakeEffect2104", "R", true},
    {{2105}, "MakeEffect2105", "R", true},
    {{2300}, "MakeEffect2300", "P S", false},
    {{2301}, "MakeEffect2301", "P S", false},
    {{2302}, "MakeEffect2302", "P S", false},
    {{2310}, "MakeEffect2310", "P S", false},
    {{2311}, "MakeEffect2311", "P S", false},
    {{2320}, "MakeEffect2320", "P S", false},
    {{2330}, "MakeEffect2330", "P S", false},
    {{2340}, "MakeEffect2340", "P S", false},
    {{2341}, "MakeEffect2341", "P S", false},
    {{2350}, "MakeEffect2350", "P S", false},
    {{2500}, "MakeEffect2500", "R", true},
    {{2501, 13210}, "MakeEffect2501", "R", false},
    {{2502, 20012}, "MakeEffect2502", "P S", false},
    {{2503, 20200}, "MakeEffect2503", "R", false},
    {{2504, 13783, 20100}, "MakeEffect2504", "P S", false},
    {{2505, 20052, 20141}, "MakeEffect2505", "P S", false},
    {{2506, 20032}, "MakeEffect2506", "P S A#", false},
    {{2508}, "MakeEffect2508", "R", true},
    {{2509}, "MakeEffect2509", "P S", false},
    {{2510}, "MakeEffect2510", "P S", false},
    {{2511}, "MakeEffect2511", "R", false},
    {{2512, 20142}, "MakeEffect2512", "R", false},
    {{2513}, "MakeEffect2513", "R", false},
    {{10000}, "MakeEffect10000", "P S C:0xB4F01414 0", true},
    {{10001}, "MakeEffect10000", "P S C:0x6400FF00 0", true},
    {{10002}, "MakeEffect10000", "P S C:0x64FFFF00 0", true},
    {{10003}, "MakeEffect10000", "P S C:0x78000000 0", true},
    {{10004}, "MakeEffect10000", "P S C:0xF01414F0 1", true},
    {{10005, 10007}, "MakeEffect10000", "P S C:0x64FFFFFF 0", true},
    {{10006}, "MakeEffect10006", "P S", true},
    {{11004}, "MakeEffect11004", "P A", false},
    {{11005}, "MakeEffect11005", "P A B!", false},
    {{11006}, "MakeEffect11006", "P A", false},
    {{11007}, "MakeEffect11007", "P A B!", false},
    {{12000}, "MakeEffect12000", "R", true},
    {{13203}, "MakeEffect13203", "R", false},
    {{13204}, "MakeEffect13204", "R", false},
    {{13220}, "MakeEffect13220", "R", false},
    {{13300}, "MakeEffect13300", "R", false},
    {{13400}, "MakeEffect13400", "R", false},
    {{13500}, "MakeEffect13500", "R", false},
    {{13600}, "MakeEffect13600", "R", false},
    {{13706}, "MakeEffect13706", "R", false},
    {{13707}, "MakeEffect13707", "R", false},
    {{13708}, "MakeEffect13708", "R", false},
    {{13709}, "MakeEffect13709", "R", false},
    {{13710}, "MakeEffect13710", "R", false},
    {{13716, 13765}, "MakeEffect13716", "R", true},
    {{13717}, "MakeEffect13717", "R C:0xC8C85032 0", true},
    {{13718}, "MakeEffect2511", "R", true},
    {{13719, 13769}, "MakeEffect13719", "R", true},
    {{13720}, "MakeEffect13720", "R", true},
    {{13721}, "MakeEffect13721", "R", true},
    {{13722}, "MakeEffect13722", "R", true},
    {{13723}, "SpawnLightningBurst", "R no", true},
    {{13724}, "MakeEffect2513", "R", true},
    {{13725}, "MakeEffect13725", "R", true},
    {{13727}, "MakeEffect13727", "R", true},
    {{13730}, "MakeEffect13730", "R", true},
    {{13731}, "MakeEffect13731", "R", true},
    {{13732}, "MakeEffect13732", "R", true},
    {{13733}, "MakeEffect13733", "R", true},
    {{13734}, "MakeEffect13734", "R", true},
    {{13735}, "MakeEffect13735", "R", true},
    {{13736}, "MakeEffect13736", "R", true},
    {{13737}, "MakeEffect13737", "R", true},
    {{13738}, "MakeEffect13738", "R", true},
    {{13739}, "MakeEffect13739", "R", true},
    {{13740}, "MakeEffect13740", "R", true},
    {{13741}, "MakeEffect13741", "R", true},
    {{13742}, "MakeEffect13742", "R", true},
    {{13743}, "MakeEffect13717", "R C:0xC8643296 0", true},
    {{13744}, "MakeEffect13744", "R", true},
    {{13745}, "MakeEffect13745", "R", true},
    {{13752}, "MakeEffect13752", "R", true},
    {{13753, 13774}, "MakeEffect13753", "R", true},
    {{13754}, "MakeEffect13754", "R", true},
    {{13755}, "MakeEffect13755", "R", true},
    {{13756}, "MakeEffect13756", "R", true},
    {{13757}, "MakeEffect13757", "R", true},
    {{13758, 13776}, "MakeEffect13758", "R", true},
    {{13759, 13777}, "MakeEffect13759", "R", true},
    {{13760}, "MakeEffect13760", "R", true},
    {{13761}, "MakeEffect13761", "R", true},
    {{13762}, "SpawnSmokePuffs", "P C:0xA0F0F0F0 S A", false},
    {{13763}, "MakeEffect13763", "P S A C:0xA0F0F0F0", false},
    {{13764}, "MakeEffect13764", "R", true},
    {{13766}, "MakeEffect13717", "R C:0xC8C85032 1", true},
    {{13767}, "MakeEffect13767", "R", true},
    {{13770, 13771}, "MakeEffect13770", "R", true},
    {{13772}, "MakeEffect13772", "R", true},
    {{13773}, "MakeEffect13773", "R", true},
    {{13775}, "MakeEffect13775", "R", true},
    {{13778}, "MakeEffect13778", "R", false},
    {{13779}, "MakeEffect13779", "R", false},
    {{13780}, "MakeEffect13780", "R", true},
    {{13781}, "MakeEffect13781", "P S C:0xC8643296", false},
    {{13782}, "MakeEffect13782", "R", true},
    {{13784}, "MakeEffect13784", "P S", false},
    {{13785}, "MakeEffect13785", "P S 0", false},
    {{13786, 20070}, "MakeEffect13786", "P S", false},
    {{13787}, "MakeEffect13787", "P S", false},
    {{13788}, "MakeEffect13788", "P S", false},
    {{13789}, "MakeEffect13789", "P S", false},
    {{13790}, "MakeEffect13790", "P S", false},
    {{13791, 29000}, "MakeEffect13791", "P S", false},
    {{13792, 20442}, "MakeEffect13792", "P S", false},
    {{13793, 20040, 20120}, "MakeEffect13793", "P D S 0", false},
    {{13794}, "MakeEffect13794", "P D S", false},
    {{13795, 20041, 20121}, "MakeEffect13795", "P D S", false},
    {{13796}, "MakeEffect13796", "P D S", false},
    {{13797}, "MakeEffect13797", "P D S", false},
    {{13798}, "efEffect::stand_in::CSwordSkill::CSwordSkill", "P D S S*1.5 0", false},
    {{13799}, "efEffect::stand_in::CSwordSkill::CSwordSkill", "P D S S*2.5 1", false},
    {{13800}, "efEffect::stand_in::CKesmaSkill7::CKesmaSkill7", "P S 0 1", false},
    {{13801}, "MakeEffect13801", "P S", false},
    {{13802, 20430, 20431}, "MakeEffect13802", "P S", false},
    {{13803}, "MakeEffect13803", "P S -18 0 0 0 1", false},
    {{13804}, "MakeEffect13803", "P S S*1.5 1 -18 0 0 1.4", false},
    {{13805, 20310, 20460, 20461, 20462}, "MakeEffect302", "P S 180 0", false},
    {{13806}, "MakeEffect13806", "P S", false},
    {{13809, 20440, 20441}, "MakeEffect13809", "P S", false},
    {{13810}, "MakeEffect13810", "P D S", false},
    {{13811}, "MakeEffect13811", "P S 0x10 0.03", false},
    {{13812}, "MakeEffect13812", "R", true},
    {{13813}, "MakeEffect13813", "R", true},
    {{13814}, "MakeEffect13814", "R", true},
    {{13815}, "MakeEffect13815", "R", true},
    {{13816}, "MakeEffect13816", "R", true},
    {{13817}, "MakeEffect2503", "R", true},
    {{20010}, "MakeEffect20010", "P S", false},
    {{20011}, "MakeEffect20011", "P S", false},
    {{20030}, "MakeEffect20030", "P S A#", false},
    {{20031, 20220}, "MakeEffect20031", "P S A#", false},
    {{20042, 20122}, "MakeEffect20042", "P D S", false},
    {{20050}, "MakeEffect20050", "P S", false},
    {{20051, 20140, 20300}, "MakeEffect20051", "P S", false},
    {{20071}, "MakeEffect20071", "P S", false},
    {{20072}, "MakeEffect20072", "P S", false},
    {{20410}, "MakeEffect13803", "P S 162 0 0 0 1", false},
    {{20432}, "MakeEffect20432", "P S", false},
    {{20470}, "MakeEffect20470", "P T S A B", false},
    {{20471}, "MakeEffect20471", "P T S A B", false},
    {{20472}, "MakeEffect20472", "P T S A B", false},
    {{20480}, "MakeEffect704", "P T S A 1", false},
    {{20481}, "MakeEffect705", "P T S A 1", false},
    {{20482}, "MakeEffect706", "P T S A 1", false},
    {{30000}, "MakeEffect30000", "P S", true},
    {{30001}, "MakeEffect30001", "P S", false},
    {{30002}, "MakeEffect30002", "P S", false},
    {{30010}, "MakeEffect30010", "R", true},
    {{30020}, "MakeEffect30020", "P S", true},
    {{30021}, "MakeEffect30021", "P S", true},
    {{40000}, "MakeEffect40000", "P S", false},
};

// The size assertion ends this helper before the loop could index past the shorter list; the
// calling test goes on. The number in each message identifies the row.
void ExpectCall(const Call& call, const char* creator, const std::vector<Arg>& listed, int number) {
  EXPECT_EQ(call.creator, creator) << number;
  ASSERT_EQ(call.args.size(), listed.size()) << number << " " << creator;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // Kind is compared apart from value, since a clear flag and a number 0 have the same value.
    // The 1e-5 tolerance on the value absorbs float rounding, as in S*1.3, while colours, being
    // whole numbers, still have to match exactly.
    EXPECT_EQ(call.args[i].kind, listed[i].kind) << number << " #" << i;
    EXPECT_NEAR(call.args[i].value, listed[i].value, 1e-5) << number << " #" << i;
    EXPECT_EQ(call.args[i].point, listed[i].point) << number << " #" << i;
  }
}

// Gives each test freshly built recorders and resets the effects before and after it. Tests reach
// the dispatcher through Dispatch, except the last, which calls CreateEffect and
// CreateEffectByName directly.
class EffectDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEffects();
    g_calls.clear();
  }
  void TearDown() override { ResetEffects(); }
  // Clearing first makes the record cover this request alone, so the tests may call it in a loop
  // and index g_calls from 0.
  CEffect* Dispatch(int number) {
    g_calls.clear();
    return CreateEffectWith(creators, Request(number));
  }
  const EffectCreators creators = Recording();
};

TEST_F(EffectDispatch, EveryNumberReachesItsCreatorWithTheListedValues) {
  std::set<int> seen;
  for (const Row& row : kRows)
    for (int number : row.numbers) {
      EXPECT_TRUE(seen.insert(number).second) << "listed twice: " << number;
      CEffect* effect = Dispatch(number);
      // Stops the test if no call was recorded, as the next line reads g_calls[0]. 13802 makes a
      // second call for its sound, whose contents are checked in SpecialNumbers.
      ASSERT_EQ(g_calls.size(), number == 13802 ? 2u : 1u) << number;
      ExpectCall(g_calls[0], row.creator, Listed(row.args, Request(number)), number);
      EXPECT_EQ(effect != nullptr, row.returns) << number;
    }
  // Catches a row or number lost from the table. The total leaves out 13768 and 20320, which have
  // no row, and has to change with every number added.
  EXPECT_EQ(seen.size(), 268u);
}

TEST_F(EffectDispatch, SpecialNumbers) {
  // 13802 plays its cue after the creator.
  Dispatch(13802);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].creator, "PlaySoundCue:ef077");
  // The cue is part of the name by now, so only 100 and 0 remain as arguments. Both tokens are
  // plain numbers, so the request passed to Listed has no influence.
  ExpectCall(g_calls[1], "PlaySoundCue:ef077", Listed("100 0", Request(0)), 13802);
  // 13768 makes nothing.
  EXPECT_EQ(Dispatch(13768), nullptr);
  EXPECT_TRUE(g_calls.empty());
  // 20320: ten thrusts through the creator of 13793, a unit direction x scale x 0.5 away from
  // the position, with the times 0 to 0.9 in place of its constant 0.
  EXPECT_EQ(Dispatch(20320), nullptr);
  ASSERT_EQ(g_calls.size(), 10u);
  for (std::size_t i = 0; i < g_calls.size(); ++i) {
    const Call& call = g_calls[i];
    EXPECT_EQ(call.creator, "MakeEffect13793");
    ASSERT_EQ(call.args.size(), 4u);
    // (1, 2, 3) is the position that Request sets, so what remains is the offset of this thrust.
    // With scale 2 its length must be 2 x 0.5 = 1; only the length is compared, not the direction.
    const D3DXVECTOR3 away = call.args[0].point - D3DXVECTOR3(1, 2, 3);
    EXPECT_NEAR(D3DXVec3Length(&away), 1.0f, 1e-4);
    EXPECT_DOUBLE_EQ(call.args[1].value, -1);
    EXPECT_DOUBLE_EQ(call.args[2].value, 2);
    EXPECT_NEAR(call.args[3].value, 0.1 * i, 1e-6);
  }
}

TEST_F(EffectDispatch, NumbersOutsideTheTableShowTheMarker) {
  // Covers both ends and the gaps: 98 lies just below the first listed number, 99; 13818 comes
  // just after 13817; 103 and 510 fall between listed ones.
  for (int number : {0, 1, 98, 103, 510, 13818, 13900, 99999, -5}) {
    EXPECT_NE(Dispatch(number), nullptr) << number;
    ASSERT_EQ(g_calls.size(), 1u) << number;
    ExpectCall(g_calls[0], "MakeSmokeMarker", Listed("P S 1.0", Request(number)), number);
  }
}

// The stand-in creators, before the effect library registers its own: every effect is the
// stand-in marker, entered in the effect table; the names find their numbers in any case.
TEST_F(EffectDispatch, TheStandInsShowTheMarkerAndNamesFindTheirNumbers) {
  ClearEffectCreators();
  SetSmokeMarkerMaker(nullptr);
  EffectRequest r = Request(10006);
  CEffect* twinkle = CreateEffect(r);
  ASSERT_NE(twinkle, nullptr);
  EXPECT_NE(dynamic_cast<CStandInMarker*>(twinkle), nullptr);
  EXPECT_EQ(twinkle->position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(CreateEffect(Request(1202)), nullptr);  // constructed, kept by the effect table
  EXPECT_EQ(CreateEffect(Request(13768)), nullptr);
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"Twinkle", 10006}, {"tWiNkLe", 10006}, {"WARPPOINT", 10007}, {"warp", 0}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    // Starts from 5 so that a written 0 is visible: the lookup stores the number it found in the
    // caller's request, and 0 for an unknown, empty or null name. The case "warp" shows that the
    // beginning of WARPPOINT is not enough for a match.
    EffectRequest byName = Request(5);
    // Number 0 is outside the table and so ends at the marker, which is why even a null name gives
    // an effect.
    EXPECT_NE(CreateEffectByName(c.name, byName), nullptr) << (c.name ? c.name : "null");
    EXPECT_EQ(byName.number, c.number) << (c.name ? c.name : "null");
  }
}

}  // namespace
