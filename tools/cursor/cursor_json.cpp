// JSON to cursor records and back. A set's "hot", "frames" and "interval" apply to every
// kind; "kinds" overrides them kind by kind.
#include "cursor_json.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/json_input.h"
#include "platform/text_encoding.h"

namespace cursor_tool {
namespace {

using json = nlohmann::ordered_json;

// Both bounds are allowed values, and a number written with a fraction is refused even when it is
// whole, such as 3.0. Callers narrow the result to 32 bits, so the bounds they pass must fit the
// target field. `where` is the value's place in the document: 1025 frames gives "sets[0].frames:
// must lie in 0..1024".
long long Integer(const json& v, long long low, long long high, const std::string& where) {
  if (!v.is_number_integer()) throw tool_error(where + ": needs a whole number");
  const long long n = v.get<long long>();
  if (n < low || n > high)
    throw tool_error(where + ": must lie in " + std::to_string(low) + ".." + std::to_string(high));
  return n;
}

// CP932 text that fits a zero-terminated field of `size` bytes.
void PutText(char* field, std::size_t size, const json& v, const std::string& where) {
  if (!v.is_string()) throw tool_error(where + ": needs a text");
  const std::string utf8 = v.get<std::string>();
  const std::string text = platform::Utf8ToCp932(utf8);
  // A character without a CP932 form is noticed by the extra '?' it leaves after conversion.
  // Question marks the user typed count equally on both sides, and the byte is not part of a
  // longer character in either encoding.
  if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    throw tool_error(where + ": text has characters that CP932 cannot hold");
  // A text of exactly `size` bytes is refused too, because the closing zero needs the last byte.
  if (text.size() >= size) throw tool_error(where + ": longer than " + std::to_string(size - 1) + " bytes");
  std::memcpy(field, text.c_str(), text.size() + 1);
}

// Writes just the keys that are present and leaves the others as they were. ParseSet relies on
// this to lay a kind's own values over those of the set. `kind` indexes the arrays unchecked, so
// the caller must have it in range.
void PutKind(CursorRecord& r, int kind, const json& spec, const std::string& where) {
  if (!spec.is_object()) throw tool_error(where + ": needs an object");
  if (spec.contains("hot")) {
    const json& hot = spec.at("hot");
    if (!hot.is_array() || hot.size() != 2) throw tool_error(where + ".hot: needs [x, y]");
    r.hotSpots[kind] = CursorHotSpot{static_cast<std::int32_t>(Integer(hot[0], -32768, 32767, where + ".hot")),
                                     static_cast<std::int32_t>(Integer(hot[1], -32768, 32767, where + ".hot"))};
  }
  if (spec.contains("frames"))
    r.animations[kind].frameCount = static_cast<std::int32_t>(Integer(spec.at("frames"), 0, 1024, where + ".frames"));
  if (spec.contains("interval"))
    r.animations[kind].intervalMs =
        static_cast<std::uint32_t>(Integer(spec.at("interval"), 0, 3600000, where + ".interval"));
}

CursorRecord ParseSet(const json& set, const std::string& where) {
  if (!set.is_object()) throw tool_error(where + ": needs an object");
  CursorRecord r;
  // Zeroes the text fields behind their terminators and gives hot spots a default of 0, 0.
  std::memset(&r, 0, sizeof r);
  // Checked up front, so that the at() calls below find their keys and a missing one is named with
  // its place.
  for (const char* key : {"name", "image", "cell"})
    if (!set.contains(key)) throw tool_error(where + ": missing \"" + key + "\"");
  PutText(r.displayName, sizeof r.displayName, set.at("name"), where + ".name");
  PutText(r.imageName, sizeof r.imageName, set.at("image"), where + ".image");
  const json& cell = set.at("cell");
  if (!cell.is_array() || cell.size() != 2) throw tool_error(where + ".cell: needs [width, height]");
  r.cellWidth = static_cast<std::int32_t>(Integer(cell[0], 1, 4096, where + ".cell"));
  r.cellHeight = static_cast<std::int32_t>(Integer(cell[1], 1, 4096, where + ".cell"));
  for (int k = 0; k < kCursorKinds; ++k) {
    // Defaults come first, then the set's values, and the "kinds" overrides last. With "frames": 4
    // on the set and "kinds": {"3": {"interval": 50}}, kind 3 gets 4 frames at 50 ms and the other
    // kinds keep 4 frames.
    r.animations[k] = CursorAnimation{1, 100};
    PutKind(r, k, set, where);
  }
  if (set.contains("kinds")) {
    const json& kinds = set.at("kinds");
    if (!kinds.is_object()) throw tool_error(where + ".kinds: needs an object of kind numbers");
    for (const auto& [key, spec] : kinds.items()) {
      char* end = nullptr;
      long kind = std::strtol(key.c_str(), &end, 10);
      // An empty key needs its own test, since strtol turns it into 0 with nothing left over. *end
      // catches keys such as "3x", and a number too big for long comes back as its limit and fails
      // the range. "3" and "03" name the same kind; the later one in the document wins.
      if (key.empty() || *end || kind < 0 || kind >= kCursorKinds)
        throw tool_error(where + ".kinds: \"" + key + "\" is not a kind 0-15");
      PutKind(r, static_cast<int>(kind), spec, where + ".kinds." + key);
    }
  }
  return r;
}

// A zero-terminated field of printable CP932 text (control bytes and broken double-byte
// characters are not text).
bool IsTextField(const char* field, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(field);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    // Bytes behind the first zero are not looked at, so leftovers there do not matter.
    if (c == 0) return true;
    if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xA0 || c >= 0xFD) return false;
    // A lead byte takes the next byte with it, so a trail such as 0x5C is not judged as a
    // character of its own. A lead byte at the field's end fails, and so does one followed by the
    // zero. Single bytes 0xA1 to 0xDF pass as half-width katakana.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (++i >= size) return false;
      const unsigned char trail = bytes[i];
      if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
  }
  return false;  // no terminating zero
}

}  // namespace

// Gives the first problem found, or an empty string when there is none. `record` must point to
// sizeof(CursorRecord) readable bytes; they are copied, so it needs no alignment.
std::string CursorRecordProblem(const unsigned char* record) {
  CursorRecord r;
  std::memcpy(&r, record, sizeof r);
  if (!IsTextField(r.displayName, sizeof r.displayName)) return "the name is not a closed CP932 text";
  if (!IsTextField(r.imageName, sizeof r.imageName)) return "the picture name is not a closed CP932 text";
  // A record that uses a system cursor may hold any cell size.
  if (!r.UsesSystemCursor() &&
      (r.cellWidth < 1 || r.cellWidth > kMaxCursorCell || r.cellHeight < 1 || r.cellHeight > kMaxCursorCell))
    return "the cell " + std::to_string(r.cellWidth) + " x " + std::to_string(r.cellHeight) + " is outside 1.." +
           std::to_string(kMaxCursorCell);
  for (int k = 0; k < kCursorKinds; ++k) {
    const CursorAnimation& a = r.animations[k];
    const std::string kind = "kind " + std::to_string(k) + ": ";
    if (a.frameCount < 0 || a.frameCount > kMaxCursorFrames)
      return kind + std::to_string(a.frameCount) + " frames is outside 0.." + std::to_string(kMaxCursorFrames);
    // The interval matters only between frames, so with 0 or 1 frame any value passes.
    if (a.frameCount >= 2 && a.intervalMs > kMaxCursorIntervalMs)
      return kind + "the interval " + std::to_string(a.intervalMs) + " ms is outside 0.." +
             std::to_string(kMaxCursorIntervalMs);
  }
  return {};
}

std::vector<CursorRecord> ParseCursorJson(const std::string& text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors leave as tool_error, like the errors from ParseSet, so a caller has one type
    // to catch here.
    throw tool_error("not JSON: " + tool_input::JsonProblem(e));
  }
  if (!root.is_object() || !root.contains("sets") || !root.at("sets").is_array())
    throw tool_error("needs {\"sets\": [...]}");
  std::vector<CursorRecord> records;
  int i = 0;
  // Sets are numbered from 0 in messages, so a fault in the third reads "sets[2]". The first bad
  // set ends the whole parse; an empty array gives no records.
  for (const json& set : root.at("sets")) records.push_back(ParseSet(set, "sets[" + std::to_string(i++) + "]"));
  return records;
}

// Writes hot spot, frames and interval out for every kind instead of finding values to share on
// the set, so reading the text back does not lean on ParseSet's defaults.
std::string CursorJson(const std::vector<CursorRecord>& records) {
  json sets = json::array();
  for (const CursorRecord& r : records) {
    json kinds = json::object();
    for (int k = 0; k < kCursorKinds; ++k)
      kinds[std::to_string(k)] = {{"hot", {r.hotSpots[k].x, r.hotSpots[k].y}},
                                  {"frames", r.animations[k].frameCount},
                                  {"interval", r.animations[k].intervalMs}};
    sets.push_back({{"name", platform::Cp932ToUtf8(r.DisplayName())},
                    {"image", platform::Cp932ToUtf8(r.ImageName())},
                    {"cell", {r.cellWidth, r.cellHeight}},
                    {"kinds", kinds}});
  }
  return json{{"sets", sets}}.dump(2) + "\n";
}

}  // namespace cursor_tool
