/*
 * Tests the evaluation of animation keys without files or a device. Attributes are built in
 * memory, FindKeys picks the keys around a frame with a rate between them, and the Eval functions
 * turn these into a number, flag, colour blend or set of vertex offsets. Other tests cover the
 * step before that: ReadKeyValue makes variants from XML, and the Read functions interpret their
 * objects.
 */
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <cmath>

#include "graphics/articulated/key_frames.h"
#include "graphics/articulated/key_values.h"
#include "graphics/articulated/ss_value_reader.h"

namespace {

using namespace articulated;

SsKeyframe Key(int time, any::value_t value, SsInterpolation ip = SsInterpolation::linear, SsCurve curve = {}) {
  SsKeyframe key;
  key.time = time;
  key.ipType = ip;
  key.curve = curve;
  key.value = std::move(value);
  return key;
}

SsAttribute Attribute(std::vector<SsKeyframe> keys) {
  SsAttribute a;
  a.keys = std::move(keys);
  return a;
}

// Takes the same two steps as a caller in the program. It gives nothing both when the attribute
// has no keys and when neither key's value can be used as a number.
std::optional<float> FloatAt(const SsAttribute& a, int frame) {
  const auto keys = FindKeys(a, frame);
  if (!keys) return std::nullopt;
  return EvalFloat(*keys->left, keys->rate, keys->right);
}

// With t = frame / 10, acceleration follows t squared and deceleration 1 - (1 - t) squared: at
// frame 2 that is 10 * 0.04 = 0.4 and 10 * 0.36 = 3.6.
TEST(KeyFrames, InterpolationKindsFollowTheirCurves) {
  using I = SsInterpolation;
  struct Case {
    I kind;
    SsCurve curve;
    int frame;
    float expected;
  };
  // From 0 at frame 0 to 10 at frame 10.
  const Case cases[] = {
      {I::none, {}, 5, 0},
      {I::none, {}, 9, 0},
      {I::linear, {}, 5, 5},
      {I::linear, {}, 3, 3},
      {I::acceleration, {}, 5, 2.5f},
      {I::deceleration, {}, 5, 7.5f},
      {I::acceleration, {}, 2, 0.4f},
      {I::deceleration, {}, 2, 3.6f},
      {I::hermite, {0, 0, 0, 10}, 5, 5},            // flat tangents: symmetric ease
      {I::hermite, {0, 4, 0, 12}, 5, 5.25f},        // + (t3-2t2+t)*4 + (t3-t2)*2
      {I::bezier, {0, 0, 0, 0}, 5, 5.0292967f},     // the search lands within 1/512 of u = 0.5
      {I::bezier, {5, 5, 0, 0}, 3, 2.9768709f},
      {I::bezier, {5, 5, 0, 0}, 8, 7.9907522f},
      {I::linear, {}, 0, 0},                        // on a key: its own value
      {I::linear, {}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " frame " << c.frame);
    const SsAttribute a = Attribute({Key(0, 0.0f, c.kind, c.curve), Key(10, 10.0f, c.kind, c.curve)});
    const auto v = FloatAt(a, c.frame);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, c.expected, 1e-4);
  }
}

// The left key's kind decides how a span is filled: from frame 10 to 19 the "none" key holds 3,
// although the key at 20 is linear.
TEST(KeyFrames, KeysOutsideTheirRangeAndLookupRules) {
  const SsAttribute a = Attribute({Key(5, 1.0f), Key(10, 3.0f, SsInterpolation::none), Key(20, 7.0f)});
  EXPECT_EQ(*FloatAt(a, 0), 1.0f);   // before the first key: the first key
  EXPECT_EQ(*FloatAt(a, -3), 1.0f);
  EXPECT_EQ(*FloatAt(a, 99), 7.0f);  // after the last key: the last key
  EXPECT_EQ(*FloatAt(a, 19), 3.0f);  // "none" holds until the next key's frame...
  EXPECT_EQ(*FloatAt(a, 20), 7.0f);  // ...and jumps there
  const auto keys = FindKeys(a, 7);
  ASSERT_TRUE(keys);
  // The result points into the attribute's own key list, so the attribute must outlive it.
  EXPECT_EQ(keys->left, &a.keys[0]);
  EXPECT_EQ(keys->right, &a.keys[1]);
  // The rate is the share of the span that has passed: (7 - 5) / (10 - 5).
  EXPECT_FLOAT_EQ(keys->rate, 0.4f);
  EXPECT_FALSE(FindKeys(Attribute({}), 0));
}

TEST(KeyFrames, ValuesOfTheWrongTypeKeepTheDefaultOrTheUsableSide) {
  const SsAttribute text = Attribute({Key(0, any::value_t(any::value_t::array_t{}))});
  EXPECT_FALSE(FloatAt(text, 0));
  // A text converts as a number; an array does not, so the other key's value is used.
  const SsAttribute mixed = Attribute({Key(0, "4"), Key(10, any::value_t(any::value_t::array_t{}))});
  EXPECT_EQ(*FloatAt(mixed, 5), 4.0f);
  // Flags are interpolated as numbers, false being 0 and true 1, and the result is true only above
  // one half.
  const SsAttribute flags = Attribute({Key(0, false), Key(10, 1.0f)});
  auto boolAt = [&](int f) {
    const auto keys = FindKeys(flags, f);
    return EvalBool(*keys->left, keys->rate, keys->right);
  };
  EXPECT_EQ(boolAt(5), false);  // 0.5 does not exceed 0.5
  EXPECT_EQ(boolAt(6), true);
  EXPECT_EQ(boolAt(10), true);
}

// A cell key is either the name itself or an object with a name text. A number in either place
// gives an empty name, not an error.
TEST(KeyFrames, CellNames) {
  any::value_t::object_t cell{{"mapId", 0.0f}, {"name", "arm"}};
  EXPECT_EQ(CellNameOf(any::value_t("body")), "body");
  EXPECT_EQ(CellNameOf(any::value_t(cell)), "arm");
  EXPECT_EQ(CellNameOf(any::value_t(1.0f)), "");
  EXPECT_EQ(CellNameOf(any::value_t(any::value_t::object_t{{"name", 3.0f}})), "");
}

// The document is gone when the value is returned, so the value has to own its texts and not point
// into the XML.
any::value_t Xml(const char* text, bool textOnly = false) {
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS);
  return ReadKeyValue(doc.RootElement(), textOnly);
}

// An element's text becomes a number only if it is finite; otherwise it stays text. Cell names and
// rgba values stay text even when they look like numbers, since "01" as a number would lose its
// zero and no longer match the cell.
TEST(KeyFrames, XmlValuesBecomeVariants) {
  EXPECT_EQ(Xml("<value> 12.5 </value>").float_value(), 12.5f);
  EXPECT_EQ(*Xml("<value>1e999</value>").string_value(), "1e999");  // no infinities from files
  EXPECT_EQ(*Xml("<value>nan</value>").string_value(), "nan");
  EXPECT_EQ(*Xml("<value>01</value>", true).string_value(), "01");
  const any::value_t cell = Xml("<value><mapId>0</mapId><name>01</name></value>");
  EXPECT_EQ(CellNameOf(cell), "01");
  const any::value_t color = Xml("<value><color><rgba>00000000</rgba><rate>1</rate></color></value>");
  const auto blend = ReadColorBlend(color);
  ASSERT_TRUE(blend);
  EXPECT_EQ(blend->corners[0].a, 0.0f);  // read as hexadecimal text, not the number 0 by luck
  // Repeated value elements turn into an array instead of an object whose entries overwrite each
  // other.
  const any::value_t list = Xml("<LT><value>1</value><value>2</value></LT>");
  ASSERT_TRUE(list.array());
  EXPECT_EQ(list.array()->size(), 2u);
  // Only the return matters here; what is kept of the 40 nested elements is not checked.
  std::string deep = "<value>";
  for (int i = 0; i < 40; ++i) deep += "<a>";
  deep += "1";
  for (int i = 0; i < 40; ++i) deep += "</a>";
  Xml((deep + "</value>").c_str());  // bounded depth, no stack exhaustion
}

// Texts are read as eight hexadecimal digits in the order alpha, red, green, blue, and each byte
// is scaled by 1/255: 80FF4000 gives alpha 0.502, red 1, green 0.251 and blue 0. A whole blend
// fills corner 0 only, while a vertex blend uses LT, RT, LB and RB as corners 0 to 3.
TEST(KeyValues, ColorBlendsReadTargetsColoursAndRates) {
  using Obj = any::value_t::object_t;
  const any::value_t whole(Obj{{"target", "whole"},
                               {"blendType", "add"},
                               {"color", any::value_t(Obj{{"rgba", "80FF4000"}, {"rate", 0.5f}})}});
  auto b = ReadColorBlend(whole);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->target, 0);
  EXPECT_EQ(b->blendType, 2);
  EXPECT_FLOAT_EQ(b->corners[0].a, 0x80 * 0.003921569f);
  EXPECT_FLOAT_EQ(b->corners[0].r, 1.0f * 255 * 0.003921569f);
  EXPECT_FLOAT_EQ(b->corners[0].g, 0x40 * 0.003921569f);
  EXPECT_EQ(b->corners[0].b, 0.0f);
  EXPECT_EQ(b->corners[0].rate, 0.5f);
  EXPECT_EQ(b->corners[1].r, 1.0f);  // unused corners keep 1.0
  // A number is taken as ARGB directly; an unknown name gives 0; a numeric target is taken.
  const any::value_t vertex(Obj{{"target", 1.0f},
                                {"blendType", "screen"},
                                {"RB", any::value_t(Obj{{"rgba", std::uint32_t{0xFF0000FF}}})}});
  b = ReadColorBlend(vertex);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->target, 1);
  EXPECT_EQ(b->blendType, 0);
  EXPECT_EQ(b->corners[3].r, 0.0f);
  EXPECT_FLOAT_EQ(b->corners[3].b, 255 * 0.003921569f);
  EXPECT_FALSE(ReadColorBlend(any::value_t("whole")));
}

TEST(KeyValues, WholeToVertexMovesTowardTheBrightestCorners) {
  using Obj = any::value_t::object_t;
  auto corner = [](const char* rgba) { return any::value_t(Obj{{"rgba", rgba}, {"rate", 1.0f}}); };
  const SsKeyframe left = Key(0, any::value_t(Obj{{"target", "whole"}, {"color", corner("00000000")}}));
  const SsKeyframe right = Key(10, any::value_t(Obj{{"target", "vertex"},
                                                    {"LT", corner("FF400000")},
                                                    {"RT", corner("00FF0000")},
                                                    {"LB", corner("0000FF00")},
                                                    {"RB", corner("000000FF")}}));
  const auto mid = EvalColorBlend(left, 0.5f, &right);
  ASSERT_TRUE(mid);
  EXPECT_EQ(mid->target, 0);
  EXPECT_NEAR(mid->corners[0].a, 0.5f, 1e-6);
  EXPECT_NEAR(mid->corners[0].r, 0.5f, 1e-6);  // max(0x40, 0xFF) = 0xFF
  EXPECT_NEAR(mid->corners[0].g, 0.5f, 1e-6);
  EXPECT_NEAR(mid->corners[0].b, 0.5f, 1e-6);
  EXPECT_EQ(mid->corners[1].r, 1.0f);  // only the used corner moves
  // Vertex to whole: the whole colour is spread over the four corners.
  const auto back = EvalColorBlend(right, 0.5f, &left);
  ASSERT_TRUE(back);
  // Corner 3 goes from blue 1 toward the whole colour's 0. Without the spreading, the unused
  // corner's default of 1.0 would be the goal and the result would stay 1.
  EXPECT_NEAR(back->corners[3].b, 0.5f, 1e-6);
  EXPECT_NEAR(back->corners[0].a, 0.5f, 1e-6);
}

// Keys have y pointing up and the model has it pointing down, so y changes sign on reading: "3 4"
// becomes (3, -4). A missing second number counts as 0.
TEST(KeyValues, VertexOffsetsFromTextsAndArrays) {
  using Obj = any::value_t::object_t;
  const any::value_t value(Obj{{"LT", "3 4"},
                               {"RT", any::value_t(any::value_t::array_t{1.0f, "2"})},
                               {"LB", "-1.5"},
                               {"RB", 7.0f}});
  const auto o = ReadVertexOffsets(value);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->corners[0].x, 3);
  EXPECT_EQ(o->corners[0].y, -4);
  EXPECT_EQ(o->corners[1].x, 1);
  EXPECT_EQ(o->corners[1].y, -2);
  EXPECT_EQ(o->corners[2].x, -1.5f);
  EXPECT_EQ(o->corners[2].y, 0);
  EXPECT_EQ(o->corners[3].x, 0);  // a bare number is neither form
  EXPECT_FALSE(ReadVertexOffsets(any::value_t(Obj{{"RT", "1 1"}})));  // no left-top x: no offsets
  const SsKeyframe a = Key(0, value), none = Key(10, "nothing");
  // The right key holds no offsets, so the left key's are used unchanged instead of fading to
  // zero.
  EXPECT_EQ(EvalVertexOffsets(a, 0.5f, &none)->corners[0].x, 3);
  const SsKeyframe b = Key(10, any::value_t(Obj{{"LT", "5 0"}}));
  // Halfway from (3, -4) to (5, 0) is (4, -2).
  EXPECT_EQ(EvalVertexOffsets(a, 0.5f, &b)->corners[0].x, 4);
  EXPECT_EQ(EvalVertexOffsets(a, 0.5f, &b)->corners[0].y, -2);
}

}  // namespace
