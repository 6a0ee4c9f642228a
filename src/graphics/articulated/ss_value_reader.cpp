/*
 * Turns an XML key value into a variant by walking its element tree. ReadKeyValue starts Read at
 * depth 0, Read calls itself for child elements, and ParseFiniteFloat decides whether a leaf is a
 * number. The text-only choice is handed down, so a branch once marked as text stays text to its
 * leaves.
 */
#include "graphics/articulated/ss_value_reader.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/number_text.h"

namespace articulated {
namespace {

// Deeper values than any key needs are dropped rather than followed.
constexpr int kMaxValueDepth = 16;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool KeepsText(const char* name) { return std::strcmp(name, "name") == 0 || std::strcmp(name, "rgba") == 0; }

any::value_t Read(const tinyxml2::XMLElement* element, bool textOnly, int depth) {
  const tinyxml2::XMLElement* child = element->FirstChildElement();
  if (!child) {
    const char* text = element->GetText();
    if (!text) text = "";
    float number = 0;
    if (!textOnly && ParseFiniteFloat(text, &number)) return any::value_t(number);
    return any::value_t(text);
  }
  // Leaves were handled above, so at depth 16 plain text is still read and only an element with
  // children gives an empty value.
  if (depth >= kMaxValueDepth) return any::value_t();
  bool allValues = true;
  for (const auto* c = child; c; c = c->NextSiblingElement())
    if (std::strcmp(c->Name(), "value") != 0) allValues = false;
  if (allValues) {
    any::value_t::array_t elements;
    for (const auto* c = child; c; c = c->NextSiblingElement()) elements.push_back(Read(c, textOnly, depth + 1));
    return any::value_t(std::move(elements));
  }
  any::value_t::object_t members;
  // The first of several members with the same name is kept.
  for (const auto* c = child; c; c = c->NextSiblingElement())
    if (!members.count(c->Name())) members.emplace(c->Name(), Read(c, textOnly || KeepsText(c->Name()), depth + 1));
  return any::value_t(std::move(members));
}

}  // namespace

bool ParseFiniteFloat(const char* text, float* out) {
  while (IsSpace(*text)) ++text;
  if (!*text) return false;
  char* end = nullptr;
  const double d = ReadDouble(text, &end);
  if (end == text) return false;
  while (IsSpace(*end)) ++end;
  // Leftover text rejects "12px". The range is tested on the double because casting one such as
  // 1e39 to float is undefined.
  if (*end || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  *out = static_cast<float>(d);
  return true;
}

any::value_t ReadKeyValue(const tinyxml2::XMLElement* element, bool textOnly) {
  return element ? Read(element, textOnly, 0) : any::value_t();
}

}  // namespace articulated
