// Walks the bytes of a binary value document in their own order (the engine's tree keeps
// object members in hash order) and writes each value in the form that compiles back to it.
#include "json_dump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "hex_text.h"
#include "platform/text_encoding.h"
#include "tool_common.h"

namespace value_tool {
namespace {

using namespace binary_value;

unsigned IntClass(std::int64_t v) {
  if (v == 0) return 0;
  if (v >= -128 && v <= 127) return 1;
  if (v >= -32768 && v <= 32767) return 2;
  if (v >= INT32_MIN && v <= INT32_MAX) return 3;
  return 4;
}

unsigned UintClass(std::uint64_t v) {
  if (v == 0) return 0;
  if (v <= 0xFF) return 1;
  if (v <= 0xFFFF) return 2;
  if (v <= 0xFFFFFFFFu) return 3;
  return 4;
}

// The width tag of a size class: "$int16" for type int, class 2.
std::string WidthTag(const char* type, unsigned size_class) {
  return std::string("\"$") + type + std::to_string(8u << (size_class - 1)) + "\"";
}

std::string Tagged(const std::string& tag, const std::string& value) { return "{" + tag + ": " + value + "}"; }

std::string Quoted(const std::string& utf8) { return nlohmann::json(utf8).dump(); }

template <class T>
std::string Shortest(T v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string HexBits(std::uint64_t bits, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "\"0x%0*llx\"", digits, static_cast<unsigned long long>(bits));
  return buffer;
}

std::uint64_t ReadLE(const std::uint8_t* p, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width && i < 8; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

class Walker {
 public:
  Walker(const std::uint8_t* data, std::size_t size) : begin_(data), pos_(data), end_(data + size) {}

  std::string Run() {
    if (pos_ < end_ && *pos_ == 0x00) {
      ReadSection();
      std::string out = "{\n \"$strings\": [";
      for (std::size_t i = 0; i < table_.size(); ++i) out += (i ? ", " : "") + Text(table_[i], false);
      out += "],\n \"$document\": ";
      Value(out, 1);
      return out + "\n}\n";
    }
    std::string out;
    Value(out, 0);
    return out + "\n";
  }

 private:
  void ReadSection() {
    has_table_ = true;
    ++pos_;
    while (pos_ < end_ && *pos_ != 0) {
      const std::size_t n = *pos_;
      if (n > static_cast<std::size_t>(end_ - pos_ - 1)) throw tool_error("a string of the string section runs past the end");
      std::string text(reinterpret_cast<const char*>(pos_ + 1), n);
      first_entry_.try_emplace(text, static_cast<std::uint32_t>(table_.size()));
      table_.push_back(std::move(text));
      pos_ += 1 + n;
    }
    ++pos_;
  }

  // Text that comes back the same through UTF-8 as a JSON string; other bytes in hex.
  static std::string Text(const std::string& bytes, bool inline_tag) {
    const std::string utf8 = platform::Cp932ToUtf8(bytes);
    if (bytes.find('\0') == std::string::npos && platform::Utf8ToCp932(utf8) == bytes)
      return inline_tag ? Tagged("\"$inline\"", Quoted(utf8)) : Quoted(utf8);
    return Tagged("\"$cp932\"", "\"" + FormatHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) + "\"");
  }

  // The shortest text of a float, as `write` reads it back (through a double); NaNs,
  // infinities, a negative zero and any float that reading would not give back by their bits.
  static std::string Float(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    if (std::isfinite(f) && !(f == 0.0f && std::signbit(f))) {
      const std::string text = Shortest(f);
      // A fraction whose shortest text is exact (0.5, 0.25) is a float in the plain form too.
      if (std::trunc(f) != f && Shortest(static_cast<double>(f)) == text) return text;
      const float back = static_cast<float>(std::strtod(text.c_str(), nullptr));
      if (std::memcmp(&back, &f, 4) == 0) return Tagged("\"$float32\"", text);
    }
    return Tagged("\"$float32\"", HexBits(bits, 8));
  }

  static std::string Double(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    if (!std::isfinite(d) || (d == 0.0 && std::signbit(d))) return Tagged("\"$float64\"", HexBits(bits, 16));
    std::string text = Shortest(d);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    // A plain number with a fraction is written as the smallest exact form: a double only
    // when no float holds it.
    const bool plain = std::fabs(d) > std::numeric_limits<float>::max() || static_cast<double>(static_cast<float>(d)) != d;
    return plain ? text : Tagged("\"$float64\"", text);
  }

  // Throws for a value that does not fit its data (the walk reads every value, also those
  // the engine's tree drops, such as a repeated key's).
  void CheckScalar(const std::uint8_t* lead) const {
    const std::uint8_t type = type_of(*lead);
    const unsigned size_class = class_of(*lead);
    const std::size_t remaining = static_cast<std::size_t>(end_ - lead);
    const std::size_t head = 1 + payload_size(*lead);
    const char* problem = nullptr;
    if (type == type_none || type > type_string_ref)
      problem = "an invalid value type";
    else if (head > remaining)
      problem = "a value that runs past its data";
    else if ((type == type_int || type == type_uint) && size_class > 4)
      problem = "a number in a size class its type does not have";
    else if (type == type_float && size_class != 0 && size_class != 3 && size_class != 4)
      problem = "a number in a size class its type does not have";
    else if ((type == type_string || type == type_binary) &&
             (size_class > 4 || to_uint(lead, end_, nullptr, true).value > remaining - head))
      problem = "a text or binary data that runs past its data";
    else if (type == type_string_ref && ReadLE(lead + 1, payload_size(*lead)) >= table_.size())
      problem = "a reference past the string section";
    if (problem) {
      char at[32];
      std::snprintf(at, sizeof at, " (lead byte 0x%02x)", *lead);
      throw tool_error("offset " + std::to_string(lead - begin_) + ": " + problem + at);
    }
  }

  // The scalar at the lead byte, checked.
  std::string Scalar(const std::uint8_t* lead) const {
    const std::uint8_t type = type_of(*lead);
    const unsigned size_class = class_of(*lead);
    const std::uint8_t* payload = lead + 1;
    const std::size_t width = payload_size(*lead);
    CheckScalar(lead);
    switch (type) {
      case type_null: return "null";
      case type_false: return "false";
      case type_true: return "true";
      case type_int: {
        std::int64_t v = static_cast<std::int64_t>(ReadLE(payload, width));
        if (width > 0 && width < 8) v = (v << (64 - 8 * width)) >> (64 - 8 * width);  // sign-extended
        return size_class == IntClass(v) ? std::to_string(v) : Tagged(WidthTag("int", size_class), std::to_string(v));
      }
      case type_uint: {
        const std::uint64_t v = ReadLE(payload, width);
        return Tagged(size_class == UintClass(v) ? "\"$uint\"" : WidthTag("uint", size_class), std::to_string(v));
      }
      case type_float:
        if (size_class == 0) return Tagged("\"$float0\"", "0");
        if (size_class == 3) {
          float f;
          std::memcpy(&f, payload, 4);
          return Float(f);
        } else {
          double d;
          std::memcpy(&d, payload, 8);
          return Double(d);
        }
      case type_string: {
        const std::size_t n = static_cast<std::size_t>(to_uint(lead, end_, nullptr, true).value);
        const std::string bytes(reinterpret_cast<const char*>(payload + width), n);
        // The writer puts texts of 1-255 bytes into the string section when there is one.
        return Text(bytes, has_table_ && n >= 1 && n <= 255);
      }
      case type_string_ref: {
        const std::uint32_t k = static_cast<std::uint32_t>(ReadLE(payload, width));
        const std::string& text = table_[k];
        if (first_entry_.at(text) != k) return Tagged("\"$ref\"", std::to_string(k));
        const std::string shown = Text(text, false);
        return shown[0] == '"' ? shown : Tagged("\"$ref\"", std::to_string(k));
      }
      case type_binary: {
        const byte_range_t range = binary_range(lead, end_);
        return Tagged("\"$binary\"", "\"" + FormatHex(range.begin, static_cast<std::size_t>(range.end - range.begin)) + "\"");
      }
      default: return "null";
    }
  }

  // A key's text, as the reader takes it (any scalar by its text).
  std::string Key(const std::uint8_t* lead) const {
    if (!IsContainer(*lead)) CheckScalar(lead);
    const std::uint8_t type = type_of(*lead);
    std::string bytes;
    if (type == type_string) {
      bytes.assign(reinterpret_cast<const char*>(lead + 1 + payload_size(*lead)), to_uint(lead, end_, nullptr, true).value);
    } else if (type == type_string_ref) {
      bytes = table_[static_cast<std::uint32_t>(ReadLE(lead + 1, payload_size(*lead)))];
    } else {
      const string_table_t* none = nullptr;
      bytes = to_text(lead, end_, none).value.c_str();
    }
    return Quoted(platform::Cp932ToUtf8(bytes));
  }

  static bool IsContainer(std::uint8_t lead) { return type_of(lead) == type_array || type_of(lead) == type_object; }

  // The value at pos_; a container's own close, when folded into the next lead byte, leaves
  // that byte's close flag spent (`spent` tells the caller).
  void Value(std::string& out, int depth, bool* spent = nullptr) {
    const std::uint8_t lead = *pos_;
    if (!IsContainer(lead)) {
      out += Scalar(pos_);
      pos_ += value_span(pos_, end_);
      if (spent) *spent = false;
      return;
    }
    const bool object = type_of(lead) == type_object;
    ++pos_;
    std::vector<std::string> items;
    bool flag_spent = false;
    bool nested = false;
    while (pos_ < end_) {
      if ((*pos_ & close_flag) && !flag_spent) break;
      flag_spent = false;
      std::string item;
      if (object) {
        item = Key(pos_) + ": ";
        pos_ += value_span(pos_, end_);
        if (pos_ >= end_) break;
      }
      nested |= IsContainer(*pos_);
      Value(item, depth + 1, &flag_spent);
      items.push_back(std::move(item));
    }
    // The close: a bare marker is stepped over; a value's lead byte that carries it belongs
    // to the enclosing container.
    bool closed_by_value = false;
    if (pos_ < end_ && type_of(*pos_) == type_none)
      pos_ += 1 + payload_size(*pos_);
    else
      closed_by_value = true;
    if (spent) *spent = closed_by_value;
    const char* open = object ? "{" : "[";
    const char* close = object ? "}" : "]";
    if (items.empty()) {
      out += std::string(open) + close;
    } else if (!object && !nested) {
      out += open;
      for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
      out += close;
    } else {
      const std::string indent(static_cast<std::size_t>(depth) + 1, ' ');
      out += std::string(open) + "\n";
      for (std::size_t i = 0; i < items.size(); ++i) out += indent + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
      out += std::string(static_cast<std::size_t>(depth), ' ') + close;
    }
  }

  const std::uint8_t* begin_;
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
  bool has_table_ = false;
  std::vector<std::string> table_;
  std::unordered_map<std::string, std::uint32_t> first_entry_;
};

}  // namespace

std::string DocumentJson(const std::uint8_t* data, std::size_t size) { return Walker(data, size).Run(); }

}  // namespace value_tool
