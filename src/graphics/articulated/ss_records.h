// The records of an articulated project as the project files describe them (project, animation
// packs with their part model and animations, cell maps), plus the indexes and links the model
// player adds once when the project is loaded. After loading nothing here changes, so model
// instances share one project and hold plain pointers into it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value/any_value.h"
#include "graphics/articulated/attribute_kind.h"

class D3DTexture;

namespace articulated {

// Hash maps keyed by text that can be searched with a string_view without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class T>
using TextIndex = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

}  // namespace articulated

enum class SsPartType : std::int8_t { invalid = -1, null_part, normal, text, instance };
enum class SsInheritType : std::int8_t { parent, self };
enum class SsBlendType : std::int8_t { invalid = -1, mix, mul, add, sub };
enum class SsInterpolation : std::int8_t { none, linear, hermite, bezier, acceleration, deceleration };
enum class SsSortMode : std::int8_t { other, prio, z };
enum class SsWrapMode : std::int8_t { invalid = -1, clamp, repeat, mirror };
enum class SsFilterMode : std::int8_t { invalid = -1, nearest, linear };

struct SsPart {
  std::string name;
  int arrayIndex = 0;
  int parentIndex = -1;
  SsPartType type = SsPartType::invalid;
  SsInheritType inheritType = SsInheritType::parent;
  SsBlendType alphaBlendType = SsBlendType::invalid;
  bool show = true;
  // One rate per attribute kind; see DefaultInheritRates.
  std::array<float, articulated::kAttributeKindCount> inheritRates{};
};

struct SsModel {
  std::vector<SsPart> partList;
};

struct SsCurve {
  float startTime = 0, startValue = 0, endTime = 0, endValue = 0;
};

struct SsKeyframe {
  int time = 0;
  SsInterpolation ipType = SsInterpolation::none;
  SsCurve curve;
  any::value_t value;
};

struct SsAttribute {
  std::string tag;
  int kind = -1;                  // articulated::AttributeKindOf(tag)
  std::vector<SsKeyframe> keys;   // ordered by time (file order among equal times)
};

struct SsPartAnime {
  std::string partName;
  std::vector<SsAttribute> attributes;
  // Added at load: the model part of the same name and the nearest ancestor part animation.
  const SsPart* part = nullptr;
  const SsPartAnime* ancestor = nullptr;
};

struct SsAnimationSettings {
  int fps = 30;
  int frameCount = 1;
  SsSortMode sortMode = SsSortMode::prio;
};

struct SsAnimation {
  std::string name;
  SsAnimationSettings settings;
  std::vector<SsPartAnime> partAnimes;
};

struct SsCell {
  std::string name;
  float posX = 0, posY = 0;
  float sizeX = 0, sizeY = 0;
  float pivotX = 0, pivotY = 0;
  bool rotated = false;
};

struct SsCellMap {
  std::string name;
  std::string imagePath;
  bool overrideTexSettings = false;
  SsWrapMode wrapMode = SsWrapMode::invalid;
  SsFilterMode filterMode = SsFilterMode::invalid;
  std::vector<SsCell> cells;
  // Added at load: cells by exact name, the texture and its texture-coordinate scale per pixel.
  articulated::TextIndex<const SsCell*> cellIndex;
  std::shared_ptr<D3DTexture> texture;
  float uPerPixel = 0, vPerPixel = 0;
};

struct SsAnimePack {
  std::string name;
  SsAnimationSettings settings;
  SsModel Model;
  std::vector<std::string> cellmapNames;
  std::vector<SsAnimation> animeList;
  // Added at load: animations by lower-cased name, and one cell map (or null) per cellmapNames entry.
  articulated::TextIndex<const SsAnimation*> animationIndex;
  std::vector<const SsCellMap*> resolvedCellMaps;
};

struct SsProjectSettings {
  std::string animeBaseDirectory;
  std::string cellMapBaseDirectory;
  std::string imageBaseDirectory;
};

struct SsProject {
  SsProjectSettings settings;
  std::vector<std::string> cellmapNames;
  std::vector<std::string> animepackNames;
  // Added at load: the project file's folder (up to its last separator), the packs and cell maps
  // that loaded (in name-list order) and the packs by lower-cased name.
  std::string directory;
  std::vector<std::unique_ptr<SsAnimePack>> packs;
  std::vector<std::unique_ptr<SsCellMap>> cellMaps;
  articulated::TextIndex<const SsAnimePack*> packIndex;
};
