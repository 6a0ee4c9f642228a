/*
 * Fills project, animation pack and cell-map records from parsed XML. Each public reader checks
 * the root element's name and returns false on a mismatch; after that, missing or unreadable
 * entries do not fail the read. The small helpers accept a null element and mostly leave the
 * target untouched when there is no usable text, so defaults set beforehand survive. Packs are
 * read from the top down: settings first, then parts, then animations with their attributes and
 * keys.
 */
#include "graphics/articulated/ss_reader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/number_text.h"
#include "graphics/articulated/ss_value_reader.h"

using tinyxml2::XMLElement;

namespace articulated {
namespace {

// Null in gives null out, so calls can be nested along a path of elements without testing each
// step. A null `name` matches the first child element of whatever name.
const XMLElement* Child(const XMLElement* e, const char* name) { return e ? e->FirstChildElement(name) : nullptr; }

// Null for a missing element and also for an empty one, so an empty element in the file counts as
// absent and cannot clear a default.
const char* TextOf(const XMLElement* e) {
  const char* text = e ? e->GetText() : nullptr;
  return text ? text : nullptr;
}

void ReadString(const XMLElement* parent, const char* name, std::string& out) {
  if (const char* text = TextOf(Child(parent, name))) out = text;
}

// Integers beyond the int range are clamped; a text that is no number leaves the default.
bool ParseInt(const char* text, int* out) {
  if (!text) return false;
  char* end = nullptr;
  // Reading stops at the first character that is no digit, so "12.7" gives 12. The wide type
  // leaves room for the clamp: "3000000000" becomes 2147483647.
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  *out = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  return true;
}

void ReadInt(const XMLElement* parent, const char* name, int& out) { ParseInt(TextOf(Child(parent, name)), &out); }

void ReadBool(const XMLElement* parent, const char* name, bool& out) {
  const char* text = TextOf(Child(parent, name));
  if (!text) return;
  // A number is tried first, so "2" is true and "0" is false. Other text is true just for the
  // exact word "true"; an unknown word sets false instead of keeping the default.
  int v = 0;
  if (ParseInt(text, &v)) out = v != 0;
  else out = std::strcmp(text, "true") == 0;
}

// "x y": two numbers separated by white space.
void ReadPair(const XMLElement* parent, const char* name, float& x, float& y) {
  const char* text = TextOf(Child(parent, name));
  if (!text) return;
  char* end = nullptr;
  const float a = ReadFloat(text, &end);
  if (end == text) return;
  const char* second = end;
  // Both numbers are parsed and checked before either is stored, so "12 abc" leaves x and y as
  // they were and never gives half a pair.
  const float b = ReadFloat(second, &end);
  if (end == second || !std::isfinite(a) || !std::isfinite(b)) return;
  x = a, y = b;
}

void ReadNames(const XMLElement* list, std::vector<std::string>& out) {
  // An empty `value` adds no entry, so the names after it move up one place.
  for (const XMLElement* v = Child(list, "value"); v; v = v->NextSiblingElement("value"))
    if (const char* text = TextOf(v)) out.emplace_back(text);
}

template <class E, std::size_t N>
void ReadEnum(const XMLElement* parent, const char* name, const char* const (&names)[N], E& out) {
  // The position in `names` becomes the enum value, so a table must list its names in the order of
  // its enum: "add" in kBlends gives 2. A missing element keeps the default, but an unknown name
  // stores -1, which users of the field have to expect.
  const char* text = TextOf(Child(parent, name));
  if (!text) return;
  for (std::size_t i = 0; i < N; ++i)
    if (std::strcmp(text, names[i]) == 0) {
      out = static_cast<E>(i);
      return;
    }
  out = static_cast<E>(-1);
}

void Clamped(const char* reader, const char* what, const char* path) {
  LogPrint("%s: warning: %s \"%s\"", reader, what, path);
}

void ReadSettings(const XMLElement* e, SsAnimationSettings& settings, const char* path) {
  // Without a settings element nothing changes, not even by the limits below.
  if (!e) return;
  ReadInt(e, "fps", settings.fps);
  ReadInt(e, "frameCount", settings.frameCount);
  // Text other than "prio" or "z" selects `other`; a missing element keeps the mode already set.
  if (const char* mode = TextOf(Child(e, "sortMode")))
    settings.sortMode = std::strcmp(mode, "prio") == 0 ? SsSortMode::prio
                        : std::strcmp(mode, "z") == 0  ? SsSortMode::z
                                                       : SsSortMode::other;
  // A rate below one frame a second would stretch an animation without end; a negative frame
  // count has no frames to show.
  if (settings.fps < 1) {
    Clamped("articulated::ReadAnimePack", "frame rate below 1, 1 used.", path);
    settings.fps = 1;
  }
  if (settings.frameCount < 0) {
    Clamped("articulated::ReadAnimePack", "negative frame count, 0 used.", path);
    settings.frameCount = 0;
  }
}

void ReadPart(const XMLElement* e, SsPart& part) {
  static const char* const kTypes[] = {"null", "normal", "text", "instance"};
  static const char* const kInherit[] = {"parent", "self"};
  static const char* const kBlends[] = {"mix", "mul", "add", "sub"};
  ReadString(e, "name", part.name);
  ReadInt(e, "arrayIndex", part.arrayIndex);
  ReadInt(e, "parentIndex", part.parentIndex);
  ReadEnum(e, "type", kTypes, part.type);
  ReadEnum(e, "inheritType", kInherit, part.inheritType);
  // ReadEnum stores -1 for an unknown name; here it is turned into `parent`. The part type and
  // blend type keep the -1.
  if (static_cast<int>(part.inheritType) < 0) part.inheritType = SsInheritType::parent;
  ReadEnum(e, "alphaBlendType", kBlends, part.alphaBlendType);
  ReadBool(e, "show", part.show);
  // Defaults go in first, and the loop then replaces the rates the file names.
  part.inheritRates = DefaultInheritRates();
  // The null name takes child elements of all names, because each one is named after the attribute
  // whose rate it holds. A negative kind is an unknown attribute and must be skipped before it is
  // used as an index.
  for (const XMLElement* rate = Child(Child(e, "ineheritRates"), nullptr); rate; rate = rate->NextSiblingElement()) {
    const int kind = AttributeKindOf(rate->Name());
    float v = 0;
    if (kind >= 0 && TextOf(rate) && ParseFiniteFloat(TextOf(rate), &v)) part.inheritRates[kind] = v;
  }
}

void ReadCurve(const XMLElement* e, SsCurve& curve) {
  if (!e) return;
  // A curve comes either as four attributes or as four numbers in the element's text. The presence
  // of startTime selects the attribute form, where a missing value reads as 0.
  if (e->Attribute("startTime")) {
    curve.startTime = e->FloatAttribute("startTime");
    curve.startValue = e->FloatAttribute("startValue");
    curve.endTime = e->FloatAttribute("endTime");
    curve.endValue = e->FloatAttribute("endValue");
    return;
  }
  const char* text = TextOf(e);
  if (!text) return;
  float v[4] = {};
  char* end = nullptr;
  // Four numbers are required: with three, the function returns here and the curve keeps its
  // earlier values.
  for (float& f : v) {
    f = ReadFloat(text, &end);
    if (end == text) return;
    text = end;
  }
  curve = {v[0], v[1], v[2], v[3]};
}

void ReadKey(const XMLElement* e, int kind, SsKeyframe& key) {
  static const char* const kKinds[] = {"none", "linear", "hermite", "bezier", "acceleration", "deceleration"};
  ParseInt(e->Attribute("time"), &key.time);
  if (const char* ip = e->Attribute("ipType")) {
    // Table positions are the enum values, as in ReadEnum, but an unknown name leaves the default
    // in place instead of storing -1.
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
      if (std::strcmp(ip, kKinds[i]) == 0) key.ipType = static_cast<SsInterpolation>(i);
  }
  ReadCurve(Child(e, "curve"), key.curve);
  key.value = ReadKeyValue(Child(e, "value"), kind == kCELL);
  // One test covers the four values, since an infinity or NaN in any of them makes the sum
  // non-finite. Finite values so large that their sum overflows also reset the curve.
  if (!std::isfinite(key.curve.startTime + key.curve.startValue + key.curve.endTime + key.curve.endValue))
    key.curve = {};
}

void ReadAttribute(const XMLElement* e, SsAttribute& attribute) {
  if (const char* tag = e->Attribute("tag")) attribute.tag = tag;
  // Must be set before the keys are read, because ReadKey uses the kind to decide whether a value
  // is read as a cell value.
  attribute.kind = AttributeKindOf(attribute.tag);
  for (const XMLElement* k = Child(e, "key"); k; k = k->NextSiblingElement("key"))
    ReadKey(k, attribute.kind, attribute.keys.emplace_back());
  // Puts keys in ascending time whatever their order in the file; keys with equal times keep their
  // file order.
  std::stable_sort(attribute.keys.begin(), attribute.keys.end(),
                   [](const SsKeyframe& a, const SsKeyframe& b) { return a.time < b.time; });
}

void ReadAnimation(const XMLElement* e, const SsAnimationSettings& packDefaults, SsAnimation& animation,
                   const char* path) {
  ReadString(e, "name", animation.name);
  // An animation's own settings override the pack's defaults entry by entry.
  animation.settings = packDefaults;
  // With a pack at 30 fps, an animation that gives just a frameCount of 60 runs at 30 fps for 60
  // frames. One that gives fps 0 gets 1, not the pack's 30.
  ReadSettings(Child(e, "settings"), animation.settings, path);
  for (const XMLElement* pa = Child(Child(e, "partAnimes"), "partAnime"); pa; pa = pa->NextSiblingElement("partAnime")) {
    // The reference holds until the next emplace_back may move the vector's elements, so the entry
    // is filled completely within this pass.
    SsPartAnime& partAnime = animation.partAnimes.emplace_back();
    ReadString(pa, "partName", partAnime.partName);
    for (const XMLElement* a = Child(Child(pa, "attributes"), "attribute"); a; a = a->NextSiblingElement("attribute"))
      ReadAttribute(a, partAnime.attributes.emplace_back());
  }
}

bool IsRoot(const XMLElement* root, const char* name) { return root && std::strcmp(root->Name(), name) == 0; }

}  // namespace

// `path` is not used here; the parameter gives the three readers the one signature that LoadRecord
// calls.
bool ReadProject(const XMLElement* root, SsProject& project, const char* path) {
  if (!IsRoot(root, "SpriteStudioProject")) return false;
  const XMLElement* settings = Child(root, "settings");
  ReadString(settings, "animeBaseDirectory", project.settings.animeBaseDirectory);
  ReadString(settings, "cellMapBaseDirectory", project.settings.cellMapBaseDirectory);
  ReadString(settings, "imageBaseDirectory", project.settings.imageBaseDirectory);
  ReadNames(Child(root, "cellmapNames"), project.cellmapNames);
  ReadNames(Child(root, "animepackNames"), project.animepackNames);
  return true;
}

bool ReadAnimePack(const XMLElement* root, SsAnimePack& pack, const char* path) {
  if (!IsRoot(root, "SpriteStudioAnimePack")) return false;
  ReadString(root, "name", pack.name);
  // Has to come before the animation list, as each animation starts from a copy of these settings.
  ReadSettings(Child(root, "settings"), pack.settings, path);
  for (const XMLElement* p = Child(Child(Child(root, "Model"), "partList"), "value"); p;
       p = p->NextSiblingElement("value"))
    ReadPart(p, pack.Model.partList.emplace_back());
  ReadNames(Child(root, "cellmapNames"), pack.cellmapNames);
  for (const XMLElement* a = Child(Child(root, "animeList"), "anime"); a; a = a->NextSiblingElement("anime"))
    ReadAnimation(a, pack.settings, pack.animeList.emplace_back(), path);
  return true;
}

bool ReadCellMap(const XMLElement* root, SsCellMap& cellMap, const char* path) {
  static const char* const kWraps[] = {"clamp", "repeat", "mirror"};
  static const char* const kFilters[] = {"nearest", "linear"};
  if (!IsRoot(root, "SpriteStudioCellMap")) return false;
  ReadString(root, "name", cellMap.name);
  ReadString(root, "imagePath", cellMap.imagePath);
  ReadBool(root, "overrideTexSettings", cellMap.overrideTexSettings);
  // A wrap or filter name outside its table is stored as -1 and does not reject the cell map.
  ReadEnum(root, "wrapMode", kWraps, cellMap.wrapMode);
  ReadEnum(root, "filterMode", kFilters, cellMap.filterMode);
  for (const XMLElement* c = Child(Child(root, "cells"), "cell"); c; c = c->NextSiblingElement("cell")) {
    // A cell stays in the list even when some of its entries are missing or malformed; those keep
    // the defaults of SsCell.
    SsCell& cell = cellMap.cells.emplace_back();
    ReadString(c, "name", cell.name);
    ReadPair(c, "pos", cell.posX, cell.posY);
    ReadPair(c, "size", cell.sizeX, cell.sizeY);
    ReadPair(c, "pivot", cell.pivotX, cell.pivotY);
    ReadBool(c, "rotated", cell.rotated);
  }
  return true;
}

}  // namespace articulated
