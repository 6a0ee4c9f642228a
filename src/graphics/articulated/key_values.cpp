/*
 * Reads colour blends and vertex offsets out of loosely typed key values and interpolates them
 * corner by corner. The Read functions start from a default record and overwrite just the members
 * they can convert, so partial input still gives a complete result. The Eval functions read both
 * keys, bring them to the same shape where needed and run each number through Interpolate with the
 * left key's curve.
 */
#include "graphics/articulated/key_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/number_text.h"

#include "graphics/articulated/key_frames.h"

namespace articulated {
namespace {

// This is 1/255, so a channel byte of 255 becomes about 1 and 128 about 0.502.
constexpr float kByteToUnit = 0.003921569f;
// The order matches the corner arrays, since the same index selects the name and the array entry.
constexpr const char* kCornerNames[4] = {"LT", "RT", "LB", "RB"};

// The result points into the value and is null both for a non-object and for a missing name.
const any::value_t* Member(const any::value_t& value, const char* name) {
  const auto* members = value.object();
  if (!members) return nullptr;
  const auto it = members->find(name);
  return it == members->end() ? nullptr : &it->second;
}

// An integer member, or a text looked up in a small name table; other texts give 0.
template <std::size_t N>
void ReadNamedInt(const any::value_t* member, const std::pair<std::string_view, int> (&names)[N], int& out) {
  // An absent member leaves the caller's default in place, while an unknown text resets it to 0.
  if (!member) return;
  if (const std::string* text = member->string_value()) {
    out = 0;
    for (const auto& [name, v] : names)
      if (*text == name) out = v;
    return;
  }
  switch (member->tag()) {
    case any::value_t::tag_int: out = member->int_value(); break;
    case any::value_t::tag_uint: out = static_cast<int>(member->uint_value()); break;
    case any::value_t::tag_float: {
      const float f = member->float_value();
      // Converting a float outside the int range is undefined in C++, so NaN, infinities and large
      // values leave the output unchanged.
      if (std::isfinite(f) && std::fabs(f) < 2147483648.0f) out = static_cast<int>(f);
      break;
    }
    default:
      if (const auto i = member->get_int64()) out = static_cast<int>(*i);
      break;
  }
}

// "rgba" as an ARGB number, or a text of hexadecimal digits.
std::optional<std::uint32_t> ArgbOf(const any::value_t& value) {
  // Parsing stops at the first character that is no hexadecimal digit; a text without leading
  // digits gives 0, which is transparent black.
  if (const std::string* text = value.string_value()) return static_cast<std::uint32_t>(std::strtoul(text->c_str(), nullptr, 16));
  switch (value.tag()) {
    case any::value_t::tag_int: return static_cast<std::uint32_t>(value.int_value());
    case any::value_t::tag_uint: return value.uint_value();
    case any::value_t::tag_float: {
      const double f = value.float_value();
      // NaN fails the first comparison and is rejected along with negative and too large numbers,
      // so the cast stays in range.
      return f >= 0 && f < 4294967296.0 ? std::optional(static_cast<std::uint32_t>(f)) : std::nullopt;
    }
    default:
      if (const auto u = value.get_uint64()) return static_cast<std::uint32_t>(*u);
      return std::nullopt;
  }
}

// Whatever is missing or unreadable keeps the corner's previous value. An ARGB of 80FF0000 gives r
// about 1, g and b 0, and a about 0.502.
void ReadCorner(const any::value_t* source, SColorBlend::Corner& corner) {
  if (!source) return;
  if (const any::value_t* rgba = Member(*source, "rgba")) {
    if (const auto v = ArgbOf(*rgba)) {
      corner.r = ((*v >> 16) & 0xFF) * kByteToUnit;
      corner.g = ((*v >> 8) & 0xFF) * kByteToUnit;
      corner.b = (*v & 0xFF) * kByteToUnit;
      corner.a = (*v >> 24) * kByteToUnit;
    }
  }
  if (const any::value_t* rate = Member(*source, "rate"))
    if (const auto f = FloatOf(*rate)) corner.rate = *f;
}

// A target other than 0 or 1 uses no corners, so interpolation leaves such a blend untouched.
int UsedCorners(int target) { return target == 0 ? 1 : target == 1 ? 4 : 0; }

// A right-hand value shaped like the left one, so corners can be interpolated pairwise.
SColorBlend Conform(const SColorBlend& left, SColorBlend right) {
  if (left.target == right.target) return right;
  if (right.target == 1) {
    // Four corners collapse to one by taking the largest value of each channel: reds of 0.2, 0.4,
    // 0.6 and 0.3 give 0.6. The start must be 0, because the Corner defaults of 1 would win over
    // smaller values.
    SColorBlend::Corner most{0, 0, 0, 0, 0};
    for (const auto& c : right.corners) {
      most.r = std::max(most.r, c.r), most.g = std::max(most.g, c.g), most.b = std::max(most.b, c.b);
      most.a = std::max(most.a, c.a), most.rate = std::max(most.rate, c.rate);
    }
    for (int i = 0; i < UsedCorners(left.target); ++i) right.corners[i] = most;
  } else if (right.target == 0 && left.target == 1) {
    // A whole-part colour is spread over all four corners, so each left corner has a partner to
    // move toward.
    right.corners.fill(right.corners[0]);
  }
  return right;
}

// The leading number of a text and the text after it.
bool LeadingFloat(const char*& text, float* out) {
  char* end = nullptr;
  const float v = ReadFloat(text, &end);
  // An unmoved end pointer means no number was read; text and output then stay as they were.
  if (end == text) return false;
  // Moving the caller's pointer lets the next call continue after this number.
  text = end;
  *out = v;
  return true;
}

// Accepts an array or a text holding x and then y, and negates y as EvaluateAttributes does for
// POSY. The array [3.0, -4.0] gives x 3 and y 4. In a text, y is read only after x was found.
void ReadOffset(const any::value_t* member, SVertexOffsets::Offset& offset) {
  if (!member) return;
  if (const auto* elements = member->array()) {
    if (elements->size() > 0)
      if (const auto x = FloatOf((*elements)[0])) offset.x = *x;
    if (elements->size() > 1)
      if (const auto y = FloatOf((*elements)[1])) offset.y = -*y;
  } else if (const std::string* text = member->string_value()) {
    const char* p = text->c_str();
    float v = 0;
    if (LeadingFloat(p, &v)) {
      offset.x = v;
      if (LeadingFloat(p, &v)) offset.y = -v;
    }
  }
}

}  // namespace

std::optional<SColorBlend> ReadColorBlend(const any::value_t& value) {
  static const std::pair<std::string_view, int> kTargets[] = {{"whole", 0}, {"vertex", 1}};
  static const std::pair<std::string_view, int> kTypes[] = {{"mix", 1}, {"mul", 4}, {"add", 2}, {"sub", 3}};
  if (!value.object()) return std::nullopt;
  SColorBlend blend;
  ReadNamedInt(Member(value, "target"), kTargets, blend.target);
  ReadNamedInt(Member(value, "blendType"), kTypes, blend.blendType);
  // The target decides which members are read at all: "color" for the whole part, or the four
  // corner names. Other targets leave the corners at their defaults.
  if (blend.target == 0) {
    ReadCorner(Member(value, "color"), blend.corners[0]);
  } else if (blend.target == 1) {
    for (int i = 0; i < 4; ++i) ReadCorner(Member(value, kCornerNames[i]), blend.corners[i]);
  }
  return blend;
}

std::optional<SVertexOffsets> ReadVertexOffsets(const any::value_t& value) {
  SVertexOffsets offsets;
  // NaN marks the left-top x as unread; if it is still there after reading, the value holds no
  // usable offsets. The other numbers simply default to 0.
  offsets.corners[0].x = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 4; ++i) ReadOffset(Member(value, kCornerNames[i]), offsets.corners[i]);
  if (std::isnan(offsets.corners[0].x)) return std::nullopt;
  return offsets;
}

std::optional<SColorBlend> EvalColorBlend(const SsKeyframe& left, float rate, const SsKeyframe* right) {
  std::optional<SColorBlend> s = ReadColorBlend(left.value);
  // The left blend supplies the target and blend type of the result, so without it there is no
  // result, whatever the right key holds.
  if (!right || rate == 0 || !s) return s;
  const std::optional<SColorBlend> read = ReadColorBlend(right->value);
  if (!read) return s;
  // Conform comes before the loop because the loop pairs corners by index and visits only those
  // the left target uses.
  const SColorBlend e = Conform(*s, *read);
  for (int i = 0; i < UsedCorners(s->target); ++i) {
    auto& a = s->corners[i];
    const auto& b = e.corners[i];
    a.r = Interpolate(left, *right, rate, a.r, b.r);
    a.g = Interpolate(left, *right, rate, a.g, b.g);
    a.b = Interpolate(left, *right, rate, a.b, b.b);
    a.a = Interpolate(left, *right, rate, a.a, b.a);
    a.rate = Interpolate(left, *right, rate, a.rate, b.rate);
  }
  return s;
}

std::optional<SVertexOffsets> EvalVertexOffsets(const SsKeyframe& left, float rate, const SsKeyframe* right) {
  std::optional<SVertexOffsets> s = ReadVertexOffsets(left.value);
  if (!right || rate == 0) return s;
  const std::optional<SVertexOffsets> e = ReadVertexOffsets(right->value);
  // Unlike a colour blend, a missing left side is replaced by the right key's offsets.
  if (!s || !e) return s ? s : e;
  for (int i = 0; i < 4; ++i) {
    s->corners[i].x = Interpolate(left, *right, rate, s->corners[i].x, e->corners[i].x);
    s->corners[i].y = Interpolate(left, *right, rate, s->corners[i].y, e->corners[i].y);
  }
  return s;
}

}  // namespace articulated
