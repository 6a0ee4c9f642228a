/*
 * Keeps the registry of live units and the small queries and angle helpers built on it.
 * Constructing a unit adds it to DunUnitList and makes the shared shadow texture and label font if
 * needed; destroying the last one releases them. Lookups walk the list in order and return the
 * first match. The direction helpers share two tables indexed 0 to 7, so yaw, cell step and
 * direction number have to stay in the same order.
 */
#include "dungeon/dun_unit.h"

#include <algorithm>
#include <cmath>

#include "core/files/resource_path.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/settings.h"
#include "gamedata/dun_tables.h"
#include "graphics/articulated/articulated.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"

std::vector<CBaseUnit*> DunUnitList;
CBaseUnit* DunLeader = nullptr;
CBaseUnit* CameraTargetUnit = nullptr;

namespace {

constexpr resource_kind kPictureKind = 22;
// Used for a record whose walking speed is missing, zero, negative or not a number: the
// moves would otherwise divide by it.
constexpr double kDefaultWalkSpeed = 10.0;

D3DTexture* g_shadow = nullptr;
D3DFont* g_labelFont = nullptr;

// Each resource is tested separately, so one that failed to load is tried again when the next unit
// is created.
void CreateSharedResources() {
  if (!g_shadow) {
    const char* path = GetResourcePath(kPictureKind, "shadow");
    D3DTexture* texture = nullptr;
    if (path && *path &&
        SUCCEEDED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)))
      g_shadow = texture;
  }
  if (!g_labelFont) {
    LOGFONTA style = DefaultFontTemplate();
    // Scales with the screen: 16 at a width of 1024, 30 at 1920.
    style.lfHeight = g_Settings.ScreenWidth * 16 / 1024;
    style.lfWeight = 700;
    style.lfCharSet = SHIFTJIS_CHARSET;
    style.lfQuality = 4;  // antialiased
    // "ＭＳ ゴシック" in code page 932.
    static const char kFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
    std::snprintf(style.lfFaceName, sizeof style.lfFaceName, "%s", kFace);
    D3DFont* font = nullptr;
    if (SUCCEEDED(D3D_GetFont(&font, &style, 256, 0)) && font) g_labelFont = font;
    else if (font) font->Release();
  }
}

void ReleaseSharedResources() {
  if (g_shadow) g_shadow->Release();
  g_shadow = nullptr;
  if (g_labelFont) g_labelFont->Release();
  g_labelFont = nullptr;
}

const gamedata::dun_unit_row_t* LookUp(std::uint32_t id) {
  const gamedata::dun_unit_row_t* row = gamedata::FindDunUnitById(id);
  if (!row) LogPrint("dunUnit: no record %08X; the unit has no model", id);
  return row;
}

constexpr float kDirectionYaw[8] = {0.0f,       0.7853982f, 1.5707964f, 2.3561945f,
                                    3.1415927f, 3.9269910f, 4.7123890f, 5.4977871f};
// Column and row steps, in the order of kDirectionYaw: direction 2 is a quarter turn and one
// column to the right.
constexpr std::int32_t kDelta[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace

CBaseUnit::CBaseUnit(std::uint32_t recordId) : CBaseUnit(LookUp(recordId)) {}

CBaseUnit::CBaseUnit(const gamedata::dun_unit_row_t* row) : record(row) {
  // The negated test also catches NaN, which fails every comparison. This only logs; WalkSpeed
  // supplies the default.
  if (row && !(row->speed > 0.0 && std::isfinite(row->speed)))
    LogPrint("dunUnit %08X: walking speed %g is not usable; %g is used", row->id, row->speed, kDefaultWalkSpeed);
  DunUnitList.push_back(this);
  CreateSharedResources();
}

CBaseUnit::~CBaseUnit() {
  ReleaseModel();
  // Clears the globals that point here so that they don't dangle. The unit must leave the list
  // before the empty test, or the last one would never release the shared resources.
  if (DunLeader == this) DunLeader = nullptr;
  if (CameraTargetUnit == this) CameraTargetUnit = nullptr;
  std::erase(DunUnitList, this);
  if (DunUnitList.empty()) ReleaseSharedResources();
}

D3DTexture* UnitShadowTexture() { return g_shadow; }
D3DFont* UnitLabelFont() { return g_labelFont; }

// The shared resources stay. A unit destroyed later finds the list empty and releases them;
// repeats do nothing because the pointers are nulled.
void ClearDunUnitList() {
  DunUnitList.clear();
  DunUnitList.shrink_to_fit();
}

double CBaseUnit::WalkSpeed() const {
  if (record && record->speed > 0.0 && std::isfinite(record->speed)) return record->speed;
  return kDefaultWalkSpeed;
}

std::int32_t CBaseUnit::DirectionMode() const {
  if (dirModeOverride != kRecordDirectionMode) return dirModeOverride;
  return record ? record->motion_state : 0;
}

std::int32_t CBaseUnit::GetDirection() const { return AngleToDirection(yaw); }

void CBaseUnit::SetVisible(bool show, double time) {
  // Rescales a running fade: 0.5 of 2 seconds becomes 1 of 4. Otherwise the fade starts finished
  // if the state is unchanged, or at 0 if it changes.
  if (fadeTime > 0) fadeElapsed = fadeElapsed / fadeTime * time;
  else fadeElapsed = (show == (visible != 0)) ? time : 0.0;
  visible = show ? 1 : 0;
  fadeTime = time;
}

float CBaseUnit::FadeLevel() const {
  if (fadeTime != 0) return static_cast<float>(fadeElapsed / fadeTime);
  return visible ? 1.0f : 0.0f;
}

std::shared_ptr<articulated::CArticulated> CBaseUnit::GetArticulated() const {
  return ModelKind() == kModelArticulated ? articulated : nullptr;
}

// The model is an untyped pointer, so the record's kind decides which cast is valid; another kind
// gives null.
ISprite* CBaseUnit::Sprite() const { return ModelKind() == kModelSprite ? static_cast<ISprite*>(model) : nullptr; }
CEffect* CBaseUnit::Effect() const { return ModelKind() == kModelEffect ? static_cast<CEffect*>(model) : nullptr; }
CFieldMap* CBaseUnit::XModel() const { return ModelKind() == kModelX ? static_cast<CFieldMap*>(model) : nullptr; }

bool MatchesUnitSelector(const CBaseUnit* unit, std::int32_t selector) {
  // Widening before the negation keeps the lowest int32 from overflowing.
  if (selector < 0) return unit->record && unit->record->id == static_cast<std::uint32_t>(-static_cast<std::int64_t>(selector));
  return unit->eventNo == selector;
}

CBaseUnit* FindCameraTargetUnit(std::int32_t n) {
  // -2 and -1 are taken here first, so records 2 and 1 cannot be selected by number.
  if (n == -2) return CameraTargetUnit;
  if (n == -1) return DunLeader;
  for (CBaseUnit* unit : DunUnitList)
    if (MatchesUnitSelector(unit, n)) return unit;
  return nullptr;
}

CBaseUnit* FindUnitByModel(const articulated::CArticulated* model) {
  for (CBaseUnit* unit : DunUnitList)
    if (unit->ModelKind() == CBaseUnit::kModelArticulated && unit->articulated.get() == model) return unit;
  return nullptr;
}

void DirectionDelta(std::int32_t d, std::int32_t* dx, std::int32_t* dy) {
  // The second modulo folds negatives into range: -1 becomes 7.
  const std::int32_t k = ((d % 8) + 8) % 8;
  *dx = kDelta[k][0];
  *dy = kDelta[k][1];
}

float DirectionYaw(std::int32_t d) { return kDirectionYaw[((d % 8) + 8) % 8]; }

float WrapAngle(float v) {
  // Adds enough whole turns to become non-negative: -400 gains 720 and gives 320.
  if (v < 0) v += 360.0f * (1.0f - std::trunc(v / 360.0f));
  return std::fmod(v, 360.0f);
}

float WrapTwoPi(float radians) {
  constexpr float kTwoPi = 6.2831855f;
  float v = std::fmod(radians, kTwoPi);
  if (v < 0) v += kTwoPi;
  // A tiny negative angle plus a full turn can round to the full turn itself; returning 0 keeps
  // the result below it.
  return v >= kTwoPi ? 0.0f : v;
}

std::int32_t AngleToDirection(float yaw) {
  const float degrees = WrapAngle(yaw * 57.295776f);
  // Converting NaN to an integer is undefined, so a non-finite yaw becomes direction 0.
  if (!std::isfinite(degrees)) return 0;
  // The half-sector shift centres each direction on its angle: 350 degrees gives 372.5 / 45,
  // truncated to 8, which wraps to 0.
  return static_cast<std::int32_t>((degrees + 22.5f) / 45.0f) % 8;
}

std::int32_t DirectionFromDelta(std::int32_t dx, std::int32_t dy) {
  // Only the signs count: (5, -3) becomes (1, -1), direction 1. No table entry is (0, 0), hence
  // the -1.
  const std::int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  for (std::int32_t d = 0; d < 8; ++d)
    if (kDelta[d][0] == sx && kDelta[d][1] == sy) return d;
  return -1;
}

// Does not wrap its argument as DirectionDelta does: 9 gives false.
bool IsDiagonalDirection(std::int32_t d) { return d == 1 || d == 3 || d == 5 || d == 7; }
