/*
 * Builds a Lua table of 32-bit bit operations and stores it as the global "bit32". A call first
 * checks its argument count and that each argument is a number or a string Lua can convert, then
 * reduces the operands to unsigned 32-bit values, computes in C++ and pushes one result. Values
 * wrap silently, while a wrong count, a non-number or a field out of range raises a Lua error. The
 * functions keep no state between calls.
 */
#include "script/bit32_library.h"

#include <cmath>
#include <cstdint>

namespace {

// The low 32 bits of the two's-complement form of the number truncated toward zero, for
// numbers from -2^63 up to (not including) 2^64; anything else is 0.
std::uint32_t Operand(lua_State* L, int index) {
  const double t = std::trunc(static_cast<double>(lua_tonumber(L, index)));
  // A negative double goes through the signed type first, since casting it straight to unsigned is
  // undefined: -1 becomes 0xFFFFFFFF.
  if (t >= -9223372036854775808.0 && t < 0.0) return static_cast<std::uint32_t>(static_cast<std::int64_t>(t));
  if (t >= 0.0 && t < 18446744073709551616.0) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t));
  return 0;
}

// Shift and rotate counts, truncated toward zero and held to the signed 32-bit range.
std::int64_t Count(lua_State* L, int index) {
  const double t = std::trunc(static_cast<double>(lua_tonumber(L, index)));
  // NaN would pass both range tests below and reach an undefined cast.
  if (!(t == t)) return 0;
  if (t > 2147483647.0) return 2147483647;
  if (t < -2147483648.0) return -2147483648LL;
  return static_cast<std::int64_t>(t);
}

bool AllNumbers(lua_State* L, int n) {
  for (int i = 1; i <= n; ++i)
    if (!lua_isnumber(L, i)) return false;
  return true;
}

int PushUnsigned(lua_State* L, std::uint32_t v) {
  // The arguments are dropped here, so operands must be read before this call.
  lua_settop(L, 0);
  lua_pushnumber(L, static_cast<lua_Number>(v));
  return 1;
}

int PushSigned(lua_State* L, std::uint32_t v) {
  lua_settop(L, 0);
  // The top bit becomes the sign: bnot(0) answers -1, where band(-1) answers 4294967295.
  lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int32_t>(v)));
  return 1;
}

std::uint32_t RotateLeft(std::uint32_t x, std::int64_t n) {
  // Brings any count into 0..31, negative ones included: -1 becomes 31, and left by 31 equals
  // right by 1.
  const unsigned s = static_cast<unsigned>(((n % 32) + 32) % 32);
  // Zero is handled apart because x >> 32 is undefined.
  return s == 0 ? x : (x << s) | (x >> (32 - s));
}

// Logical shift left by a non-negative n, right by a negative one.
std::uint32_t ShiftLeft(std::uint32_t x, std::int64_t n) {
  if (n > 31 || n < -31) return 0;
  return n >= 0 ? x << n : x >> -n;
}

template <typename Op>
int Fold(lua_State* L, const char* name, std::uint32_t start, Op op) {
  const int n = lua_gettop(L);
  // luaL_error does not return; the return only satisfies the compiler.
  if (n < 1 || !AllNumbers(L, n)) return luaL_error(L, "bit32.%s: invalid arguments.", name);
  std::uint32_t r = start;
  for (int i = 1; i <= n; ++i) r = op(r, Operand(L, i));
  return PushUnsigned(L, r);
}

// Each start value is neutral for its operation, so a single argument comes back unchanged as its
// 32-bit value.
int Band(lua_State* L) { return Fold(L, "band", 0xFFFFFFFFu, [](auto a, auto b) { return a & b; }); }
int Bor(lua_State* L) { return Fold(L, "bor", 0u, [](auto a, auto b) { return a | b; }); }
int Bxor(lua_State* L) { return Fold(L, "bxor", 0u, [](auto a, auto b) { return a ^ b; }); }

int Bnot(lua_State* L) {
  if (lua_gettop(L) != 1 || !AllNumbers(L, 1)) return luaL_error(L, "bit32.bnot: invalid arguments.");
  return PushSigned(L, ~Operand(L, 1));
}

int Btest(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 1 || !AllNumbers(L, n)) return luaL_error(L, "bit32.btest: invalid arguments.");
  std::uint32_t r = 0xFFFFFFFFu;
  for (int i = 1; i <= n; ++i) r &= Operand(L, i);
  lua_settop(L, 0);
  lua_pushboolean(L, r != 0);
  return 1;
}

template <typename Op>
int Binary(lua_State* L, const char* name, Op op) {
  if (lua_gettop(L) != 2 || !AllNumbers(L, 2)) return luaL_error(L, "bit32.%s: invalid arguments.", name);
  return PushUnsigned(L, op(Operand(L, 1), Count(L, 2)));
}

int Lrotate(lua_State* L) { return Binary(L, "lrotate", [](auto x, auto n) { return RotateLeft(x, n); }); }
// The count is 64-bit, so negating even -2147483648 cannot overflow.
int Rrotate(lua_State* L) { return Binary(L, "rrotate", [](auto x, auto n) { return RotateLeft(x, -n); }); }
int Lshift(lua_State* L) { return Binary(L, "lshift", [](auto x, auto n) { return ShiftLeft(x, n); }); }
int Rshift(lua_State* L) { return Binary(L, "rshift", [](auto x, auto n) { return ShiftLeft(x, -n); }); }

int Arshift(lua_State* L) {
  return Binary(L, "arshift", [](std::uint32_t x, std::int64_t n) -> std::uint32_t {
    // Right shifts past 31 leave only copies of the sign bit; left shifts past 31 leave 0.
    if (n > 31 || n < -31) return (n > 0 && (x & 0x80000000u)) ? 0xFFFFFFFFu : 0u;
    if (n < 0) return x << -n;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> n);
  });
}

// The field checks shared by extract and replace; the mask of the field's width.
std::uint32_t FieldMask(lua_State* L, const char* name, std::uint32_t field, std::uint32_t width) {
  // Callers use the mask unchecked, relying on the error to leave the function.
  if (field >= 32) luaL_error(L, "bit32.%s: out of range. field >= 32", name);
  if (field + width - 1 >= 32) luaL_error(L, "bit32.%s: out of range. (field + width) >= 32", name);
  // A full-width field needs its own case, as width % 32 would be 0 and give an empty mask.
  if (width == 32) return 0xFFFFFFFFu;
  return (1u << (width % 32)) - 1u;
}

int Extract(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 2 || n > 3 || !AllNumbers(L, n)) return luaL_error(L, "bit32.extract: invalid arguments.");
  const std::uint32_t field = Operand(L, 2);
  const std::uint32_t mask = FieldMask(L, "extract", field, n == 3 ? Operand(L, 3) : 1u);
  // extract(0xABCD, 4, 8) shifts to 0xABC and masks with 0xFF, giving 188.
  return PushSigned(L, (Operand(L, 1) >> field) & mask);
}

int Replace(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 3 || n > 4 || !AllNumbers(L, n)) return luaL_error(L, "bit32.replace: invalid arguments.");
  const std::uint32_t field = Operand(L, 3);
  const std::uint32_t m = FieldMask(L, "replace", field, n == 4 ? Operand(L, 4) : 1u) << field;
  // Bits of the new value beyond the field are cut off: replace(0, 0x1F, 4, 4) has the mask 0xF0
  // and gives 240.
  return PushSigned(L, (Operand(L, 1) & ~m) | ((Operand(L, 2) << field) & m));
}

}  // namespace

void OpenBit32Library(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"bnot", Bnot},     {"band", Band},     {"bor", Bor},         {"bxor", Bxor},
      {"lrotate", Lrotate}, {"rrotate", Rrotate}, {"lshift", Lshift}, {"rshift", Rshift},
      {"arshift", Arshift}, {"extract", Extract}, {"replace", Replace}, {"btest", Btest},
  };
  lua_newtable(L);
  for (const luaL_Reg& f : kFunctions) {
    lua_pushcfunction(L, f.func);
    lua_setfield(L, -2, f.name);
  }
  // Pops the table, leaving the stack as it was on entry.
  lua_setfield(L, LUA_GLOBALSINDEX, "bit32");
}
