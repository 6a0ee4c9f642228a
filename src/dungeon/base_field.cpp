// The field's life: creation and deletion, the per-frame update (shake, model clock,
// animated models, blur capture) and the environment file.
#include "dungeon/base_field.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dungeon/dungeon_state.h"
#include "dungeon/piece_batches.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_view_rules.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"

CBaseField* CurrentField = nullptr;
std::vector<CFieldMap*> FieldPieceList;
double g_fieldBlurClock = 0;

CBaseField::CBaseField() { CurrentField = this; }

CBaseField::~CBaseField() {
  CBaseField::Unload();
  RemovePassHook();
  if (CurrentField == this) CurrentField = nullptr;
}

void CBaseField::Unload() {
  ReleaseHeldTexture(captureTexture_);
  captureState_ = 0;
  ReleaseFloorPieceBatches();
  // Every entry holds a reference: a map on several entries leaves the list with all of
  // them and drops as many references, so that none is left behind. Maps go in the order of
  // their first entries; a floor's thousands of entries are counted once.
  std::vector<CFieldMap*> pieces;
  pieces.swap(FieldPieceList);
  std::unordered_map<CFieldMap*, std::size_t> entries;
  for (CFieldMap* map : pieces) ++entries[map];
  for (CFieldMap* map : pieces) {
    const auto found = entries.find(map);
    if (found == entries.end()) continue;  // released with its first entry
    for (std::size_t i = found->second; i > 0; --i) ReleaseFieldMap(map);
    entries.erase(found);
  }
}

bool CBaseField::Update(double dt) {
  if (shakeTime_ > 0) shakeTime_ = std::max(0.0, shakeTime_ - dt);
  if (!(shakeTime_ > 0)) shakeAmplitude_ = 0;
  CurrentFieldInfo().cameraShake = shakeAmplitude_;

  g_modelClock += GlobalTimeSpeed() * dt;
  CModel::UpdateAnimatedModels(dt, FieldPieceList.empty() ? nullptr : FieldPieceList.front());
  CModel::CollectSlotUsage();

  if (blur_.alpha > 0) CaptureBlur(dt);
  return true;
}

namespace {
// The 1/60-s boundaries reached by time t, counted in ticks (t x 60) with a tolerance of a
// millionth of a tick: a clock summed from steps of 1/60 or 1/120 s lands a rounding error
// beside each boundary, and counting by t / (1/60) alone would then skip a capture at 60
// frames per second and capture on two updates running at 120.
double BlurTicks(double t) { return std::floor(t * 60.0 + 1e-6); }
}  // namespace

bool AdvanceBlurClock(double dt) {
  const double before = g_fieldBlurClock;
  g_fieldBlurClock += dt;
  return BlurTicks(g_fieldBlurClock) != BlurTicks(before);
}

void CBaseField::CaptureBlur(double dt) {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!captureTexture_ && captureState_ == 0) {
    const D3DPRESENT_PARAMETERS& pp = g_d3dApp ? g_d3dApp->Parameters() : D3DPRESENT_PARAMETERS{};
    // Without a texture the blur stays off for the field's life; nothing is reported.
    if (!device || FAILED(D3D_CreateExactTexture(&captureTexture_, pp.BackBufferWidth, pp.BackBufferHeight,
                                                 D3DUSAGE_RENDERTARGET, pp.BackBufferFormat, D3DPOOL_DEFAULT))) {
      ReleaseHeldTexture(captureTexture_);
      captureState_ = 1;
      return;
    }
  }
  if (!AdvanceBlurClock(dt) || !captureTexture_ || !captureTexture_->texture || !device) return;
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  if (SUCCEEDED(device->GetRenderTarget(0, &from)) && from &&
      SUCCEEDED(captureTexture_->texture->GetSurfaceLevel(0, &to)) && to &&
      SUCCEEDED(device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_LINEAR))) {
    captureState_ = 1;
    ++captures_;
  }
  if (to) to->Release();
  if (from) from->Release();
}

void CBaseField::SetShake(float amplitude, double time) {
  shakeAmplitude_ = amplitude;
  shakeTime_ = time;
}

bool CBaseField::LoadEnvironment(const char* path) {
  const std::string file = velmora::field::environment_file_name(path);
  SFieldMapInfo& info = CurrentFieldInfo();
  info = SFieldMapInfo();
  const bool loaded = path && *path && LoadFieldExtend(&info, file.c_str());
  if (!loaded) info = SFieldMapInfo();  // keywords read before an error do not stay
  target_ = info;
  base_ = info;
  return loaded;
}

SFieldCamera CBaseField::GetCamera() const { return CurrentFieldInfo().camera; }

void CBaseField::SetCamera(const SFieldCamera& camera) { CurrentFieldInfo().camera = camera; }
