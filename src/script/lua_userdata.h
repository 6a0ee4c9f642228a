// Engine objects handed to Lua as full user data. A block holds one shared pointer (one
// strong reference); each class gets its metatable, named after its run-time type, the
// first time one of its objects is pushed into a state, and registers its methods then.
// The metatable carries a marker, so that only blocks made here are ever read as shared
// pointers.
//
// Methods get their object with pop_self_as<T>. A Lua error raised while the returned
// pointer is alive skips its destructor (Lua unwinds by longjmp) and the object is never
// freed: check the arguments first, or let the pointer go before raising.
#pragma once

#include <lua.hpp>

#include <memory>
#include <string>
#include <typeinfo>

namespace velmora::lua {

// A stack position: -1 down to -9999 become absolute (top + index + 1); positive indices
// and pseudo-indices (-10000 and below) stay as given.
struct stack_index_t {
  stack_index_t(lua_State* state, int index);
  lua_State* state;
  int index;
};

class full_userdata_t : public std::enable_shared_from_this<full_userdata_t> {
 public:
  // Sets the class's methods into the method table (lua_pushcclosure, lua_setfield), once
  // per state: `methods` and `metatable` refer to the two tables, `methods_index` is the
  // method table's absolute index.
  virtual void register_methods(lua_State* state, const stack_index_t& methods,
                                const stack_index_t& metatable, int methods_index) = 0;
  virtual ~full_userdata_t() = default;

  // Pushes the object as user data holding a new strong reference; nil when the object is
  // not (or no longer) owned by a shared pointer.
  void push(lua_State* state);
};

// Restores the stack top it found when it ends: wraps pushes made from engine code.
class stack_guard_t {
 public:
  explicit stack_guard_t(lua_State* state) : state_(state), top_(state ? lua_gettop(state) : 0) {}
  ~stack_guard_t() {
    if (state_) lua_settop(state_, top_);
  }
  stack_guard_t(const stack_guard_t&) = delete;
  stack_guard_t& operator=(const stack_guard_t&) = delete;

 private:
  lua_State* state_;
  int top_;
};

// A class's run-time type name as people read it ("velmora::unit_data_t"): metatables are
// named by it and type mismatches name both classes with it.
std::string type_name(const std::type_info& type);

namespace detail {
// The object held by argument 1, checked: raises "no obejct. no augument." without an
// argument and "no obejct. no shared_ptr" for anything but a live block made by push.
full_userdata_t* checked_self(lua_State* state);
const std::shared_ptr<full_userdata_t>& held_self(lua_State* state);
[[noreturn]] void raise_no_shared_ptr(lua_State* state);
// "no obejct. type mismatch. EXPECTED != GOT".
[[noreturn]] void raise_type_mismatch(lua_State* state, const std::type_info& expected, const std::type_info& got);
}  // namespace detail

// The object of a method call: argument 1 is checked and removed (the method's own
// arguments move down by one).
std::shared_ptr<full_userdata_t> pop_self(lua_State* state);

// pop_self for a method of class T: an object of another class raises
// "no obejct. no shared_ptr" instead of being used as a T.
template <class T>
std::shared_ptr<T> pop_self_as(lua_State* state) {
  if (!dynamic_cast<T*>(detail::checked_self(state))) detail::raise_no_shared_ptr(state);
  std::shared_ptr<T> self = std::static_pointer_cast<T>(detail::held_self(state));
  lua_remove(state, 1);
  return self;
}

}  // namespace velmora::lua
