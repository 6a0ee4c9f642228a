// The common form of engine objects' Lua methods: receiver checks, argument kinds, results
// and exceptions, on a small class of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "script/lua_method.h"
#include "script_fixture.h"

namespace {

using namespace velmora::lua;

class Box : public full_userdata_t {
 public:
  // Defined below kMethods, because the table must be complete where it is handed over.
  void register_methods(lua_State* L, const stack_index_t&, const stack_index_t&, int methods_index) override;
  std::int32_t value = 0;
};

class Crate : public full_userdata_t {
 public:
  void register_methods(lua_State*, const stack_index_t&, const stack_index_t&, int) override {}
};

std::int32_t Set(Box& b, Integer v) { return b.value = v.value; }
double Scale(Box&, Number n) { return n.value; }
// Packs both arguments into one number: with none given it is 7 * 10 + 1 = 71, and with 3 and
// false it is 30. An explicit nil flag reads as false and does not bring back the default, so (3,
// nil) also gives 30.
std::int32_t Defaults(Box&, OptInteger<7> a, Flag<true> f) { return a.value * 10 + (f.value ? 1 : 0); }
// Without arguments the default 3 is returned; given ones are combined and replace it, so 1, 4 and
// 16 make 21.
std::int32_t Flags(Box&, FlagSet<3> flags) { return flags.value; }
std::vector<std::int32_t> List(Box& b) { return {b.value, b.value + 1}; }
// The first member decides whether there are results: false returns none at all, true returns the
// two numbers.
Costs Pair(Box&, Flag<false> present) { return {present.value, 1.5, 2.5}; }
void Throw(Box&, Integer kind) {
  if (kind.value == 1) throw std::runtime_error("boom");
  // An int is not a std::exception, so there is no text to pass on and the script sees the bare
  // "exception.".
  throw 5;
}

constexpr method_entry_t kMethods[] = {
    {"set", Method<Box, &Set>},       {"scale", Method<Box, &Scale>}, {"defaults", Method<Box, &Defaults>},
    {"flags", Method<Box, &Flags>},   {"list", Method<Box, &List>},   {"pair", Method<Box, &Pair>},
    {"throw", Method<Box, &Throw>},
};

void Box::register_methods(lua_State* L, const stack_index_t&, const stack_index_t&, int methods_index) {
  register_method_table(L, methods_index, kMethods);
}

class LuaMethodTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    box_->push(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "box");
    crate_->push(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "crate");
  }
  std::string ErrorOf(const std::string& code) {
    // The leading "=" makes Lua use the rest as the chunk name as it stands, so positions read
    // "t:1:".
    luaL_loadbuffer(L, code.data(), code.size(), "=t");
    std::string message = lua_pcall(L, 0, 0, 0) ? lua_tostring(L, -1) : "(no error)";
    lua_settop(L, 0);
    return message;
  }
  std::shared_ptr<Box> box_ = std::make_shared<Box>();
  std::shared_ptr<Crate> crate_ = std::make_shared<Crate>();
};

TEST_F(LuaMethodTest, ArgumentsAndResults) {
  ASSERT_TRUE(Run(R"(
    assert(box:set(2.9) == 2 and box:set(-2.9) == -2)
    assert(box:set(1e12) == 2147483647 and box:set(-1e12) == -2147483648 and box:set(0/0) == 0)
    assert(box:set(1/0) == 2147483647 and box:set('12') == 12)
    assert(box:scale(0/0) == 0 and box:scale(2.5) == 2.5)
    assert(box:defaults() == 71 and box:defaults(3) == 31 and box:defaults(3, false) == 30 and box:defaults(3, nil) == 30)
    assert(box:flags() == 3 and box:flags(1) == 1 and box:flags(1, 4, 16) == 21)
    box:set(5)
    local l = box:list()
    assert(#l == 2 and l[1] == 5 and l[2] == 6)
    assert(select('#', box:pair()) == 0 and select('#', box:pair(true)) == 2)
    local a, b = box:pair(true)
    assert(a == 1.5 and b == 2.5)
  )")) << LogText();
  // The set(5) in the script came last, and the C++ handle sees the same object that Lua changed.
  EXPECT_EQ(box_->value, 5);
}

// Argument numbers in the messages leave out the receiver: in box:flags(1, {}) the table is
// argument #2.
TEST_F(LuaMethodTest, ReceiverArgumentAndExceptionErrors) {
  const struct {
    const char* code;
    std::string message;
  } cases[] = {
      {"box.set()", "no obejct. no augument."},
      {"box.set(1)", "no obejct. no shared_ptr"},
      {"box.set(crate, 1)", "no obejct. type mismatch. (anonymous namespace)::Box != (anonymous namespace)::Crate"},
      {"box:set()", "t:1: bad argument #1 to 'set' (number expected, got no value)"},
      {"box:set('x')", "t:1: bad argument #1 to 'set' (number expected, got string)"},
      {"box:flags(1, {})", "t:1: bad argument #2 to 'flags' (number expected, got table)"},
      {"box:throw(1)", "exception. boom"},
      {"box:throw(2)", "exception."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.code), c.message) << c.code;
  // No failed call kept a reference to the object.
  lua_gc(L, LUA_GCCOLLECT, 0);
  ASSERT_TRUE(Run("box, crate = nil, nil"));
  lua_gc(L, LUA_GCCOLLECT, 0);
  // Lua raises errors by leaving the function early, so a method that still held its shared_ptr at
  // that moment could leave a count above 1 here.
  EXPECT_EQ(box_.use_count(), 1);
  EXPECT_EQ(crate_.use_count(), 1);
}

TEST(SaturateToInt32, HeldToTheRangeAndNaNAsZero) {
  const struct {
    double in;
    // The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    // Fractions are cut toward zero, so -0.5 gives 0 and 2147483647.5 stays at the upper limit
    // without saturating.
    std::int32_t out;
  } cases[] = {{2.9, 2},       {-2.9, -2},       {2147483647.5, 2147483647}, {2147483648.0, 2147483647},
               {-2147483648.5, -2147483647 - 1}, {-1e300, -2147483647 - 1}, {INFINITY, 2147483647},
               {-INFINITY, -2147483647 - 1},     {NAN, 0},                 {-0.5, 0}};
  for (const auto& c : cases) EXPECT_EQ(saturate_to_int32(c.in), c.out) << c.in;
}

}  // namespace
