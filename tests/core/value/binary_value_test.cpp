/*
 * Tests the binary value format from both ends. Parsing turns bytes into document_t trees, which
 * are compared as printed text or looked up by key; the conversions are also run on raw byte
 * ranges, without a tree. The writer tests compare its output byte by byte, and some parse it
 * again to show that reader and writer agree. Byte vectors stay in named variables while their
 * trees are in use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "core/value/binary_value_print.h"
#include "core/value/binary_value_writer.h"

using namespace binary_value;
using bytes_t = std::vector<std::uint8_t>;

namespace {

std::string Print(const document_t& node) {
  std::ostringstream os;
  print(node, os);
  return os.str();
}

// Drops the final read position; a test that needs it calls parse directly.
document_t Parse(const bytes_t& bytes, bool lower = false) {
  document_t doc;
  const std::uint8_t* pos = bytes.data();
  parse(doc, pos, bytes.data() + bytes.size(), lower);
  return doc;
}

}  // namespace

TEST(BinaryValueParse, ReadsTheDocumentedExamples) {
  const bytes_t nested = {0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x97, 0x01, 0x62, 0x14, 0x02, 0x80};
  document_t doc = Parse(nested);
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc.size(), 2u);
  ASSERT_NE(doc.find("a"), nullptr);
  EXPECT_EQ(Print(*doc.find("a")), "[1]");
  // The default differs from the expected number, so a missing or unconvertible member cannot pass
  // by falling back.
  EXPECT_EQ(to_int_or(doc.find("b"), -1), 2);

  const bytes_t simple = {0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80};
  document_t a = Parse(simple);
  EXPECT_EQ(to_int_or(a.find("a"), 0), 5);
  EXPECT_EQ(Print(a), "{\"a\":5}");

  const bytes_t with_section = {0x00, 0x03, 0x6B, 0x65, 0x79, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80};
  document_t k = Parse(with_section);
  ASSERT_NE(k.table(), nullptr);
  EXPECT_EQ(k.table()->size(), 1u);
  EXPECT_EQ(to_int_or(k.find("key"), 0), 7);
  // A child carries the same table pointer as the root, which lets string references below the
  // root be resolved from the node alone.
  EXPECT_EQ(k.find("key")->table(), k.table());
}

TEST(BinaryValueParse, StopsWherePosLeftAndAfterTheRoot) {
  const bytes_t bytes = {0x08, 0x14, 0x01, 0x80, 0x14, 0x09};
  document_t doc;
  const std::uint8_t* pos = bytes.data();
  parse(doc, pos, bytes.data() + bytes.size(), false);
  EXPECT_EQ(Print(doc), "[1]");
  EXPECT_EQ(pos, bytes.data() + 3);  // at the root's close: later bytes are not read
}

// Bad data gives an empty or partial tree; the whole-document check names the first fault
// (null for data that is whole, though some of its values may not convert).
TEST(BinaryValueParse, BadDataGivesAnEmptyOrPartialTree) {
  struct Case {
    const char* name;
    bytes_t bytes;
    // Both parse and parse_whole must give this text, so finding damage does not throw away the
    // part of the tree already read.
    const char* printed;
    const char* damage;
  };
  constexpr const char* kCut = "the root container has no end: the data is cut short";
  constexpr const char* kValue = "a value runs past the end";
  // A value that is cut short still takes its place in the tree: the truncated int prints as 0 and
  // the overlong string as "". The binary row prints its declared length, 9, though the data holds
  // fewer bytes, so a printed size does not prove that the bytes are there.
  const Case cases[] = {
      {"nothing", {}, "(empty)", "no data"},
      {"scalar root", {0x14, 0x05}, "(empty)", "the root is no container"},
      {"bare close", {0x80}, "(empty)", "no root container"},
      {"only a string section", {0x00, 0x01, 0x61, 0x00}, "(empty)", "no root container"},
      {"section entry past the end", {0x00, 0x05, 0x61, 0x09, 0x80}, "(empty)",
       "a string of the string section runs past the end"},
      {"unclosed array", {0x08, 0x14, 0x01, 0x14, 0x02}, "[1,2]", kCut},
      {"unclosed nested", {0x08, 0x08, 0x14, 0x01}, "[[1]]", kCut},
      {"truncated int payload", {0x08, 0x34, 0x01, 0x02}, "[0]", kValue},
      {"string longer than the data", {0x08, 0x17, 0x09, 0x61}, "[\"\"]", kValue},
      {"key at the very end", {0x09, 0x17, 0x01, 0x61}, "{}", kCut},
      {"key longer than the data", {0x09, 0x17, 0x30, 0x61, 0x14, 0x01}, "{}", "a key runs past the end"},
      {"invalid types", {0x08, 0x0C, 0x0D, 0x0E, 0x0F, 0x80}, "[(error),(error),(error),(error)]", nullptr},
      {"type 0 as an element", {0x08, 0x00, 0x80}, "[(unknown)]", nullptr},
      {"reference without table", {0x08, 0x0B, 0x80}, "[\"\"]", nullptr},
      {"reference past the table", {0x00, 0x01, 0x61, 0x00, 0x08, 0x1B, 0x05, 0x80}, "[\"\"]", nullptr},
      {"second root is not read", {0x08, 0x80, 0x08, 0x14, 0x01, 0x80}, "[]", nullptr},
      {"huge class-7 string", {0x08, 0x77, 0xFF, 0xFF}, "[\"\"]", kValue},
      {"binary past the end", {0x08, 0x1A, 0x09, 0x00}, "[(binary:9)]", kValue},
  };
  for (const Case& c : cases) {
    document_t doc = Parse(c.bytes);
    EXPECT_EQ(Print(doc), c.printed) << c.name;
    document_t whole;
    const char* damage = parse_whole(whole, c.bytes.data(), c.bytes.size(), false);
    // EXPECT_STREQ takes two null pointers as equal and null against text as different, so the
    // null rows really check that no damage was reported.
    EXPECT_STREQ(damage, c.damage) << c.name;
    EXPECT_EQ(Print(whole), c.printed) << c.name;
  }
}

TEST(BinaryValueParse, RepeatedKeysKeepTheFirstValue) {
  // {"a": 1, "a": 2, "l": [1], "l": [2], "s": 3, "s": [9, 9], "z": 4}
  const bytes_t bytes = {0x09, 0x17, 0x01, 'a', 0x14, 0x01, 0x17, 0x01, 'a', 0x14, 0x02,
                         0x17, 0x01, 'l', 0x08, 0x14, 0x01, 0x97, 0x01, 'l', 0x08, 0x14, 0x02,
                         0x97, 0x01, 's', 0x14, 0x03, 0x17, 0x01, 's', 0x08, 0x14, 0x09, 0x14, 0x09,
                         0x97, 0x01, 'z', 0x14, 0x04, 0x80};
  document_t doc = Parse(bytes);
  EXPECT_EQ(to_int_or(doc.find("a"), 0), 1);
  // Two arrays under one key are joined in order, unlike scalars, where the first one stays.
  EXPECT_EQ(Print(*doc.find("l")), "[1,2]");
  // The later array under "s" is dropped whole. Finding "z" afterwards shows that the parser
  // skipped its contents without losing its place.
  EXPECT_EQ(to_int_or(doc.find("s"), 0), 3);
  EXPECT_EQ(to_int_or(doc.find("z"), 0), 4);
}

TEST(BinaryValueParse, LowerCasesKeysOnRequest) {
  const bytes_t bytes = {0x09, 0x17, 0x03, 'A', 'b', 'C', 0x14, 0x01, 0x80};
  EXPECT_NE(Parse(bytes, true).find("abc"), nullptr);
  // Keys are lowered while parsing, but the lookup text is not, so a caller that asked for
  // lowering must search in lower case.
  EXPECT_EQ(Parse(bytes, true).find("AbC"), nullptr);
  EXPECT_NE(Parse(bytes, false).find("AbC"), nullptr);
}

TEST(BinaryValueParse, NumbersAsKeysBecomeTheirText) {
  // The keys here are a number and a bool instead of strings; they are found under the texts "7"
  // and "false".
  const bytes_t bytes = {0x09, 0x14, 0x07, 0x03, 0x02, 0x14, 0x01, 0x80};
  document_t doc = Parse(bytes);
  EXPECT_TRUE(to_bool_or(doc.find("7"), false));
  EXPECT_EQ(to_int_or(doc.find("false"), 0), 1);
}

TEST(BinaryValueParse, DeepNestingEndsTheParse) {
  bytes_t bytes(100000, 0x08);
  document_t doc = Parse(bytes);  // must neither overflow the stack here nor on destruction
  std::size_t depth = 0;
  // The walk follows first elements and stops at a null node, which is what the innermost, empty
  // array gives for at(0).
  for (const document_t* node = &doc; node && node->is_array(); node = node->at(0)) ++depth;
  // The count includes the root, so max_depth arrays lie below it, however many more the data
  // opens.
  EXPECT_EQ(depth, max_depth + 1);
}

TEST(BinaryValueConvert, FollowsTheTypeTable) {
  struct Case {
    bytes_t bytes;
    // Each pair is the value followed by its valid flag.
    converted_t<bool> b;
    converted_t<std::int32_t> i;
    converted_t<std::uint64_t> u64;
    converted_t<double> d;
  };
  // Integers and floats differ when they do not fit. The integer -1 becomes the unsigned 64-bit
  // number with all bits set, and 0x100000000 is cut to a valid 32-bit 0. A float is cut toward
  // zero, -1.5 to -1, but is refused when out of range: -1.5 has no unsigned form and 1e10 no
  // 32-bit one.
  const Case cases[] = {
      {{0x02}, {false, true}, {0, false}, {0, false}, {0, false}},
      {{0x03}, {true, true}, {0, false}, {0, false}, {0, false}},
      {{0x04}, {false, true}, {0, true}, {0, true}, {0, true}},
      {{0x14, 0xFF}, {true, true}, {-1, true}, {0xFFFFFFFFFFFFFFFFull, true}, {-1, true}},
      {{0x25, 0x00, 0x01}, {true, true}, {256, true}, {256, true}, {256, true}},
      {{0x15, 0xFF}, {true, true}, {255, true}, {255, true}, {255, true}},
      {{0x44, 0x00, 0, 0, 0, 0x01, 0, 0, 0}, {true, true}, {0, true}, {0x100000000ull, true}, {4294967296.0, true}},
      {{0x06}, {false, true}, {0, true}, {0, true}, {0, true}},
      {{0x36, 0x00, 0x00, 0xC0, 0xBF}, {true, true}, {-1, true}, {0, false}, {-1.5, true}},
      {{0x36, 0x00, 0x00, 0x80, 0x3F}, {true, true}, {1, true}, {1, true}, {1.0, true}},
      // 1e10 does not fit a 32-bit integer; 2^63 fits only the unsigned 64-bit form.
      {{0x46, 0, 0, 0, 0x20, 0x5F, 0xA0, 0x02, 0x42}, {true, true}, {0, false}, {10000000000ull, true}, {1e10, true}},
      {{0x46, 0, 0, 0, 0, 0, 0, 0xE0, 0x43}, {true, true}, {0, false}, {1ull << 63, true}, {9223372036854775808.0, true}},
      // NaN converts to no integer.
      {{0x36, 0x00, 0x00, 0xC0, 0x7F}, {true, true}, {0, false}, {0, false}, {0, true}},
      {{0x01}, {false, false}, {0, false}, {0, false}, {0, false}},
      {{0x08}, {false, false}, {0, false}, {0, false}, {0, false}},
      {{0x0D}, {false, false}, {0, false}, {0, false}, {0, false}},
      // Truncated payloads and classes the type does not have.
      {{0x34, 0x01, 0x02}, {false, false}, {0, false}, {0, false}, {0, false}},
      {{0x54, 0x01}, {false, false}, {0, false}, {0, false}, {0, false}},
      {{0x16}, {false, false}, {0, false}, {0, false}, {0, false}},
      // A string never passes for a number, nor its length for one.
      {{0x17, 0x02, '4', '2'}, {true, false}, {42, false}, {42, false}, {42, false}},
      {{0x07}, {false, false}, {0, false}, {0, false}, {0, false}},
  };
  for (const Case& c : cases) {
    const std::uint8_t* b = c.bytes.data();
    const std::uint8_t* e = b + c.bytes.size();
    // The rows have no names, so a failure shows their bytes instead.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto vb = to_bool(b, e, nullptr);
    EXPECT_EQ(vb.valid, c.b.valid);
    // The value is compared only when valid, so the true in the string row is not checked.
    if (vb.valid) {
      EXPECT_EQ(vb.value, c.b.value);
    }
    auto vi = to_int(b, e, nullptr);
    EXPECT_EQ(vi.valid, c.i.valid);
    // Integer values are compared even when invalid: the string "42" yields 42 with valid false,
    // and the other refused rows yield 0. Callers must therefore test the flag, not the number.
    EXPECT_EQ(vi.value, c.i.value);
    auto vu = to_uint64(b, e, nullptr);
    EXPECT_EQ(vu.valid, c.u64.valid);
    EXPECT_EQ(vu.value, c.u64.value);
    auto vd = to_double(b, e, nullptr);
    EXPECT_EQ(vd.valid, c.d.valid);
    // NaN does not equal itself, so this condition skips the comparison for the NaN row.
    if (vd.valid && vd.value == vd.value) {
      EXPECT_EQ(vd.value, c.d.value);
    }
  }
}

TEST(BinaryValueConvert, CutsWideIntegersToThe32BitForms) {
  const bytes_t big = {0x44, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  const std::uint8_t* e = big.data() + big.size();
  // 0x100000005 keeps its low 32 bits, which are 5.
  EXPECT_EQ(to_int(big.data(), e, nullptr).value, 5);
  EXPECT_EQ(to_uint(big.data(), e, nullptr).value, 5u);
  EXPECT_EQ(to_int64(big.data(), e, nullptr).value, 0x100000005ll);
  // A float beyond the float range turns into an infinity, not garbage.
  const bytes_t huge = {0x46, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F - 0x10};
  // The last byte works out as 0x6F, which keeps the double finite, so the infinity comes from
  // narrowing to float.
  EXPECT_TRUE(std::isinf(to_float(huge.data(), huge.data() + huge.size(), nullptr).value));
}

TEST(BinaryValueConvert, TextOfEachType) {
  // With a single entry, index 0 gives "entry" and index 1 is already past the end, giving empty
  // text marked invalid.
  auto table = std::make_shared<string_table_t>(string_table_t{string_t("entry")});
  struct Case {
    bytes_t bytes;
    const char* text;
    bool valid;
  };
  // Containers, binary data and unknown types give a descriptive text but are marked invalid, so
  // text alone does not mean success. The float 0.1 must print as "0.1", without the extra digits
  // that widening it to double would show.
  const Case cases[] = {
      {{0x01}, "null", true},
      {{0x02}, "false", true},
      {{0x03}, "true", true},
      {{0x04}, "0", true},
      {{0x14, 0xFB}, "-5", true},
      {{0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615", true},
      {{0x54, 0x01}, "", false},
      {{0x06}, "0", true},
      {{0x36, 0x00, 0x00, 0xC0, 0x3F}, "1.5", true},
      {{0x36, 0xCD, 0xCC, 0xCC, 0x3D}, "0.1", true},
      {{0x46, 0, 0, 0, 0x20, 0x5F, 0xA0, 0x02, 0x42}, "1e+10", true},
      {{0x07}, "", true},
      {{0x17, 0x02, 'h', 'i'}, "hi", true},
      {{0x27, 0x02, 0x00, 'h', 'i'}, "hi", true},
      {{0x17, 0x03, 'h', 'i'}, "", false},
      {{0x0B}, "entry", true},
      {{0x1B, 0x01}, "", false},
      {{0x08}, "(array?)", false},
      {{0x09}, "(object?)", false},
      {{0x1A, 0x03, 1, 2, 3}, "binary(size:3)", false},
      {{0x0C}, "unknown", false},
      {{0x00}, "unknown", false},
  };
  for (const Case& c : cases) {
    auto v = to_text(c.bytes.data(), c.bytes.data() + c.bytes.size(), table.get());
    EXPECT_STREQ(v.value.c_str(), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(v.valid, c.valid) << testing::PrintToString(c.bytes);
  }
}

TEST(BinaryValueConvert, BinaryRangeStaysInsideTheData) {
  const bytes_t blob = {0x1A, 0x03, 7, 8, 9};
  auto r = binary_range(blob.data(), blob.data() + blob.size());
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.end - r.begin, 3);
  EXPECT_EQ(*r.begin, 7);
  // The end is moved back by one, leaving two of the three declared bytes, so the range is refused
  // and not shortened.
  EXPECT_FALSE(binary_range(blob.data(), blob.data() + 4).valid);
  const bytes_t empty = {0x0A};
  auto e = binary_range(empty.data(), empty.data() + 1);
  EXPECT_TRUE(e.valid);
  // Empty binary data is valid; callers must tell it from a failure by the flag, not by an empty
  // range.
  EXPECT_EQ(e.begin, e.end);
  const bytes_t text = {0x17, 0x01, 'x'};
  EXPECT_FALSE(binary_range(text.data(), text.data() + 3).valid);
}

TEST(BinaryValueConvert, NodeFormsFallBackToTheDefault) {
  const bytes_t bytes = {0x09, 0x17, 0x01, 'f', 0x36, 0x00, 0x00, 0x20, 0x40,
                         0x17, 0x01, 's', 0x17, 0x02, 'o', 'k', 0x17, 0x01, 'l', 0x08, 0x80, 0x80};
  document_t doc = Parse(bytes);
  EXPECT_FLOAT_EQ(float_or(doc.find("f"), 0.0f), 2.5f);
  // The string "ok", the array and the missing member, a null node, all end in the default.
  EXPECT_EQ(to_int_or(doc.find("s"), 9), 9);
  EXPECT_EQ(to_int_or(doc.find("l"), 9), 9);
  EXPECT_EQ(to_int_or(doc.find("missing"), 9), 9);
  EXPECT_FALSE(to_bool_or(doc.find("s"), false));
  EXPECT_STREQ(as_string(doc.find("s")).c_str(), "ok");
  // The descriptive text that to_text gives for an array does not come through here; the result is
  // empty.
  EXPECT_TRUE(as_string(doc.find("l")).empty());
  EXPECT_TRUE(as_string(nullptr).empty());
}

TEST(BinaryValuePrint, PrintsEachKindOfScalar) {
  const bytes_t bytes = {0x08, 0x01, 0x02, 0x03, 0x14, 0xFE, 0x15, 0xFE, 0x36, 0x00, 0x00, 0xC0, 0x3F,
                         0x17, 0x01, 'x', 0x1A, 0x02, 0x00, 0x00, 0x07, 0x0F, 0x80};
  // The same payload byte 0xFE prints as -2 or as 254, depending on the signedness in the type
  // byte before it.
  EXPECT_EQ(Print(Parse(bytes)), "[null,false,true,-2,254,1.5,\"x\",(binary:2),\"\",(error)]");
  // A node that was never parsed prints differently from a stored null, which prints as null.
  EXPECT_EQ(Print(document_t()), "(empty)");
}

TEST(BinaryValueWriter, WritesTheSmallestForms) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*write)(writer_t&);
    bytes_t bytes;
  };
  // The value picks the form, not the method called. 2.0f is whole and is written as an integer,
  // but 3e9f is past the signed 32-bit range and stays a float. -129 does not fit a signed byte
  // and takes two bytes; 0.25 is exact as a float and shrinks to one, while 0.1 would lose digits
  // and stays a double.
  const Case cases[] = {
      {"nothing", [](writer_t&) {}, {0x09, 0x80}},
      {"float 2.0", [](writer_t& w) { w.write_float(2.0f); }, {0x09, 0x14, 0x02, 0x80}},
      {"float 0.5", [](writer_t& w) { w.write_float(0.5f); }, {0x09, 0x36, 0x00, 0x00, 0x00, 0x3F, 0x80}},
      {"float 0.0", [](writer_t& w) { w.write_float(0.0f); }, {0x09, 0x04, 0x80}},
      {"float 3e9", [](writer_t& w) { w.write_float(3e9f); }, {0x09, 0x36, 0x5E, 0xD0, 0x32, 0x4F, 0x80}},
      {"int -129", [](writer_t& w) { w.write_int(-129); }, {0x09, 0x24, 0x7F, 0xFF, 0x80}},
      {"int 70000", [](writer_t& w) { w.write_int(70000); }, {0x09, 0x34, 0x70, 0x11, 0x01, 0x00, 0x80}},
      {"uint 255", [](writer_t& w) { w.write_uint(255); }, {0x09, 0x15, 0xFF, 0x80}},
      {"uint 0", [](writer_t& w) { w.write_uint(0); }, {0x09, 0x05, 0x80}},
      {"int64", [](writer_t& w) { w.write_int64(-(1ll << 40)); },
       {0x09, 0x44, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x80}},
      {"double 0.1", [](writer_t& w) { w.write_double(0.1); },
       {0x09, 0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F, 0x80}},
      {"double 0.25", [](writer_t& w) { w.write_double(0.25); }, {0x09, 0x36, 0x00, 0x00, 0x80, 0x3E, 0x80}},
      {"empty string", [](writer_t& w) { w.write_string(""); }, {0x09, 0x07, 0x80}},
      {"null string", [](writer_t& w) { w.write_string(static_cast<const char*>(nullptr)); }, {0x09, 0x07, 0x80}},
      {"bools and null", [](writer_t& w) { w.write_bool(true); w.write_bool(false); w.write_null(); },
       {0x09, 0x03, 0x02, 0x01, 0x80}},
      {"binary", [](writer_t& w) { w.write_binary("\x01\x02", 2); }, {0x09, 0x1A, 0x02, 0x01, 0x02, 0x80}},
      {"empty array member",
       [](writer_t& w) { w.begin_member_array("k"); },
       {0x09, 0x17, 0x01, 'k', 0x08, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    writer_t w;
    c.write(w);
    // Most rows put a lone value where a key would stand, so they are compared as bytes and not
    // parsed. Writing nothing still gives a complete, empty root.
    EXPECT_EQ(w.finish(), c.bytes) << c.name;
  }
}

TEST(BinaryValueWriter, WritesTheDocumentedExampleBack) {
  const bytes_t expected = {0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x97, 0x01, 0x62, 0x14, 0x02, 0x80};
  writer_t w;
  {
    // The child writer's scope must end before w is used again, so that "b" lands beside "a" and
    // not inside the array.
    writer_t a = w.begin_member_array("a");
    a.write_int(1);
  }
  // Members have no call of their own here: a key is written as a string, and the next write is
  // its value.
  w.write_string("b");
  w.write_int(2);
  bytes_t out = w.finish();
  EXPECT_EQ(out, expected);
  document_t doc = Parse(out);
  EXPECT_EQ(Print(*doc.find("a")), "[1]");
}

TEST(BinaryValueWriter, StringTableModeWritesTheSection) {
  writer_t w(true);
  w.write_string("key");
  w.write_int(7);
  // These are the same bytes that ReadsTheDocumentedExamples parses, which ties the writer to the
  // reader.
  EXPECT_EQ(w.finish(), (bytes_t{0x00, 0x03, 0x6B, 0x65, 0x79, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80}));

  writer_t again(true);
  // 300 distinct keys and one shared value make 301 entries, since the repeated "same" is stored
  // once. That is more than 256, so one byte cannot hold every index.
  for (int i = 0; i < 300; ++i) {
    again.write_string(std::to_string(i).c_str());
    again.write_string("same");
  }
  bytes_t out = again.finish();
  document_t doc = Parse(out);
  ASSERT_EQ(doc.size(), 300u);
  EXPECT_STREQ(as_string(doc.find("299")).c_str(), "same");
  EXPECT_EQ(doc.table()->size(), 301u);
}

TEST(BinaryValueWriter, RoundTripsNestedContainersAndLongText) {
  // 70000 is above 65535, so the length does not fit in two bytes.
  std::string long_text(70000, 'x');
  writer_t w;
  {
    writer_t list = w.begin_member_array("list");
    {
      writer_t inner = list.begin_object();
      inner.write_string("t");
      inner.write_string(long_text.c_str());
    }
    list.write_int(-1);
    // Locals are destroyed in reverse order, so this writer ends before list does, as a child
    // must. Nothing is written to it, and it still has to appear as an empty array.
    writer_t empty = list.begin_array();
  }
  w.write_string("after");
  w.write_bool(true);
  bytes_t out = w.finish();
  document_t doc = Parse(out);
  const document_t* list = doc.find("list");
  ASSERT_NE(list, nullptr);
  // The later at() calls rely on three elements: the object, -1 and the empty array.
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(as_string(list->at(0)->find("t")).size(), long_text.size());
  EXPECT_EQ(to_int_or(list->at(1), 0), -1);
  EXPECT_TRUE(list->at(2)->is_array());
  // Finding "after" at the root shows that the nested containers were closed before it was
  // written.
  EXPECT_TRUE(to_bool_or(doc.find("after"), false));
}
