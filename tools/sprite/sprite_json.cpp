// JSON to sprite records and back. Part rotation and scale become the transform records of
// version 5, with each part's index counted from the first part of its pattern.
#include "sprite_json.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "common/json_input.h"
#include "platform/text_encoding.h"

namespace sprite_tool {
namespace {

using json = nlohmann::ordered_json;

// Counting '?' bytes works on both sides because neither a multi-byte UTF-8 sequence nor a CP932
// trail byte can be 0x3F. "a?" keeps its single '?' and passes, while one unconvertible character
// raises the count and throws.
std::string Engine(const std::string& utf8, const std::string& where) {
  std::string text = platform::Utf8ToCp932(utf8);
  // The converter stands a '?' in for anything it cannot convert.
  if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    throw tool_error(where + ": text has characters that CP932 cannot hold");
  return text;
}

// Gives a reference into the document, so the parsed root must outlive it. A value that is no
// object is reported as missing the key too.
const json& Member(const json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) throw tool_error(where + ": missing \"" + key + "\"");
  return object.at(key);
}

// Goes by the JSON type, so 5 is accepted and 5.0 is not. Both bounds are allowed values.
long long Integer(const json& v, long long low, long long high, const std::string& where) {
  if (!v.is_number_integer()) throw tool_error(where + ": needs a whole number");
  const long long n = v.get<long long>();
  if (n < low || n > high)
    throw tool_error(where + ": must lie in " + std::to_string(low) + ".." + std::to_string(high));
  return n;
}

// The range check comes first, so the cast cannot change the value: 32768 throws instead of
// turning into -32768.
std::int16_t I16(const json& v, const std::string& where) {
  return static_cast<std::int16_t>(Integer(v, -32768, 32767, where));
}

// N is deduced from the destination, so the list must fill it exactly. A throw midway leaves `out`
// partly written.
template <std::size_t N>
void Numbers(const json& v, float (&out)[N], const std::string& where) {
  if (!v.is_array() || v.size() != N) throw tool_error(where + ": needs " + std::to_string(N) + " numbers");
  for (std::size_t i = 0; i < N; ++i) {
    if (!v[i].is_number()) throw tool_error(where + ": needs numbers");
    out[i] = v[i].get<float>();
  }
}

// `index` must equal c.parts.size() at the call, as it is taken below as this part's position in
// the list.
void ReadPart(const json& j, std::size_t index, SpriteFileContents& c) {
  const std::string where = "parts[" + std::to_string(index) + "]";
  SpritePartRecord p;
  p.texture = static_cast<std::uint16_t>(Integer(Member(j, "texture", where), 0, 65535, where + ".texture"));
  p.pattern = static_cast<std::uint16_t>(Integer(Member(j, "pattern", where), 0, 65535, where + ".pattern"));
  const json& source = Member(j, "source", where);
  if (!source.is_array() || source.size() != 4) throw tool_error(where + ".source: needs [x, y, width, height]");
  p.sourceX = I16(source[0], where + ".source");
  p.sourceY = I16(source[1], where + ".source");
  p.sourceWidth = I16(source[2], where + ".source");
  p.sourceHeight = I16(source[3], where + ".source");
  if (j.contains("offset")) {
    const json& offset = j.at("offset");
    if (!offset.is_array() || offset.size() != 2) throw tool_error(where + ".offset: needs [x, y]");
    p.offsetX = I16(offset[0], where + ".offset");
    p.offsetY = I16(offset[1], where + ".offset");
  }
  // Added before the search below, which therefore stops at this part at the latest.
  c.parts.push_back(p);
  // A part with neither key gets no transform record.
  if (!j.contains("rotation") && !j.contains("scale")) return;
  SpriteTransformRecord t;
  t.pattern = p.pattern;
  // The index is a distance in the whole list, not a count of the pattern's own parts: with
  // patterns 1, 0, 1 the last part gets index 2.
  std::size_t first = 0;
  while (c.parts[first].pattern != p.pattern) ++first;
  if (index - first > 65535) throw tool_error(where + ": too far from the first part of its pattern");
  t.index = static_cast<std::uint16_t>(index - first);
  // Either key alone creates the record; the other field then keeps its initial value.
  if (j.contains("rotation")) Numbers(j.at("rotation"), t.rotation, where + ".rotation");
  if (j.contains("scale")) Numbers(j.at("scale"), t.scale, where + ".scale");
  c.transforms.push_back(t);
}

// Returns a json string, so a caller that needs a std::string, as for an object key, has to call
// get.
json Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

}  // namespace

// Only "format" is required; an absent section leaves its list empty. Records keep the order of
// the JSON, and the first problem throws, so no partial result is returned.
SpriteFileContents ParseSpriteJson(const std::string& text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    throw tool_error("not JSON: " + tool_input::JsonProblem(e));
  }
  SpriteFileContents c;
  const json& format = Member(root, "format", "root");
  // The type is tested before the text is fetched. The lookup's result is stored within the
  // condition, so c.version is not null from here on, which SpriteJson needs when it reads the
  // magic.
  if (!format.is_string() || format.get<std::string>().size() != 4 ||
      !(c.version = sprite_format::FindVersion(format.get<std::string>().c_str())))
    throw tool_error("format: one of SPA2 SPA3 SPA4 SPA5 SPX0 SPX3 SPX4 SPX5");
  if (root.contains("textures")) {
    for (const json& t : root.at("textures")) {
      const std::string where = "textures[" + std::to_string(c.textures.size()) + "]";
      const json& file = Member(t, "file", where);
      if (!file.is_string()) throw tool_error(where + ".file: needs a file name");
      std::int32_t blend = 0;
      // An absent blend is 0; negative values are accepted.
      if (t.contains("blend")) blend = static_cast<std::int32_t>(Integer(t.at("blend"), INT32_MIN, INT32_MAX, where));
      c.textures.push_back({Engine(file.get<std::string>(), where), blend});
    }
  }
  // The size before each call is the index of the part about to be read.
  if (root.contains("parts"))
    for (const json& p : root.at("parts")) ReadPart(p, c.parts.size(), c);
  if (root.contains("points")) {
    // An empty list is stored as well, so the lists after it keep their positions.
    for (const json& list : root.at("points")) {
      const std::string where = "points[" + std::to_string(c.pointLists.size()) + "]";
      if (!list.is_array()) throw tool_error(where + ": needs a list of [x, y]");
      std::vector<SpritePoint> points;
      for (const json& p : list) {
        if (!p.is_array() || p.size() != 2) throw tool_error(where + ": needs [x, y] points");
        points.push_back({I16(p[0], where), I16(p[1], where)});
      }
      c.pointLists.push_back(std::move(points));
    }
  }
  if (root.contains("animations")) {
    // {"NAME": "text", ...}, or [["NAME", "text"], ...] where names repeat.
    const json& animations = root.at("animations");
    // Shared by both forms, so the name and the text each go through the CP932 check either way.
    auto add = [&](const std::string& name, const json& body) {
      if (!body.is_string()) throw tool_error("animations." + name + ": needs a command text");
      c.animations.push_back({Engine(name, "animations." + name), Engine(body.get<std::string>(), name)});
    };
    if (animations.is_object()) {
      // ordered_json keeps the members in the order they were written, where plain nlohmann::json
      // would sort them by name.
      for (const auto& [name, body] : animations.items()) add(name, body);
    } else if (animations.is_array()) {
      for (const json& pair : animations) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string())
          throw tool_error("animations: needs [name, text] pairs");
        add(pair[0].get<std::string>(), pair[1]);
      }
    } else {
      throw tool_error("animations: needs an object of name: text");
    }
  }
  return c;
}

// Needs a non-null c.version. Textures, parts and animations are written even when empty, points
// only when there are some.
std::string SpriteJson(const SpriteFileContents& c) {
  json root = json::object();
  root["format"] = std::string(c.version->magic, 4);
  root["textures"] = json::array();
  for (const SpriteTextureRecord& t : c.textures) root["textures"].push_back({{"file", Utf8(t.name)}, {"blend", t.blend}});
  // Read by part index below, so it has to hold an entry for each part.
  const std::vector<SpritePartTransform> transforms = ResolvePartTransforms(c.parts, c.transforms);
  root["parts"] = json::array();
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    const SpritePartRecord& p = c.parts[i];
    json part = {{"texture", p.texture},
                 {"pattern", p.pattern},
                 {"source", {p.sourceX, p.sourceY, p.sourceWidth, p.sourceHeight}},
                 {"offset", {p.offsetX, p.offsetY}}};
    const SpritePartTransform& t = transforms[i];
    // Default values stand for an untransformed part. If rotation or scale differs from them in
    // any component, both keys are written.
    const SpritePartTransform plain;
    if (!std::equal(t.rotation, t.rotation + 3, plain.rotation) || !std::equal(t.scale, t.scale + 3, plain.scale)) {
      part["rotation"] = {t.rotation[0], t.rotation[1], t.rotation[2]};
      part["scale"] = {t.scale[0], t.scale[1], t.scale[2]};
    }
    root["parts"].push_back(part);
  }
  if (!c.pointLists.empty()) {
    root["points"] = json::array();
    for (const auto& list : c.pointLists) {
      json points = json::array();
      for (const SpritePoint& p : list) points.push_back({p.x, p.y});
      root["points"].push_back(points);
    }
  }
  json animations = json::object();
  // Assigning by name overwrites an earlier animation of the same name, so A, B, A leaves two
  // members for three records. The size check catches this and rebuilds the list as pairs, which
  // keeps all three.
  for (const SpriteAnimationRecord& a : c.animations) animations[Utf8(a.name).get<std::string>()] = Utf8(a.text);
  if (animations.size() != c.animations.size()) {
    animations = json::array();
    for (const SpriteAnimationRecord& a : c.animations) animations.push_back({Utf8(a.name), Utf8(a.text)});
  }
  root["animations"] = animations;
  return root.dump(1) + "\n";
}

}  // namespace sprite_tool
