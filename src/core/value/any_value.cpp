// Copying, destroying and converting variant values.
#include "core/value/any_value.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/number_text.h"

namespace any {
namespace {

// Narrows a double to a float; values beyond the float range become infinities
// instead of an undefined conversion.
float NarrowToFloat(double d) {
  // Only finite values are tested, so infinities and NaN go straight to the cast, which keeps
  // them: 1e39 becomes infinity, -1e39 minus infinity.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

double ParseNumber(const std::string& text) { return ReadDouble(text.c_str(), nullptr); }

}  // namespace

// A null pointer becomes an empty string value, since std::string must not be built from null.
value_t::value_t(const char* text) : tag_(tag_string) { payload_.s = new std::string(text ? text : ""); }

value_t::value_t(const std::string& text) : tag_(tag_string) { payload_.s = new std::string(text); }

value_t::value_t(array_t elements) : tag_(tag_array) { payload_.a = new array_t(std::move(elements)); }

value_t::value_t(object_t members) : tag_(tag_object) {
  payload_.o = new object_t(std::move(members));
  payload_.o->max_load_factor(1.0f);
}

value_t value_t::from_int64(std::int64_t v) {
  value_t out;
  // The body is allocated before the tag says it exists; if the allocation throws, the destructor
  // finds no tag_any and deletes no body.
  out.payload_.body = new detail::any_body_t<std::int64_t>(v);
  out.tag_ = tag_any;
  return out;
}

value_t value_t::from_uint64(std::uint64_t v) {
  value_t out;
  out.payload_.body = new detail::any_body_t<std::uint64_t>(v);
  out.tag_ = tag_any;
  return out;
}

value_t value_t::from_double(double v) {
  value_t out;
  out.payload_.body = new detail::any_body_t<double>(v);
  out.tag_ = tag_any;
  return out;
}

// The payload is first copied bit for bit, which is enough for plain numbers. Kinds that own heap
// data then get a copy of their own, because two values sharing a pointer would both delete it.
value_t::value_t(const value_t& other) : tag_(other.tag_), payload_(other.payload_) {
  switch (tag_) {
    case tag_string: payload_.s = new std::string(*other.payload_.s); break;
    case tag_array: payload_.a = new array_t(*other.payload_.a); break;
    case tag_object: payload_.o = new object_t(*other.payload_.o); break;
    case tag_any: payload_.body = other.payload_.body->clone(); break;
    default: break;
  }
}

value_t& value_t::operator=(const value_t& other) {
  if (this != &other) {
    // The copy is made before the old content is destroyed, so an exception while copying leaves
    // this value as it was.
    value_t copy(other);
    *this = std::move(copy);
  }
  return *this;
}

value_t& value_t::operator=(value_t&& other) noexcept {
  if (this != &other) {
    destroy();
    tag_ = other.tag_;
    payload_ = other.payload_;
    // Ownership has moved here; the empty tag keeps the source's destructor from deleting the same
    // payload.
    other.tag_ = tag_empty;
  }
  return *this;
}

value_t::~value_t() { destroy(); }

void value_t::destroy() noexcept {
  switch (tag_) {
    case tag_string: delete payload_.s; break;
    case tag_array: delete payload_.a; break;
    case tag_object: delete payload_.o; break;
    case tag_any: delete payload_.body; break;
    default: break;
  }
  // With the tag empty, a second destroy deletes nothing.
  tag_ = tag_empty;
}

bool value_t::holds_int64() const { return body_as<std::int64_t>() != nullptr; }
bool value_t::holds_uint64() const { return body_as<std::uint64_t>() != nullptr; }
bool value_t::holds_double() const { return body_as<double>() != nullptr; }

std::optional<std::int64_t> value_t::get_int64() const {
  // An unsigned body is reinterpreted, not range-checked: 2^64 - 1 comes back as -1. A double body
  // gives no value here.
  if (auto* u = body_as<std::uint64_t>()) return static_cast<std::int64_t>(u->value);
  if (auto* i = body_as<std::int64_t>()) return i->value;
  return std::nullopt;
}

std::optional<std::uint64_t> value_t::get_uint64() const {
  if (auto* i = body_as<std::int64_t>()) return static_cast<std::uint64_t>(i->value);
  if (auto* u = body_as<std::uint64_t>()) return u->value;
  return std::nullopt;
}

// Integer bodies are not converted; they give no value, so callers ask for integers separately.
std::optional<double> value_t::get_double() const {
  if (auto* d = body_as<double>()) return d->value;
  return std::nullopt;
}

// Integers are true when non-zero, while floats, doubles and parsed strings need at least 0.5: a
// float of 0.4 or -1 is false, but an integer of -1 is true. Kinds without a rule come back as an
// unchanged copy.
value_t value_t::to_bool() const {
  switch (tag_) {
    case tag_int: return value_t(payload_.i != 0);
    case tag_uint: return value_t(payload_.u != 0);
    case tag_float: return value_t(payload_.f >= 0.5f);
    case tag_string: return value_t(ParseNumber(*payload_.s) >= 0.5);
    case tag_any:
      // Covers unsigned bodies too, since the cast to signed never turns a non-zero value into
      // zero.
      if (auto i = get_int64()) return value_t(*i != 0);
      if (auto d = get_double()) return value_t(*d >= 0.5);
      return *this;
    default: return *this;
  }
}

value_t value_t::to_float() const {
  switch (tag_) {
    case tag_bool: return value_t(payload_.b ? 1.0f : 0.0f);
    case tag_int: return value_t(static_cast<float>(payload_.i));
    case tag_uint: return value_t(static_cast<float>(static_cast<double>(payload_.u)));
    case tag_string: return value_t(NarrowToFloat(ParseNumber(*payload_.s)));
    case tag_any:
      // The two integer types are looked up directly, because get_int64 would turn a large
      // unsigned value negative: 2^64 - 1 must become about 1.8e19, not -1.
      if (auto* i = body_as<std::int64_t>()) return value_t(static_cast<float>(i->value));
      if (auto* u = body_as<std::uint64_t>()) return value_t(static_cast<float>(u->value));
      if (auto d = get_double()) return value_t(NarrowToFloat(*d));
      return *this;
    // Floats are already in the wanted form, and kinds with no numeric reading, such as arrays and
    // objects, are returned as copies, so the result is not certain to be a float.
    default: return *this;
  }
}

}  // namespace any
