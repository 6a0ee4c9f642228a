#include "dungeon/dun_field.h"

#include <new>

#include "core/view.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "field/field_render_state.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "graphics/d3d_application.h"
#include "graphics/sprite/sprite.h"

namespace {

constexpr unsigned kEveryEffect = 0xFFFFFFFFu;
constexpr int kUnitLayer = 1000;
// Pass flags of passes drawn into other targets (the shadow map's depth and receivers).
constexpr DWORD kOtherTargetPasses = 0x30000000;

// Below the minimum: the minimum; above the maximum: the maximum (in that order, so a
// range given upside down still ends on a bound).
float Limit(float value, float lo, float hi) {
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return value;
}

bool IsArticulatedUnit(const CBaseUnit* unit) {
  return unit->ModelKind() == CBaseUnit::kModelArticulated && unit->GetArticulated() != nullptr;
}

}  // namespace

CDunField::~CDunField() {
  delete DunMapLayer;
  DunMapLayer = nullptr;
}

void CDunField::Unload() {
  delete DunMapLayer;
  DunMapLayer = nullptr;
  CBaseField::Unload();
}

bool CDunField::CreateMapLayer(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cells) {
  Unload();
  auto* layer = new (std::nothrow) CDunMapLayer;
  if (!layer) return false;
  DunMapLayer = layer;
  layer->Init(columns, rows, cells);
  return true;
}

void CDunField::FollowCameraTarget() {
  const CBaseUnit* unit = CameraTargetUnit;
  if (!unit) return;
  camera_.targetX = unit->position[0];
  camera_.targetY = unit->position[1];
  camera_.targetZ = unit->position[2];
  GetFieldRenderState().seeThroughTarget = {unit->position[0], unit->position[1] + unit->IconHeight() * 0.5f,
                                           unit->position[2]};
  camera_.targetY = Limit(unit->position[1] - 8.0f, 0.0f, kFollowHeightMax);
  const SFieldMapInfo& info = CurrentFieldInfo();
  camera_.targetX = Limit(camera_.targetX, info.cameraMin.targetX, info.cameraMax.targetX);
  camera_.targetY = Limit(camera_.targetY, info.cameraMin.targetY, info.cameraMax.targetY);
  camera_.targetZ = Limit(camera_.targetZ, info.cameraMin.targetZ, info.cameraMax.targetZ);
  // At once, and the scripts' queued camera moves go with it.
  SetCameraAll(camera_, 0.0);
}

bool CDunField::Update(double dt) {
  // A unit may end during its update; the index walk never reads past the list.
  for (std::size_t i = 0; i < DunUnitList.size(); ++i) DunUnitList[i]->Update(dt);
  FollowCameraTarget();
  UpdateTweens(dt);
  CBaseField::Update(dt);
  g_effectView.Update();
  ApplyEffectLights();
  UpdateEffects(dt);
  g_effectView.frameFlag = 0;
  return true;
}

bool CDunField::Draw(const RECT* rect) {
  if (rect) return CBaseField::Draw(rect);
  const RECT view = CurrentView().rect;
  return CBaseField::Draw(&view);
}

void CDunField::DrawUnitModels(int passIndex) {
  for (std::size_t i = 0; i < DunUnitList.size(); ++i)
    if (IsArticulatedUnit(DunUnitList[i])) DunUnitList[i]->Render(passIndex, kUnitLayer);
}

void CDunField::DrawLeaderThroughWalls() {
  if (DunState().ArriveByFall || DunState().ArriveByWarp || !DunLeader) return;
  ISprite* sprite = DunLeader->Sprite();
  IDirect3DDevice9* d = AppDevice();
  if (!sprite || !d) return;
  DWORD depth = TRUE;
  d->GetRenderState(D3DRS_ZENABLE, &depth);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  const std::uint32_t colour = sprite->colour;
  sprite->colour = (colour & 0x00FFFFFFu) | (((colour >> 24) / 2) << 24);
  // A translucent sprite is drawn whole (both of its halves) in the blended pass; the first
  // pass draws only opaque sprites, so the see-through copy is drawn as the blended pass does.
  DunLeader->Render(1, kUnitLayer);
  sprite->colour = colour;
  d->SetRenderState(D3DRS_ZENABLE, depth);
}

int CDunField::OnRenderPass(int pass, DWORD flags, int) {
  if (flags & kOtherTargetPasses) return 1;
  IDirect3DDevice9* d = AppDevice();
  if (!d) return 1;
  DWORD fog = FALSE;
  d->GetRenderState(D3DRS_FOGENABLE, &fog);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  switch (pass) {
    case 1:
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      DrawEffects(0, kEveryEffect);
      DrawAllDungeonSprites(0);
      for (std::size_t i = 0; i < DunUnitList.size(); ++i) {
        CBaseUnit* unit = DunUnitList[i];
        if (IsArticulatedUnit(unit)) unit->Render(0, kUnitLayer);
        unit->DrawIcon();
      }
      break;
    case 9:
      DrawUnitModels(1);
      DrawAllDungeonSprites(1);
      // Layer 2 with layer 3 after it; the current layer is left at 2.
      DrawEffects(2, kEveryEffect);
      DrawLeaderThroughWalls();
      break;
    case 13:
      DrawUnitModels(2);
      DrawAllDungeonSprites(2);
      // Layer 5 under a modulate-2x colour stage, then layer 3; the current layer back at 5.
      DrawEffects(5, kEveryEffect);
      break;
    case 14:
      for (std::size_t i = 0; i < DunUnitList.size(); ++i) {
        CBaseUnit* unit = DunUnitList[i];
        if (IsArticulatedUnit(unit)) unit->Render(3, kUnitLayer);
        unit->DrawShadow(false);
      }
      DrawAllDungeonSprites(3);
      DrawEffects(6, kEveryEffect);
      break;
    case 15:
      d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      d->SetRenderState(D3DRS_LIGHTING, FALSE);
      d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
      d->SetRenderState(D3DRS_ZENABLE, FALSE);
      d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
      DrawEffects(8, kEveryEffect);
      if (DunMapLayer && DunMapShown) DunMapLayer->DrawOverlay();
      break;
    default:
      break;
  }
  d->SetRenderState(D3DRS_FOGENABLE, fog);
  return 1;
}
