// JSON to binary value documents through the engine's writer.
#include "json_value.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/json_input.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_writer.h"
#include "hex_text.h"
#include "platform/text_encoding.h"
#include "tool_common.h"

namespace value_tool {
namespace {

using json = nlohmann::ordered_json;
using binary_value::writer_t;

// Turns JSON text into a binary value document by walking the parsed tree and calling the engine's
// writer for each node. CompileValueJson unwraps an optional string section, sets up the root
// writer and starts the walk; WriteValue and WriteMembers then call each other down the nesting,
// which is why this one is declared ahead. An object with a single member is first offered to
// WriteTyped, which treats known "$" tags as a type choice, and other objects are written as plain
// data. The where argument grows along the way, as in $.a[2], so that errors name the place.
// JsonTextAsUtf8 prepares the input text beforehand.
void WriteValue(writer_t& w, const json& v, const std::string& where);

// Keys and string values both pass through here, so they get the same conversion, and the size
// handed over counts converted bytes.
void WriteText(writer_t& w, const std::string& utf8, const std::string& where) {
  const std::string text = ToEngineText(utf8, where);
  w.write_string(text.data(), text.size());
}

void WriteMembers(writer_t& w, const json& object, const std::string& where) {
  // Each key is written directly before its value. The ordered_json type keeps the members in the
  // order of the text; the library's default type would sort them by key.
  for (const auto& [key, value] : object.items()) {
    const std::string at = where + "." + key;
    WriteText(w, key, at);
    WriteValue(w, value, at);
  }
}

// The size class of a width tag's bits (8: 1, 16: 2, 32: 3, 64: 4), or 0.
unsigned ClassOfBits(const std::string& bits) {
  // The whole text must match, so an empty string or "24" gives 0.
  if (bits == "8") return 1;
  if (bits == "16") return 2;
  if (bits == "32") return 3;
  if (bits == "64") return 4;
  return 0;
}

// {"$int16": N}, {"$uint8": N}: that type in that size class; false for another tag.
bool WriteSizedInteger(writer_t& w, const std::string& tag, const json& value, const std::string& where) {
  const bool is_unsigned = tag.rfind("$uint", 0) == 0;
  if (!is_unsigned && tag.rfind("$int", 0) != 0) return false;
  const unsigned size_class = ClassOfBits(tag.substr(is_unsigned ? 5 : 4));
  // Tags such as "$int24" or a bare "$int" are not errors: returning false lets the object be
  // written as ordinary data.
  if (size_class == 0) return false;
  // Turns the class back into bits: class 3 gives 8 << 2 = 32.
  const int bits = 8 << (size_class - 1);
  if (is_unsigned) {
    // The second half admits a zero written as -0, which the parser stores as a signed integer.
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
      throw tool_error(where + ": " + tag + " needs a non-negative integer");
    const auto v = value.get<std::uint64_t>();
    if (bits < 64 && v >> bits) throw tool_error(where + ": " + std::to_string(v) + " does not fit " + tag);
    w.write_scalar(binary_value::type_uint, size_class, v);
  } else {
    // is_number_integer() is also true for unsigned values, so those above INT64_MAX are refused
    // here before get<std::int64_t>() could turn them negative.
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX))
      throw tool_error(where + ": " + tag + " needs an integer");
    const auto v = value.get<std::int64_t>();
    // For 8 bits this allows -128 to 127. At 64 bits each value fits, and the shift by 63 is not
    // needed.
    if (bits < 64 && (v < -(std::int64_t{1} << (bits - 1)) || v >= (std::int64_t{1} << (bits - 1))))
      throw tool_error(where + ": " + std::to_string(v) + " does not fit " + tag);
    w.write_scalar(binary_value::type_int, size_class, static_cast<std::uint64_t>(v));
  }
  return true;
}

// The bits of {"$float32": X} or {"$float64": X}: the number rounded to that type, or a hex
// text of the raw bits (NaNs and infinities).
std::uint64_t FloatBits(const json& value, bool is_double, const std::string& where) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    const std::size_t digits = is_double ? 16 : 8;
    // The digit count is exact, 8 or 16, so leading zeros must be written out: "0x7FC00000" is a
    // 32-bit NaN, "0x0" is refused.
    if (text.rfind("0x", 0) != 0 || text.size() != 2 + digits ||
        text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
      throw tool_error(where + ": needs a number or the raw bits as \"0x\" and " + std::to_string(digits) + " hex digits");
    return std::stoull(text.substr(2), nullptr, 16);
  }
  if (!value.is_number()) throw tool_error(where + ": needs a number");
  const double d = value.get<double>();
  if (is_double) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
  }
  if (std::fabs(d) > std::numeric_limits<float>::max()) throw tool_error(where + ": outside the float range");
  const float f = static_cast<float>(d);
  std::uint32_t bits;
  // Copies the representation instead of converting the value, so 1.0 becomes 0x3F800000; the
  // return widens it with zero upper bits.
  std::memcpy(&bits, &f, 4);
  return bits;
}

// {"$uint": N}, {"$float": X} and {"$binary": "hex"}; false when the object is plain.
bool WriteTyped(writer_t& w, const json& object, const std::string& where) {
  // A tag counts only when it is the sole member. With a second member beside it, "$uint" is an
  // ordinary key.
  if (object.size() != 1) return false;
  const auto member = object.begin();
  const std::string& tag = member.key();
  const json& value = member.value();
  if (tag == "$uint") {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
      throw tool_error(where + ": $uint needs a non-negative integer");
    w.write_uint64(value.get<std::uint64_t>());
  } else if (tag == "$float") {
    if (!value.is_number()) throw tool_error(where + ": $float needs a number");
    const double d = value.get<double>();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
      throw tool_error(where + ": $float is outside the float range");
    w.write_float(static_cast<float>(d));
  } else if (tag == "$float32" || tag == "$float64") {
    const bool is_double = tag == "$float64";
    // Size classes 4 and 3 are those that ClassOfBits gives for 64 and 32 bits.
    w.write_scalar(binary_value::type_float, is_double ? 4 : 3, FloatBits(value, is_double, where + "." + tag));
  } else if (tag == "$float0") {
    if (!value.is_number() || value.get<double>() != 0.0) throw tool_error(where + ": $float0 is 0");
    w.write_scalar(binary_value::type_float, 0, 0);
  } else if (tag == "$inline" || tag == "$cp932") {
    if (!value.is_string()) throw tool_error(where + ": " + tag + " needs a string");
    std::string text;
    // Both tags end in an inline string. They differ in the source of the bytes: "$inline"
    // converts readable text, while "$cp932" takes hex digits as the finished bytes and skips the
    // conversion.
    if (tag == "$inline") {
      text = ToEngineText(value.get<std::string>(), where);
    } else {
      const std::vector<std::uint8_t> bytes = ParseHex(value.get<std::string>(), where);
      text.assign(bytes.begin(), bytes.end());
    }
    w.write_inline_string(text.data(), text.size());
  } else if (tag == "$ref") {
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFu)
      throw tool_error(where + ": $ref needs an entry number");
    if (!w.has_string_table()) throw tool_error(where + ": $ref needs a document with \"$strings\"");
    const auto k = value.get<std::uint64_t>();
    // Picks the smallest size class for the entry number: 0 takes class 0, 255 class 1, 300 class
    // 2, and anything above 65535 class 3.
    w.write_scalar(binary_value::type_string_ref, k == 0 ? 0 : k <= 0xFF ? 1 : k <= 0xFFFF ? 2 : 3, k);
  } else if (WriteSizedInteger(w, tag, value, where)) {
  } else if (tag == "$binary") {
    if (!value.is_string()) throw tool_error(where + ": $binary needs a hex string");
    std::vector<std::uint8_t> bytes = ParseHex(value.get<std::string>(), where);
    w.write_binary(bytes.data(), bytes.size());
  } else {
    return false;
  }
  return true;
}

void WriteValue(writer_t& w, const json& v, const std::string& where) {
  switch (v.type()) {
    case json::value_t::null: w.write_null(); break;
    case json::value_t::boolean: w.write_bool(v.get<bool>()); break;
    case json::value_t::number_integer: w.write_int64(v.get<std::int64_t>()); break;
    case json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      // Non-negative integers arrive as unsigned, but the signed form is preferred as long as the
      // value fits: 9223372036854775807 is written signed, one more unsigned.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        w.write_int64(static_cast<std::int64_t>(u));
      else
        w.write_uint64(u);
      break;
    }
    // The spelling in the JSON decides the type: 2.0 comes here, while 2 is written as an integer.
    case json::value_t::number_float: w.write_double(v.get<double>()); break;
    case json::value_t::string: WriteText(w, v.get<std::string>(), where); break;
    case json::value_t::array: {
      writer_t child = w.begin_array();
      for (std::size_t i = 0; i < v.size(); ++i) WriteValue(child, v[i], where + "[" + std::to_string(i) + "]");
      break;
    }
    case json::value_t::object: {
      // Must run before begin_object(), since a tagged object stands for a single value and must
      // not open a container.
      if (WriteTyped(w, v, where)) break;
      writer_t child = w.begin_object();
      WriteMembers(child, v, where);
      break;
    }
    default: throw tool_error(where + ": no binary value form for this JSON value");
  }
}

// The entries of "$strings": texts, or {"$cp932": "hex"} for text by its bytes.
std::vector<std::string> SectionEntries(const json& list) {
  if (!list.is_array()) throw tool_error("$strings: needs an array of texts");
  // Order and duplicates are kept as given, because "$ref" addresses an entry by its number.
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "$strings[" + std::to_string(i) + "]";
    const json& e = list[i];
    std::string text;
    if (e.is_string()) {
      text = ToEngineText(e.get<std::string>(), where);
    } else if (e.is_object() && e.size() == 1 && e.contains("$cp932") && e["$cp932"].is_string()) {
      const std::vector<std::uint8_t> bytes = ParseHex(e["$cp932"].get<std::string>(), where);
      text.assign(bytes.begin(), bytes.end());
    } else {
      throw tool_error(where + ": needs a text or {\"$cp932\": \"hex\"}");
    }
    // The limit applies to the converted bytes, so a text with two-byte characters reaches it with
    // fewer than 255 of them.
    if (text.empty() || text.size() > 255) throw tool_error(where + ": an entry holds 1-255 bytes");
    entries.push_back(std::move(text));
  }
  return entries;
}

bool IsUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;  // continuation bytes
    if (c >= 0x80) {
      // Bytes 80 to C1 and F5 to FF cannot start a UTF-8 sequence. CP932 text often fails here:
      // its hiragana, for example, begin with 82.
      if (c >= 0xC2 && c <= 0xDF)
        n = 1;
      else if (c >= 0xE0 && c <= 0xEF)
        n = 2;
      else if (c >= 0xF0 && c <= 0xF4)
        n = 3;
      else
        return false;
    }
    // Refuses a sequence cut off by the end of the text before the loop below reads past it: E3 81
    // at the end needs two more bytes and has one.
    if (n > text.size() - i - 1) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string JsonTextAsUtf8(const std::string& text, bool cp932) {
  // The flag is needed because some CP932 bytes are also valid UTF-8: C3 B1 is two half-width
  // katakana in one and a single accented letter in the other, so detection alone would keep it as
  // UTF-8.
  return cp932 || !IsUtf8(text) ? platform::Cp932ToUtf8(text) : text;
}

std::vector<std::uint8_t> CompileValueJson(const std::string& json_text, bool string_table) {
  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::parse_error& e) {
    throw tool_error("not JSON: " + tool_input::JsonProblem(e));
  }
  // A dump of a document with a string section: the section as it was, then the document.
  std::vector<std::string> preset;
  // Both members and nothing else must be present; otherwise "$strings" is an ordinary member of
  // the document.
  const bool sectioned = root.is_object() && root.size() == 2 && root.contains("$strings") && root.contains("$document");
  if (sectioned) {
    preset = SectionEntries(root["$strings"]);
    // The document is a child of root, so it is moved into its own variable before root, and the
    // rest of the wrapper with it, is replaced. The entries had to be read before that.
    json document = std::move(root["$document"]);
    root = std::move(document);
    // The wrapper turns the string section on even if the caller did not ask for it, which "$ref"
    // values depend on.
    string_table = true;
  }
  writer_t writer(string_table);
  // Done before the first value is written, so the given entries are in place when texts and
  // references follow.
  if (sectioned) writer.preset_strings(preset);
  if (root.is_array()) {
    // An array root (battle group files): the root writer's object becomes an array.
    writer.write_type(8);
    for (std::size_t i = 0; i < root.size(); ++i) WriteValue(writer, root[i], "$[" + std::to_string(i) + "]");
    return writer.finish();
  }
  if (!root.is_object()) throw tool_error("the document's root must be a JSON object or array");
  // The root goes straight to WriteMembers and is not tested for tags, so a root of {"$uint": 5}
  // is an object with a member of that name.
  WriteMembers(writer, root, "$");
  return writer.finish();
}

}  // namespace value_tool
