// JSON to binary value documents through the engine's writer.
#include "json_value.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/value/binary_value_writer.h"
#include "hex_text.h"
#include "tool_common.h"

namespace value_tool {
namespace {

using json = nlohmann::ordered_json;
using binary_value::writer_t;

void WriteValue(writer_t& w, const json& v, const std::string& where);

void WriteMembers(writer_t& w, const json& object, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    const std::string at = where + "." + key;
    w.write_string(ToEngineText(key, at).c_str());
    WriteValue(w, value, at);
  }
}

// {"$uint": N}, {"$float": X} and {"$binary": "hex"}; false when the object is plain.
bool WriteTyped(writer_t& w, const json& object, const std::string& where) {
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
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        w.write_int64(static_cast<std::int64_t>(u));
      else
        w.write_uint64(u);
      break;
    }
    case json::value_t::number_float: w.write_double(v.get<double>()); break;
    case json::value_t::string: w.write_string(ToEngineText(v.get<std::string>(), where).c_str()); break;
    case json::value_t::array: {
      writer_t child = w.begin_array();
      for (std::size_t i = 0; i < v.size(); ++i) WriteValue(child, v[i], where + "[" + std::to_string(i) + "]");
      break;
    }
    case json::value_t::object: {
      if (WriteTyped(w, v, where)) break;
      writer_t child = w.begin_object();
      WriteMembers(child, v, where);
      break;
    }
    default: throw tool_error(where + ": no binary value form for this JSON value");
  }
}

}  // namespace

std::vector<std::uint8_t> CompileValueJson(const std::string& json_text, bool string_table) {
  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::parse_error& e) {
    throw tool_error(std::string("JSON: ") + e.what());
  }
  writer_t writer(string_table);
  if (root.is_array()) {
    // An array root (battle group files): the root writer's object becomes an array.
    writer.write_type(8);
    for (std::size_t i = 0; i < root.size(); ++i) WriteValue(writer, root[i], "$[" + std::to_string(i) + "]");
    return writer.finish();
  }
  if (!root.is_object()) throw tool_error("the document's root must be a JSON object or array");
  WriteMembers(writer, root, "$");
  return writer.finish();
}

}  // namespace value_tool
