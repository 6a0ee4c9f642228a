#include "field/model_object.h"

#include <algorithm>
#include <cmath>

#include "core/files/resource_path.h"
#include "core/settings.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "field/render_pass_rules.h"
#include "graphics/d3d_texture.h"
#include "platform/files/disk_path.h"

namespace brosselt {

namespace {

constexpr resource_kind kModelKind = 25;
constexpr std::uint32_t kPlayModeMask = 0xF0000000u;
constexpr std::uint32_t kPlayOnce = 0x10000000u;

void IgnoreModelEvent(D3DObject*, const char*, const AnimationEventData*, void*) {}

D3DObject* Mesh(const std::shared_ptr<CFieldMap>& map) { return map && map->model ? map->model->object : nullptr; }

}  // namespace

std::string ModelAnimationName(const char* name) {
  std::string played = name ? name : "";
  // A direction pattern ("ATTACK0_%d", as the effect test's motion keys ask for) names one
  // drawing a direction for a sprite; a model turns itself, so it plays the first direction's
  // name. Only a pattern whose one "%" is its closing "%d" is filled: the name comes from
  // scripts and is never used as a format.
  const std::size_t size = played.size();
  if (size >= 2 && played.compare(size - 2, 2, "%d") == 0 && played.find('%') == size - 2)
    played.replace(size - 2, 2, "1");
  return played;
}

CModelObj::CModelObj() = default;

CModelObj::~CModelObj() { Release(); }

void CModelObj::Release() { map_.reset(); }

bool CModelObj::Load(const char* path) {
  Release();
  if (!path || !*path) return false;
  auto* map = new CFieldMap;
  g_textureSizeDivisor = static_cast<UINT>(FieldTextureDivisor(g_Settings.FieldReduce));
  const char* resolved = platform::IsAbsoluteEnginePath(path) ? path : GetResourcePath(kModelKind, path);
  const std::string file = resolved ? resolved : "";
  CModel* model = nullptr;
  if (!file.empty()) {
    CXFileExtend* extend = LoadXFileExtend(file.c_str());
    model = map->LoadFromFile(file.c_str(), extend, nullptr, nullptr, true);
    delete extend;
  }
  g_textureSizeDivisor = 1;
  if (!model) {
    ReleaseFieldMap(map);
    return false;
  }
  map_ = std::shared_ptr<CFieldMap>(map, ReleaseFieldMap);
  // This object advances the model; the global model update leaves it alone.
  model->flags &= ~CModel::kAnimated;
  return true;
}

void CModelObj::SetAnime(const char* name, bool loop, double time) {
  requested_ = ModelAnimationName(name);
  if (D3DObject* mesh = Mesh(map_)) mesh->flags = (mesh->flags & ~kPlayModeMask) | (loop ? 0u : kPlayOnce);
  Update(-time);
}

double CModelObj::GetAnimeTime(const char* name) const {
  D3DObject* mesh = Mesh(map_);
  return mesh ? mesh->GetAnimationPeriod(name) : 0.0;
}

D3DXMATRIX CModelObj::WorldMatrix() const {
  const float size = definition.sizeFactor;
  D3DXMATRIX scaling, placement;
  D3DXMatrixScaling(&scaling, scale_.x * size, scale_.y * size, scale_.z * size);
  D3DXQUATERNION rotation;
  D3DXQuaternionRotationYawPitchRoll(&rotation, angle_.y, angle_.x, angle_.z);
  const D3DXVECTOR3 move(position_.x + offset_.x, position_.y + offset_.y + definition.heightOffset,
                         position_.z + offset_.z);
  D3DXMatrixAffineTransformation(&placement, 1.0f, &centre_, &rotation, &move);
  return scaling * placement;
}

void CModelObj::Update(double dt) {
  if (!HasFlag(kActive) || !map_ || !map_->model) return;
  const double d = std::fabs(dt);
  const double step = timeRate_ * std::max(dt, 0.0);
  AdvanceDirection(step);
  // A command of the direction may have dropped the model; hold it for this update.
  const std::shared_ptr<CFieldMap> map = map_;
  if (!map || !map->model) return;
  CModel* model = map->model;
  D3DObject* mesh = model->object;
  if (mesh && mesh->controller && !requested_.empty() && current_ != requested_) {
    const double blend = current_.empty() ? 0.0 : kBlendTime;
    mesh->SetAnimationByName(requested_.c_str(), blend);
    if (d > 0.0) model->Advance(d, map.get());
    current_ = requested_;
  }
  if (mesh) {
    mesh->eventCallback = IgnoreModelEvent;
    mesh->eventArg = this;
  }
  model->SetMatrix(WorldMatrix());
  if (mesh) {
    int alpha = static_cast<int>(FieldChannel(colour_.a));
    D3D_EnumMeshContainers(nullptr, mesh->rootFrame, D3D_SetAlphaCallback, &alpha);
  }
  model->Advance(step, map.get());
}

}  // namespace brosselt
