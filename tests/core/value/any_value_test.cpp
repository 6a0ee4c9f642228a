/*
 * Checks the tagged value type: conversion to bool and float, deep copying, and the 64-bit and
 * double bodies it can hold. The two conversion tests are tables of Conversion rows passed to
 * ExpectConverted, which compares the tag first and then the number. Tags without a conversion
 * come back unchanged, so their rows expect the source tag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/value/any_value.h"

using any::value_t;

namespace {

struct Conversion {
  const char* name;
  value_t source;
  value_t::tag_t tag;  // the result's tag
  double expected;     // the bool (0/1) or float it holds, when it converted
};

void ExpectConverted(const Conversion& c, const value_t& out) {
  // A failed ASSERT leaves this helper only, so the caller's loop goes on with the next row. It
  // also keeps a value from being read under the wrong tag.
  ASSERT_EQ(out.tag(), c.tag) << c.name;
  if (c.tag == value_t::tag_bool) {
    EXPECT_EQ(out.bool_value(), c.expected != 0) << c.name;
  } else if (c.tag == value_t::tag_float) {
    EXPECT_FLOAT_EQ(out.float_value(), static_cast<float>(c.expected)) << c.name;
  }
}

value_t SampleArray() { return value_t(value_t::array_t{value_t(1), value_t("x")}); }

}  // namespace

TEST(AnyValue, ToBoolFollowsEachTag) {
  // Fractions round at one half: 0.49 is false and 0.5 is true. Text goes through its number, so
  // "abc" counts as 0. The int64 row, 1 << 40, has its low 32 bits all zero, so cutting it to 32
  // bits would wrongly give false.
  const Conversion cases[] = {
      {"empty", value_t(), value_t::tag_empty, 0},
      {"bool stays", value_t(true), value_t::tag_bool, 1},
      {"int 0", value_t(0), value_t::tag_bool, 0},
      {"int -3", value_t(-3), value_t::tag_bool, 1},
      {"uint 7", value_t(7u), value_t::tag_bool, 1},
      {"float 0.49", value_t(0.49f), value_t::tag_bool, 0},
      {"float 0.5", value_t(0.5f), value_t::tag_bool, 1},
      {"string 0.5", value_t("0.5"), value_t::tag_bool, 1},
      {"string abc", value_t("abc"), value_t::tag_bool, 0},
      {"array", SampleArray(), value_t::tag_array, 0},
      {"int64 body", value_t::from_int64(1ll << 40), value_t::tag_bool, 1},
      {"uint64 body 0", value_t::from_uint64(0), value_t::tag_bool, 0},
      {"double body 0.25", value_t::from_double(0.25), value_t::tag_bool, 0},
      {"double body 0.75", value_t::from_double(0.75), value_t::tag_bool, 1},
  };
  for (const Conversion& c : cases) ExpectConverted(c, c.source.to_bool());
}

TEST(AnyValue, ToFloatFollowsEachTag) {
  // 4000000000 is above the signed 32-bit maximum, so it would turn negative if read as an int.
  const Conversion cases[] = {
      {"empty", value_t(), value_t::tag_empty, 0},
      {"true", value_t(true), value_t::tag_float, 1},
      {"false", value_t(false), value_t::tag_float, 0},
      {"int", value_t(-12), value_t::tag_float, -12},
      {"uint large", value_t(4000000000u), value_t::tag_float, 4e9},
      {"float stays", value_t(2.5f), value_t::tag_float, 2.5},
      {"string", value_t("1.25"), value_t::tag_float, 1.25},
      {"string abc", value_t("abc"), value_t::tag_float, 0},
      {"array", SampleArray(), value_t::tag_array, 0},
      {"object", value_t(value_t::object_t{{"k", value_t(1)}}), value_t::tag_object, 0},
      {"int64 body", value_t::from_int64(-5), value_t::tag_float, -5},
      {"uint64 body 2^63", value_t::from_uint64(1ull << 63), value_t::tag_float, 9.223372e18},
      {"double body", value_t::from_double(0.125), value_t::tag_float, 0.125},
  };
  for (const Conversion& c : cases) ExpectConverted(c, c.source.to_float());
  // Numbers past the float range become infinities.
  EXPECT_TRUE(std::isinf(value_t("1e39").to_float().float_value()));
  EXPECT_TRUE(std::isinf(value_t::from_double(-1e300).to_float().float_value()));
}

TEST(AnyValue, CopiesAreDeep) {
  value_t source(value_t::object_t{{"list", SampleArray()}, {"name", value_t("n")}});
  {
    value_t copy = source;
    ASSERT_NE(copy.object(), source.object());
    EXPECT_EQ(*copy.object()->at("name").string_value(), "n");
  }
  // The copy is gone by now; had it shared the nested list or strings, these reads would touch
  // freed memory.
  ASSERT_EQ(source.object()->size(), 2u);
  EXPECT_EQ(source.object()->at("list").array()->size(), 2u);
  EXPECT_EQ(*source.object()->at("list").array()->at(1).string_value(), "x");

  value_t body = value_t::from_double(1.5);
  value_t body_copy = body;
  EXPECT_NE(body_copy.body(), body.body());
  EXPECT_EQ(body_copy.get_double(), 1.5);

  value_t assigned;
  assigned = source;
  // This replaces a value that owns a whole object tree with a plain int.
  assigned = value_t(3);
  EXPECT_EQ(assigned.int_value(), 3);
}

TEST(AnyValue, IntegerBodiesAnswerBothIntegerReads) {
  value_t u = value_t::from_uint64(0xFFFFFFFFFFFFFFFFull);
  EXPECT_TRUE(u.holds_uint64());
  EXPECT_FALSE(u.holds_int64());
  // The same 64 bits read as signed give -1. The reads return optionals, and an empty one would
  // not equal -1.
  EXPECT_EQ(u.get_int64(), -1);
  EXPECT_EQ(u.get_uint64(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_FALSE(u.get_double().has_value());
  value_t d = value_t::from_double(2.0);
  EXPECT_FALSE(d.get_int64().has_value());
  // A plain int has no 64-bit body, so this read is empty although the number would fit.
  EXPECT_FALSE(value_t(1).get_int64().has_value());
  EXPECT_EQ(*value_t(static_cast<const char*>(nullptr)).string_value(), "");
}
