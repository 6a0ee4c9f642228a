#include "script/lua_userdata.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "script/metatable_lock.h"

namespace velmora::lua {

namespace {

using Holder = std::shared_ptr<full_userdata_t>;

// The metatable key whose presence marks a block made by push.
const char kMarker = 0;

// The holder of a block made by push at `index`, or null for any other value.
Holder* BlockAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(Holder)) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kMarker));
  lua_rawget(L, -2);
  const bool ours = lua_toboolean(L, -1) != 0;
  lua_pop(L, 2);
  return ours ? static_cast<Holder*>(lua_touserdata(L, index)) : nullptr;
}

// "__gc": drops the block's reference.
int Release(lua_State* L) {
  if (lua_gettop(L) >= 1)
    if (Holder* holder = BlockAt(L, 1)) holder->reset();
  lua_settop(L, 0);
  return 0;
}

[[noreturn]] void Raise(lua_State* L, const char* text) {
  lua_pushstring(L, text);
  lua_error(L);
  __builtin_unreachable();
}

}  // namespace

std::string type_name(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

stack_index_t::stack_index_t(lua_State* s, int i) : state(s), index(i) {
  if (i < 0 && i > LUA_REGISTRYINDEX) index = lua_gettop(s) + i + 1;
}

void full_userdata_t::push(lua_State* L) {
  if (weak_from_this().expired()) {
    lua_pushnil(L);
    return;
  }
  // The metatable comes first and the block is filled last, so that no Lua error (an
  // allocation failure) can strike while a reference sits outside a collectable block.
  if (luaL_newmetatable(L, type_name(typeid(*this)).c_str())) {
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, Release);
    lua_setfield(L, -2, "__gc");
    lua_pushlightuserdata(L, const_cast<char*>(&kMarker));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_getfield(L, -1, "__index");
    register_methods(L, stack_index_t(L, -1), stack_index_t(L, -2), lua_gettop(L));
    lua_pop(L, 1);
    LockMetatable(L, -1);  // no script replaces the finalizer that drops the reference
  }
  void* block = lua_newuserdata(L, sizeof(Holder));
  new (block) Holder(weak_from_this().lock());
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

namespace detail {

full_userdata_t* checked_self(lua_State* L) {
  if (lua_gettop(L) < 1) Raise(L, "no obejct. no augument.");
  Holder* holder = BlockAt(L, 1);
  if (!holder || !*holder) raise_no_shared_ptr(L);
  return holder->get();
}

const Holder& held_self(lua_State* L) { return *static_cast<Holder*>(lua_touserdata(L, 1)); }

void raise_no_shared_ptr(lua_State* L) { Raise(L, "no obejct. no shared_ptr"); }

void raise_type_mismatch(lua_State* L, const std::type_info& expected, const std::type_info& got) {
  // The text is made in a plain buffer: nothing that owns memory may live while Lua unwinds.
  char text[512];
  {
    const std::string a = type_name(expected), b = type_name(got);
    std::snprintf(text, sizeof text, "no obejct. type mismatch. %s != %s", a.c_str(), b.c_str());
  }
  Raise(L, text);
}

}  // namespace detail

std::shared_ptr<full_userdata_t> pop_self(lua_State* L) {
  detail::checked_self(L);
  Holder self = detail::held_self(L);
  lua_remove(L, 1);
  return self;
}

}  // namespace velmora::lua
