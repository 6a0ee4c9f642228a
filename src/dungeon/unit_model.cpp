// A unit's model by its record's kind (sprite, articulated model, X model, effect): loading
// with the reduced texture size, releasing, and the per-frame update that hands the model the
// fade, the drawn placement and the motion.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "dungeon/dun_unit.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_view.h"
#include "graphics/articulated/articulated.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/d3d_object.h"
#include "graphics/sprite/sprite.h"

namespace {

constexpr resource_kind kArticulatedKind = 20;
constexpr resource_kind kModelKind = 25;
constexpr float kSpritePixelsPerUnit = 40.0f;

// The texture size divisor while a model loads; 1 again afterwards.
struct DivisorScope {
  // The divisor is global, so this scope lowers it only for the loads made inside a case and
  // resets it on each early return too. The reset is to 1, not to the earlier value, so one scope
  // must not be nested in another.
  explicit DivisorScope(int exponent) { g_textureSizeDivisor = EffectSizeDivisor(exponent); }
  ~DivisorScope() { g_textureSizeDivisor = 1; }
  DivisorScope(const DivisorScope&) = delete;
  DivisorScope& operator=(const DivisorScope&) = delete;
};

// The argument is the unit that LoadModel stored as endArgument. Clearing motionBusy is what lets
// UpdateTweens finish a motion entry with a negative duration, and lets CDunUnit::Update choose a
// motion again.
std::int32_t SpriteEnded(ISprite*, double, void* argument) {
  static_cast<CBaseUnit*>(argument)->motionBusy = 0;
  return 1;
}

// This hook carries no user argument, so the unit is looked up by its model pointer; when none is
// found, nothing happens.
void ArticulatedEnded(const std::shared_ptr<articulated::CArticulated>& model, double) {
  if (CBaseUnit* unit = FindUnitByModel(model.get())) unit->motionBusy = 0;
}

// A mesh that fails only clears the flag in the context, so the walk goes on and the remaining
// containers still get their alpha.
int SetContainerAlpha(void* context, CModel*, D3DFrame*, D3DMesh* container, SModelSubsetInfo* subset) {
  if (!container) return 1;  // a frame: visit its containers
  if (subset) return 1;
  auto* state = static_cast<std::pair<std::int32_t, bool>*>(context);
  if (FAILED(D3DMesh::SetAlpha(container, state->first))) state->second = false;
  return -1;  // not its subsets
}

}  // namespace

// The old model goes first, so a failed load leaves the unit with no model at all. A given name
// replaces only the record's file name; the kind that decides how it is loaded still comes from
// ModelKind().
bool CBaseUnit::LoadModel(const char* name) {
  ReleaseModel();
  if (!record) return false;
  // One zeroed byte more than the record's field, so a model_file filled to its last byte still
  // ends in a zero. A longer name argument is cut to fit.
  char file[sizeof record->model_file + 1] = {};
  if (name) std::snprintf(file, sizeof file, "%s", name);
  else std::memcpy(file, record->model_file, sizeof record->model_file);
  switch (ModelKind()) {
    case kModelSprite: {
      DivisorScope divisor(g_Settings.CharReduce);
      ISprite* sprite = ISprite::Create(file);
      if (!sprite) return false;
      sprite->pixelsPerUnit = kSpritePixelsPerUnit;
      sprite->mode = kSpriteModeDungeon;
      sprite->endCallback = &SpriteEnded;
      // The sprite keeps a plain pointer to the unit, so it must not outlive it; ReleaseModel
      // deletes it.
      sprite->endArgument = this;
      model = sprite;
      return true;
    }
    case kModelArticulated: {
      DivisorScope divisor(g_Settings.CharReduce);
      const char* path = GetResourcePath(kArticulatedKind, file);
      if (!path || !*path) return false;
      articulated = articulated::CArticulated::Create(path, 0);
      if (!articulated) return false;
      articulated->endHook = &ArticulatedEnded;
      return true;
    }
    case kModelX: {
      DivisorScope divisor(g_Settings.FieldReduce);
      const char* found = GetResourcePath(kModelKind, file);
      if (!found || !*found) return false;
      // The path is copied because it is used again after further calls, which may reuse the
      // buffer behind the returned pointer.
      const std::string path = found;
      CXFileExtend* extend = LoadXFileExtend(path.c_str());
      auto* holder = new CFieldMap;
      CModel* loaded = holder->LoadFromFile(path.c_str(), extend, nullptr, nullptr, false);
      // Deleted before the result is tested, so the failed and the successful load both free it.
      delete extend;
      if (!loaded) {
        holder->Release();
        return false;
      }
      loaded->flags &= ~CModel::kAnimated;  // the unit advances it itself
      model = holder;
      return true;
    }
    case kModelEffect: {
      DivisorScope divisor(g_Settings.CharReduce);
      EffectRequest request;
      request.position = {position[0], position[1], position[2]};
      // The side is taken once, when the effect is created. Update later hands over position,
      // scale and alpha, but no new direction.
      request.direction = GetDirection() == 6 ? -1.0f : 1.0f;
      request.scale = scale[0];
      request.number = EffectNumberByName(file);
      if (request.number == 0) return false;
      CEffect* effect = CreateEffect(request);
      if (!effect) return false;
      model = effect;
      LogPrint("dunUnit %08X: effect %s (%d)", record ? record->id : 0u, file, request.number);
      return true;
    }
    default: return false;
  }
}

// The stored pointer is cast by ModelKind(), so the kind must still be the one the model was
// loaded with. The articulated model lives in its own shared pointer; its hook is cleared first
// because another holder may keep the model alive and would otherwise still report its end.
void CBaseUnit::ReleaseModel() {
  if (articulated) articulated->endHook = nullptr;
  articulated.reset();
  if (!model) return;
  switch (ModelKind()) {
    case kModelSprite: delete static_cast<ISprite*>(model); break;
    case kModelX: static_cast<CFieldMap*>(model)->Release(); break;
    case kModelEffect: delete static_cast<CEffect*>(model); break;
    default: break;
  }
  model = nullptr;
  // With no current name, a newly loaded model sees the requested motion as a change and starts
  // it.
  motionCurrent.clear();
}

// Returns 0 when each mesh took the alpha, otherwise the general COM failure code, also when the
// unit has no loaded X model.
std::uint32_t CBaseUnit::SetModelAlpha(std::int32_t alpha) {
  CFieldMap* holder = XModel();
  if (!holder || !holder->model) return 0x80004005u;
  std::pair<std::int32_t, bool> state{std::clamp(alpha, 0, 255), true};
  holder->model->ForEachSubset(&state, &SetContainerAlpha);
  return state.second ? 0u : 0x80004005u;
}

void CBaseUnit::Update(double step) {
  if (!HasModel()) return;
  // 1. The fade.
  if (visible) fadeElapsed = std::min(fadeElapsed + step, fadeTime);
  else fadeElapsed = std::max(fadeElapsed - step, 0.0);
  // The exact comparison works because min and max return the bound itself: with fadeTime 0.5,
  // elapsed 0.45 and a step of 0.1, elapsed becomes exactly 0.5 and the fade is over.
  if (visible ? fadeElapsed == fadeTime : fadeElapsed == 0.0) fadeTime = 0;
  const float fade = FadeLevel();
  // 2. What is drawn.
  const auto alpha = static_cast<std::uint32_t>(static_cast<float>(color >> 24) * fade);
  // Only the top byte is faded: a colour alpha of 128 at fade 0.5 is drawn as 64, and red, green
  // and blue stay as they are.
  const std::uint32_t drawnColor = (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
  const float recordScale = record ? record->scale : 1.0f;
  // Offset and record values go into locals, so the unit's own position and scale stay free of
  // them and tweens keep interpolating clean values.
  const float drawn[3] = {position[0] + offset[0], position[1] + offset[1] + (record ? record->height_offset : 0.0f),
                          position[2] + offset[2]};
  const float drawnScale[3] = {scale[0] * recordScale, scale[1] * recordScale, scale[2] * recordScale};
  // 3. Sprite and articulated models.
  if (ISprite* sprite = Sprite()) {
    // This must come before the mirror flag is read, since it sets mirrored, and before the step,
    // so that the time runs on the picture just chosen.
    UpdateMotion();
    sprite = Sprite();  // a failed start leaves the sprite in place
    if (!sprite) return;
    if (mirrored) sprite->flags |= kSpriteMirrorX;
    else sprite->flags &= ~kSpriteMirrorX;
    // A false result ends the update only if the unit has lost its sprite by then; otherwise the
    // placement is still handed over.
    if (!sprite->StepAnimation(step) && !Sprite()) return;
    std::copy_n(drawn, 3, sprite->position);
    sprite->scale[0] = drawnScale[0];
    sprite->scale[1] = drawnScale[1];
    sprite->colour = drawnColor;
    sprite->scale[2] = eyeOffset;  // the camera pull distance
    return;
  }
  if (const std::shared_ptr<articulated::CArticulated> body = GetArticulated()) {
    UpdateMotion();
    // The matrix is marked dirty only on a real change, here and for the scale below.
    if (body->transform.mirrorX != mirrored) {
      body->transform.mirrorX = mirrored;
      body->transform.matrixDirty = true;
    }
    body->Update(step);
    body->SetPosition(drawn[0], drawn[1], drawn[2]);
    if (body->transform.scaleX != drawnScale[0] || body->transform.scaleY != drawnScale[1]) {
      body->transform.scaleX = drawnScale[0];
      body->transform.scaleY = drawnScale[1];
      body->transform.matrixDirty = true;
    }
    body->SetColor(drawnColor);
    return;
  }
  // 4. Effects.
  if (CEffect* effect = Effect()) {
    // Time moves before Update, so an effect sees a time that already includes this step.
    effect->time += step;
    effect->Update(step);
    effect->SetPosition(D3DXVECTOR3(drawn[0], drawn[1], drawn[2]));
    effect->SetScale(drawnScale[0]);
    effect->SetAlpha(alpha);
    return;
  }
  // 5. X models.
  UpdateXModel(step, drawn, drawnScale, alpha);
}

void CBaseUnit::UpdateXModel(double step, const float drawn[3], const float drawnScale[3], std::uint32_t alpha) {
  CFieldMap* holder = XModel();
  if (!holder || !holder->model) return;
  CModel* body = holder->model;
  D3DObject* object = body->object;
  if (object && object->animationCount > 0 && !motionRequested.empty() &&
      strcasecmp(motionRequested.c_str(), motionCurrent.c_str()) != 0) {
    const double transition = record ? record->motion_play : 0.0;
    // A failed start clears motionBusy, so nothing waits for an end that cannot come. The name is
    // recorded all the same, which keeps the start from being retried each frame.
    if (FAILED(object->SetAnimationByName(motionRequested.c_str(), transition))) motionBusy = 0;
    motionCurrent = motionRequested;
  }
  // A motion played once ends its timed entry when its period has run.
  if (object && !loop && object->currentPeriod > 0 && object->clock >= object->currentPeriod) motionBusy = 0;
  viewAngle = yaw;
  D3DXMATRIX scaling, rotation, translation;
  D3DXMatrixScaling(&scaling, drawnScale[0], drawnScale[1], drawnScale[2]);
  // The record's offset is in degrees and yaw in radians: an offset of 90 adds about 1.571.
  D3DXMatrixRotationY(&rotation, (record ? record->yaw_offset : 0.0f) * 0.017453292f + yaw);
  D3DXMatrixTranslation(&translation, drawn[0], drawn[1], drawn[2]);
  // D3DX matrices apply from left to right: scale and turn happen around the model's own origin,
  // and the move comes last so that it is neither scaled nor turned.
  body->SetMatrix(scaling * rotation * translation);
  SetModelAlpha(static_cast<std::int32_t>(alpha));
  // A hidden model only loses the flag; it is still advanced below, so its motion keeps time.
  if (visible) body->flags |= CModel::kDrawable;
  else body->flags &= ~CModel::kDrawable;
  body->Advance(step, nullptr);
}
