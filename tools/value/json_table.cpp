// JSON layouts and records to FLD table files.
#include "json_table.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "bt_layouts.h"
#include "common/json_input.h"
#include "hex_text.h"
#include "tool_common.h"
#include "vlib/vdlFLDWriter.h"

namespace value_tool {
namespace {

using json = nlohmann::ordered_json;

// Compiles a JSON table description into the bytes of an FLD file. CompileTableJson settles the
// layout first, either the caller's or a built-in one named by "table", and turns it into a list
// of packed fields with running offsets. It then allocates one zeroed buffer for all the records,
// and PutRecord, PutField and PutNumber write each given value into its slot. Whatever a record
// leaves out stays zero because nothing else touches the buffer. Any mismatch throws tool_error
// with a path such as records[3].rates[1], so no partial table is returned.
enum class kind_t { sint, uint, real, text, bytes, pad };

// One resolved layout entry: it owns width * count bytes of the record, starting at offset. The
// name is empty only for padding, since ParseField refuses other nameless fields.
struct field_t {
  std::string name;
  kind_t kind;
  std::size_t width;  // bytes of one element
  std::size_t count;  // elements (characters for text, bytes for bytes and pad)
  // Kept apart from count because "f32[1]" takes a JSON array while plain "f32" takes a bare
  // number, though both have a count of 1.
  bool array;         // a number type with an explicit count
  std::size_t offset;
};

// What a type word means before any count. For text, bytes and pad the width is 1, so the count
// alone is their size in bytes.
struct base_type_t {
  const char* name;
  kind_t kind;
  std::size_t width;
};

constexpr base_type_t kBaseTypes[] = {
    {"i8", kind_t::sint, 1},  {"u8", kind_t::uint, 1},  {"i16", kind_t::sint, 2}, {"u16", kind_t::uint, 2},
    {"i32", kind_t::sint, 4}, {"u32", kind_t::uint, 4}, {"i64", kind_t::sint, 8}, {"u64", kind_t::uint, 8},
    {"f32", kind_t::real, 4}, {"f64", kind_t::real, 8}, {"char", kind_t::text, 1}, {"bytes", kind_t::bytes, 1},
    {"pad", kind_t::pad, 1},
};

// Splits a type such as "f32[3]" into its base word and count, then looks the word up in
// kBaseTypes. The caller passes the offset, the sum of the sizes of the fields before this one.
field_t ParseField(const json& spec, std::size_t offset, const std::string& where) {
  if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
    throw tool_error(where + ": a field needs a \"type\"");
  std::string type = spec["type"].get<std::string>();
  std::size_t count = 1;
  bool array = false;
  if (const std::size_t open = type.find('['); open != std::string::npos) {
    const std::string digits = type.substr(open + 1, type.size() - open - 2);
    // The count must be plain digits closing the type, from 1 to 999999. The six-digit limit is
    // tested before std::stoul runs, so the conversion cannot overflow.
    if (type.back() != ']' || digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 6 || std::stoul(digits) == 0)
      throw tool_error(where + ": bad count in type " + type);
    count = std::stoul(digits);
    type.erase(open);
    array = true;
  }
  // Tested here because spec.value() below would otherwise throw the JSON library's own type
  // error, without the position in the layout.
  if (spec.contains("name") && !spec["name"].is_string()) throw tool_error(where + ": \"name\" needs a text");
  for (const base_type_t& base : kBaseTypes) {
    if (type != base.name) continue;
    field_t field{spec.value("name", std::string()), base.kind, base.width, count, array, offset};
    // Text and bytes have no natural size, so a bare "char" is refused; a bare "pad" is accepted
    // as one byte.
    const bool needs_count = base.kind == kind_t::text || base.kind == kind_t::bytes;
    if (needs_count && !array) throw tool_error(where + ": " + type + " needs a size, as in " + type + "[16]");
    if (base.kind != kind_t::pad && field.name.empty()) throw tool_error(where + ": the field needs a \"name\"");
    return field;
  }
  throw tool_error(where + ": unknown field type " + spec["type"].get<std::string>());
}

// Integers may be written as hex text ("0x01000001"), as game-data ids read best.
json HexAsNumber(const json& v, const std::string& where) {
  // Anything that is not a string passes through unchanged, and PutNumber judges its type.
  if (!v.is_string()) return v;
  const std::string text = v.get<std::string>();
  const bool negative = text.rfind("-0x", 0) == 0;
  const std::string digits = text.substr(negative ? 3 : 2);
  if ((!negative && text.rfind("0x", 0) != 0) || digits.empty() || digits.size() > 16 ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw tool_error(where + ": needs an integer or hex text such as \"0x01000001\"");
  const std::uint64_t value = std::stoull(digits, nullptr, 16);
  if (!negative) return json(value);
  // The magnitude may reach 2^63 because the most negative 64-bit value has exactly that one:
  // "-0x8000000000000000" is accepted, one more is not. The unsigned subtraction below then gives
  // its two's complement bits.
  if (value > (std::uint64_t{1} << 63)) throw tool_error(where + ": " + text + " does not fit the field");
  return json(static_cast<std::int64_t>(0 - value));
}

void PutNumber(std::uint8_t* out, const field_t& f, const json& given, const std::string& where) {
  // Hex text is for integer fields only. A real field keeps the value as given, so its only
  // accepted string is "nan", which JSON cannot write as a number.
  const json v = f.kind == kind_t::real ? given : HexAsNumber(given, where);
  if (f.kind == kind_t::real) {
    const bool nan = v.is_string() && v.get<std::string>() == "nan";
    if (!v.is_number() && !nan) throw tool_error(where + ": needs a number or \"nan\"");
    const double d = nan ? std::numeric_limits<double>::quiet_NaN() : v.get<double>();
    if (f.width == 4) {
      // Only finite values are range-checked, which lets NaN through to the narrowing. A value
      // such as 1e39 is refused instead of being narrowed.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        throw tool_error(where + ": outside the f32 range");
      const auto x = static_cast<float>(d);
      std::memcpy(out, &x, 4);
    } else {
      std::memcpy(out, &d, 8);
    }
    return;
  }
  std::uint64_t bits;
  if (v.is_boolean()) {
    bits = v.get<bool>() ? 1 : 0;
  } else if (v.is_number_unsigned()) {
    bits = v.get<std::uint64_t>();
    // The JSON parser delivers non-negative integers as unsigned, so this branch also serves
    // signed fields, which lose one bit to the sign. For i8 that leaves 7 bits: 127 >> 7 is 0 and
    // fits, 200 >> 7 is 1 and is refused. A full 64 bits skips the shift, which would be
    // undefined.
    const unsigned value_bits = static_cast<unsigned>(f.width * 8 - (f.kind == kind_t::sint ? 1 : 0));
    if (value_bits < 64 && bits >> value_bits) throw tool_error(where + ": " + v.dump() + " does not fit the field");
  } else if (v.is_number_integer()) {
    const auto s = v.get<std::int64_t>();
    if (f.kind == kind_t::uint) throw tool_error(where + ": " + v.dump() + " does not fit an unsigned field");
    const unsigned shift = static_cast<unsigned>(64 - f.width * 8);
    // Drops the bits above the field and sign-extends back; a changed value did not fit. For i16
    // the shift is 48, so -32769 comes back as 32767 and is refused.
    if (shift && (s << shift) >> shift != s) throw tool_error(where + ": " + v.dump() + " does not fit the field");
    bits = static_cast<std::uint64_t>(s);
  } else {
    throw tool_error(where + ": needs an integer");
  }
  // Low byte first whatever the host's byte order: 0x1234 in a u16 becomes 34 12.
  for (std::size_t i = 0; i < f.width; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void PutField(std::uint8_t* record, const field_t& f, const json& v, const std::string& where) {
  std::uint8_t* out = record + f.offset;
  switch (f.kind) {
    case kind_t::text: {
      if (!v.is_string()) throw tool_error(where + ": needs a text");
      const std::string text = ToEngineText(v.get<std::string>(), where);
      // The length is that of the converted text, not of the JSON string. An equal length is
      // refused too, so char[16] takes at most 15 bytes and the zeroed buffer supplies the
      // terminator.
      if (text.size() >= f.count)
        throw tool_error(where + ": text of " + std::to_string(text.size()) + " bytes leaves no room for its zero in char[" +
                         std::to_string(f.count) + "]");
      std::memcpy(out, text.data(), text.size());
      return;
    }
    case kind_t::bytes: {
      if (!v.is_string()) throw tool_error(where + ": needs a hex string");
      const std::vector<std::uint8_t> bytes = ParseHex(v.get<std::string>(), where);
      // Unlike text, bytes may fill the whole field; a shorter run leaves zeros behind it.
      if (bytes.size() > f.count) throw tool_error(where + ": more bytes than the field holds");
      if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
      return;
    }
    case kind_t::pad: return;
    default: break;
  }
  if (!f.array) {
    PutNumber(out, f, v, where);
    return;
  }
  // A short array is allowed: [0.5] for f32[3] sets the first element and leaves two zeros.
  if (!v.is_array() || v.size() > f.count)
    throw tool_error(where + ": needs an array of at most " + std::to_string(f.count) + " numbers");
  for (std::size_t i = 0; i < v.size(); ++i)
    PutNumber(out + i * f.width, f, v[i], where + "[" + std::to_string(i) + "]");
}

void PutRecord(std::uint8_t* record, const std::vector<field_t>& fields, const json& r, const std::string& where) {
  // Padding is left out here, so an array record lists values by their position among the other
  // fields, and a pad's name is not a valid key in an object record.
  std::vector<const field_t*> named;
  for (const field_t& f : fields)
    if (f.kind != kind_t::pad) named.push_back(&f);
  if (r.is_array()) {
    if (r.size() > named.size()) throw tool_error(where + ": more values than the layout has fields");
    for (std::size_t i = 0; i < r.size(); ++i) PutField(record, *named[i], r[i], where + "." + named[i]->name);
    return;
  }
  if (!r.is_object()) throw tool_error(where + ": a record is an object or an array");
  for (const auto& [key, value] : r.items()) {
    const field_t* field = nullptr;
    for (const field_t* f : named)
      if (f->name == key) field = f;
    if (!field) throw tool_error(where + ": the layout has no field " + key);
    PutField(record, *field, value, where + "." + key);
  }
}

// The caller must have checked that root is an object, as value() throws on other kinds. A missing
// "format" means FLD1.
FLDFormat ParseFormat(const json& root) {
  if (root.contains("format") && !root["format"].is_string())
    throw tool_error("format: needs a text, FLD0, FLD1 or headerless");
  const std::string format = root.value("format", std::string("FLD1"));
  if (format == "FLD1") return FLDFormat::fld1;
  if (format == "FLD0") return FLDFormat::fld0;
  if (format == "headerless") return FLDFormat::headerless;
  throw tool_error("unknown table format " + format + " (FLD0, FLD1 or headerless)");
}

}  // namespace

std::vector<std::uint8_t> CompileTableJson(const std::string& json_text) {
  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::parse_error& e) {
    throw tool_error("not JSON: " + tool_input::JsonProblem(e));
  }
  if (root.is_object() && root.contains("table")) {
    const builtin_layout_t* builtin = root["table"].is_string() ? FindBuiltinLayout(root["table"].get<std::string>()) : nullptr;
    if (!builtin) throw tool_error("\"table\" names no game table (btRace, btWeapon, btLapis, ...)");
    if (root.contains("layout")) throw tool_error("a table names its \"table\" or spells its \"layout\", not both");
    // The built-in layout is put into root as if the caller had spelled it, so both kinds of table
    // share the code below. Its record size replaces any given one.
    root["layout"] = json::parse(builtin->layout);
    root["record_size"] = builtin->record_size;
  }
  if (!root.is_object() || !root.contains("layout") || !root["layout"].is_array() || !root.contains("records") ||
      !root["records"].is_array())
    throw tool_error("a table needs a \"layout\" array and a \"records\" array");
  const FLDFormat format = ParseFormat(root);

  std::vector<field_t> fields;
  std::size_t size = 0;
  for (std::size_t i = 0; i < root["layout"].size(); ++i) {
    const std::string where = "layout[" + std::to_string(i) + "]";
    fields.push_back(ParseField(root["layout"][i], size, where));
    // Object records find fields by name, so names must be unique; nameless padding may repeat.
    for (std::size_t j = 0; j + 1 < fields.size(); ++j)
      if (!fields.back().name.empty() && fields[j].name == fields.back().name)
        throw tool_error(where + ": a second field named " + fields.back().name);
    // Fields are packed without alignment gaps: an i32 after an i8 starts at offset 1.
    size += fields.back().width * fields.back().count;
  }
  std::size_t record_size = size;
  // A built-in layout must match its row size exactly. The general check below would accept a
  // layout that is too short and pad it with zeros.
  if (root.contains("table") && size != root["record_size"].get<std::size_t>())
    throw tool_error("the built-in layout of " + root["table"].get<std::string>() + " is " + std::to_string(size) +
                     " bytes, the game's row " + root["record_size"].dump());
  if (root.contains("record_size")) {
    const json& given = root["record_size"];
    // The unsigned test also turns away negative numbers and fractions, even 24.0.
    if (!given.is_number_unsigned() || given.get<std::uint64_t>() < size || given.get<std::uint64_t>() > 0xFFFFFF)
      throw tool_error("record_size must be a whole number of at least the layout's " + std::to_string(size) +
                       " bytes");
    record_size = given.get<std::size_t>();
  }
  // An empty layout passes only with an explicit record_size above zero, and its records are then
  // all zeros.
  if (record_size == 0) throw tool_error("the layout has no fields");

  const json& records = root["records"];
  // The zero fill is relied on by text terminators, padding, short arrays, omitted fields and the
  // tail when record_size exceeds the layout.
  std::vector<std::uint8_t> bytes(records.size() * record_size, 0);
  for (std::size_t i = 0; i < records.size(); ++i)
    PutRecord(bytes.data() + i * record_size, fields, records[i], "records[" + std::to_string(i) + "]");
  return MakeFLDFile(format, static_cast<std::uint32_t>(record_size), bytes);
}

}  // namespace value_tool
