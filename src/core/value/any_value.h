// `any::value_t`: the small tagged variant behind loosely typed attribute values (a
// project file's attribute text becomes a float when it reads as a number, else a
// string). A variant owns its payload and copies are deep. Unrelated to the binary
// value format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace any {
namespace detail {

template <class T>
class any_body_t;

// Base of the bodies a tag-8 variant owns; the concrete type is found by dynamic_cast.
template <>
class any_body_t<void> {
 public:
  virtual ~any_body_t() = default;
  virtual any_body_t* clone() const = 0;
};

template <class T>
class any_body_t : public any_body_t<void> {
 public:
  explicit any_body_t(T v) : value(v) {}
  any_body_t* clone() const override { return new any_body_t(value); }
  T value;
};

}  // namespace detail

class value_t {
 public:
  enum tag_t : std::uint32_t {
    tag_empty = 0,
    tag_bool = 1,
    tag_int = 2,
    tag_uint = 3,
    tag_float = 4,
    tag_string = 5,
    tag_array = 6,
    tag_object = 7,
    tag_any = 8,
  };
  using array_t = std::vector<value_t>;
  using object_t = std::unordered_map<std::string, value_t>;

  value_t() noexcept {}
  value_t(const char* text);  // NOLINT: a null text gives an empty string
  value_t(const std::string& text);
  value_t(bool v) : tag_(tag_bool) { payload_.b = v; }
  value_t(std::int32_t v) : tag_(tag_int) { payload_.i = v; }
  value_t(std::uint32_t v) : tag_(tag_uint) { payload_.u = v; }
  value_t(float v) : tag_(tag_float) { payload_.f = v; }
  value_t(double v) = delete;  // say float, or from_double for a tag-8 double
  value_t(array_t elements);
  value_t(object_t members);
  // Tag-8 variants holding a 64-bit integer or a double.
  static value_t from_int64(std::int64_t v);
  static value_t from_uint64(std::uint64_t v);
  static value_t from_double(double v);

  value_t(const value_t& other);
  value_t(value_t&& other) noexcept : tag_(other.tag_), payload_(other.payload_) { other.tag_ = tag_empty; }
  value_t& operator=(const value_t& other);
  value_t& operator=(value_t&& other) noexcept;
  ~value_t();

  tag_t tag() const { return tag_; }

  // A bool variant when this converts, else a copy of this.
  value_t to_bool() const;
  // A float variant when this converts, else a copy of this.
  value_t to_float() const;

  // Payload readers; each is valid only for its own tag.
  bool bool_value() const { return payload_.b; }
  std::int32_t int_value() const { return payload_.i; }
  std::uint32_t uint_value() const { return payload_.u; }
  float float_value() const { return payload_.f; }
  const std::string* string_value() const { return tag_ == tag_string ? payload_.s : nullptr; }
  const array_t* array() const { return tag_ == tag_array ? payload_.a : nullptr; }
  const object_t* object() const { return tag_ == tag_object ? payload_.o : nullptr; }
  const detail::any_body_t<void>* body() const { return tag_ == tag_any ? payload_.body : nullptr; }

  bool holds_int64() const;
  bool holds_uint64() const;
  bool holds_double() const;
  // Either integer body answers both integer reads.
  std::optional<std::int64_t> get_int64() const;
  std::optional<std::uint64_t> get_uint64() const;
  std::optional<double> get_double() const;

 private:
  void destroy() noexcept;
  template <class T>
  const detail::any_body_t<T>* body_as() const {
    return dynamic_cast<const detail::any_body_t<T>*>(body());
  }

  tag_t tag_ = tag_empty;
  union payload_t {
    bool b;
    std::int32_t i;
    std::uint32_t u;
    float f;
    std::string* s;
    array_t* a;
    object_t* o;
    detail::any_body_t<void>* body;
  } payload_{};
};

}  // namespace any
