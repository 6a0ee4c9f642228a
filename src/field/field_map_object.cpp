/*
 * Loads field maps, advances them with the effects, and draws effect layers and objects between
 * the maps' draw groups, with an optional after-image on top. Loaded maps are held as shared
 * pointers, while scene settings come from the one shared record, g_FieldMapInfo. Update moves the
 * clocks and copies the back buffer; RenderScene applies the record, enters FieldObjectDrawHook
 * with itself as context in the shared render state, and calls the field renderer. The hook finds
 * its object through that context and chooses layers and object passes by group number, so the
 * destructor must clear a context that still points to it.
 */
#include "field/field_map_object.h"

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/field_view_rules.h"
#include "field/material_extend.h"
#include "field/object_list.h"
#include "field/render_pass_rules.h"
#include "field/render_passes.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "platform/files/disk_path.h"

namespace brosselt {

OutlineSource g_outlineSource;

namespace {

constexpr resource_kind kModelKind = 25;
constexpr DWORD kShadowSubPasses = 0x30000000;
constexpr unsigned kEveryPass = 0xFFFFFFFFu;

// An absolute path is used as it is; another is looked up as a resource of the model kind. Null,
// empty and not found all come back as an empty string, which is what callers test.
std::string ResolveModelPath(const char* path) {
  if (!path || !*path) return {};
  const char* resolved = platform::IsAbsoluteEnginePath(path) ? path : GetResourcePath(kModelKind, path);
  return resolved ? resolved : "";
}

// The device's world transform alone: the application's stored one is what the hook puts back.
void WriteWorld(IDirect3DDevice9* d, const D3DXMATRIX& m) { d->SetTransform(D3DTS_WORLD, &m); }

// Whether the effect table holds a live effect at all, and the layer one of its own.
bool LayerLive(int layer) {
  // A table whose slots are all free counts as empty: with 64 slots and 64 free the layer is not
  // asked at all.
  return g_effectList.Count() != 0 && static_cast<std::size_t>(g_effectList.Count()) != g_effectList.FreeCount() &&
         g_effectList.LayerCount(layer) != 0;
}

// One run of the per-effect draw over the whole table with the layer selected.
void RunLayer(int layer) {
  // DrawEffect takes only the effect; the layer and pass mask reach it through these globals, so
  // they must be set before the walk.
  g_effectDrawLayer = layer;
  g_effectDrawMask = kEveryPass;
  for (int i = 0; i < g_effectList.Count(); ++i) DrawEffect(g_effectList.At(i));
}

// The layer drawn `runs` times (the second of group 12's runs without the MODULATE2X stage),
// the world transform kept.
void DrawLayer(int layer, int runs, bool modulateFirst) {
  if (!LayerLive(layer)) return;
  IDirect3DDevice9* d = AppDevice();
  if (!d) return;
  g_effectView.Update();
  D3DXMATRIX world;
  // If the transform cannot be read, nothing is written back at the end, rather than an
  // uninitialised matrix.
  const bool haveWorld = SUCCEEDED(d->GetTransform(D3DTS_WORLD, &world));
  for (int run = 0; run < runs; ++run) {
    if (run == 0 && modulateFirst) {
      CTextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
      RunLayer(layer);
    } else {
      RunLayer(layer);
    }
  }
  if (haveWorld) WriteWorld(d, world);
}

// What the 2D layers expect: blended, unlit, without fog, alpha test or depth.
void SetFlatStates(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

void RenderObjects(int pass) {
  // A copy: an object's drawing may not change the list under the walk.
  const auto objects = Objects();
  for (const auto& o : objects) o->Render(pass, 1);
}

void DrawOutline(const RECT& r) {
  IDirect3DDevice9* d = AppDevice();
  // The member order must match the vertex format set below: position first, then diffuse colour.
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  const auto x0 = static_cast<float>(r.left), y0 = static_cast<float>(r.top);
  const auto x1 = static_cast<float>(r.right), y1 = static_cast<float>(r.bottom);
  // The first corner is repeated as the fifth point, so the strip's four lines close the
  // rectangle.
  const Vertex strip[5] = {{x0, y0, 0, 0xFFFF0000u}, {x1, y0, 0, 0xFFFF0000u}, {x1, y1, 0, 0xFFFF0000u},
                           {x0, y1, 0, 0xFFFF0000u}, {x0, y0, 0, 0xFFFF0000u}};
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, strip, sizeof(Vertex));
}

}  // namespace

// Counts the 1/60 second marks passed between two times: 0.010 to 0.020 goes from 0.6 to 1.2 and
// gives 1, while 0.020 to 0.030 goes from 1.2 to 1.8 and gives 0. The small addition keeps a sum
// of steps that falls just short of a mark from losing it.
int AfterImageTicks(double before, double after) {
  auto ticks = [](double t) { return std::floor(t * 60.0 + 1e-6); };
  return static_cast<int>(ticks(after) - ticks(before));
}

// One clock for all field objects, returned by reference so that Capture can advance it.
double& AfterImageClock() {
  static double clock = 0.0;
  return clock;
}

// Scales the rectangle about the pivot, given as a fraction of its size. With w = 100 and scale
// 1.2, pivot 0.5 gives -10 to 110, and pivot 0 gives 0 to 120.
void AfterImageDestination(float w, float h, float scale, float pivotX, float pivotY, float out[4]) {
  const float grow = scale - 1.0f;
  out[0] = -grow * w * pivotX;
  out[1] = -grow * h * pivotY;
  out[2] = w + grow * w * (1.0f - pivotX);
  out[3] = h + grow * h * (1.0f - pivotY);
}

bool LoadFieldEnvironment(const char* modelPath) {
  // Starts from the defaults, as a file leaves the fields it does not name alone and the previous
  // scene's values would otherwise remain.
  g_FieldMapInfo = SFieldMapInfo();
  const std::string path = ResolveModelPath(modelPath);
  const bool loaded = !path.empty() && LoadFieldExtend(&g_FieldMapInfo, velmora::field::environment_file_name(path.c_str()).c_str());
  // Keywords read before an error do not stay.
  if (!loaded) g_FieldMapInfo = SFieldMapInfo();
  return loaded;
}

CFieldObj::CFieldObj() = default;

CFieldObj::~CFieldObj() {
  CFieldObj::Release();
  FieldRenderState& s = GetFieldRenderState();
  // Another object may have registered itself since; its hook must stay.
  if (s.hookContext == this) {
    s.hook = nullptr;
    s.hookContext = nullptr;
  }
}

// Gives up this object's share of the maps; a map whose shared pointer is still held elsewhere
// lives on. The captured flag goes with the picture it describes.
void CFieldObj::Release() {
  maps_.clear();
  ReleaseHeldTexture(capture_);
  renderFlags &= ~kCaptured;
}

std::shared_ptr<CFieldMap> CFieldObj::LoadMap(const char* path, bool withExtend, const D3DXMATRIX* placement) {
  const std::string file = ResolveModelPath(path);
  if (file.empty()) return {};
  auto* map = new CFieldMap;
  // A global that applies to the textures of this load only. It goes back to 1 before the failure
  // check, so that no return path leaves it set.
  g_textureSizeDivisor = static_cast<UINT>(FieldTextureDivisor(g_Settings.FieldReduce));
  CXFileExtend* extend = withExtend ? LoadXFileExtend(file.c_str()) : nullptr;
  CModel* model = map->LoadFromFile(file.c_str(), extend, &g_FieldMapInfo, placement, false);
  delete extend;
  g_textureSizeDivisor = 1;
  if (!model) {
    // No shared pointer owns the map yet, so its single reference is dropped by hand, which
    // destroys it.
    ReleaseFieldMap(map);
    return {};
  }
  if (model->object && model->object->controller) model->object->SetAnimation(0.0, 0);
  // The deleter drops the reference the constructor gave instead of deleting the map, so holders
  // that use AddRef can outlast the shared pointers.
  auto shared = std::shared_ptr<CFieldMap>(map, ReleaseFieldMap);
  maps_.push_back(shared);
  return shared;
}

// The old maps go first, so a failed load leaves the object with none.
bool CFieldObj::Load(const char* path) {
  Release();
  return LoadMap(path, true, nullptr) != nullptr;
}

// Adds to the maps already held, without a material extension; on failure these stay and the
// result is empty.
std::shared_ptr<CFieldMap> CFieldObj::AddMap(const char* path, const D3DXMATRIX& placement) {
  return LoadMap(path, false, &placement);
}

void CFieldObj::Update(double dt) {
  if (!HasFlag(kActive) || maps_.empty()) return;
  // All the motion below uses the scaled step, so a rate of 0.5 runs the scene at half speed.
  const double step = timeRate_ * dt;
  if (step > 0) AdvanceDirection(step);
  g_FieldMapInfo.cameraShake = cameraShake;
  g_modelClock += step * g_modelClockSpeed;
  const auto& live = GetFieldRenderState().maps;
  CModel::UpdateAnimatedModels(step, live.empty() ? nullptr : live.front());
  CModel::CollectSlotUsage();
  g_effectView.Update();
  ApplyEffectLights();
  UpdateEffects(step);
  g_effectView.frameFlag = 0;
  // With the after-image off, neither the copy nor its clock runs.
  if (afterImageAlpha > 0) Capture(step);
}

void CFieldObj::Capture(double step) {
  IDirect3DDevice9* d = AppDevice();
  if (!d) return;
  if (!capture_) {
    const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
    // Tried again on the next update when it fails.
    if (FAILED(D3D_CreateExactTexture(&capture_, pp.BackBufferWidth, pp.BackBufferHeight, D3DUSAGE_RENDERTARGET,
                                      pp.BackBufferFormat, D3DPOOL_DEFAULT))) {
      ReleaseHeldTexture(capture_);
      return;
    }
  }
  double& clock = AfterImageClock();
  const double before = clock;
  clock += step;
  // Copies only when a 1/60 second mark was passed, so at a higher frame rate some updates keep
  // the earlier picture.
  if (AfterImageTicks(before, clock) == 0 || !capture_->texture) return;
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  // Each step runs only if the one before succeeded, and the flag is set only after a finished
  // copy. Both surfaces start as null, so the releases below drop just what was obtained.
  if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &from)) && from &&
      SUCCEEDED(capture_->texture->GetSurfaceLevel(0, &to)) && to &&
      SUCCEEDED(d->StretchRect(from, nullptr, to, nullptr, D3DTEXF_LINEAR)))
    renderFlags |= kCaptured;
  if (to) to->Release();
  if (from) from->Release();
}

bool CFieldObj::PassHook(int, DWORD, CFieldMap*) { return true; }

void CFieldObj::RenderScene(const RECT* rect, D3DTexture* target) {
  IDirect3DDevice9* d = AppDevice();
  if (!d || !HasFlag(kVisible) || maps_.empty()) return;
  SetSamplerFilters(1, g_Settings.TextureFilterMin, g_Settings.TextureFilterMag);
  const RECT view = rect ? *rect : D3D_BackBufferRect();
  const D3DVIEWPORT9 viewport = D3D_SetViewportToRect(view);

  SFieldMapInfo& info = g_FieldMapInfo;
  // Each keep flag leaves that part of the device state as the owner set it.
  if (!(renderFlags & kKeepCamera)) info.ApplyCamera();
  // The height test prevents a division by zero. The view's aspect is also written back into the
  // shared record, replacing the one from the file.
  if (!(renderFlags & kKeepProjection) && viewport.Height > 0) {
    info.aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
    D3D_SetProjection(info.fov, info.aspect, info.zNear, info.zFar);
  }
  if (!(renderFlags & kKeepLights)) info.ApplyLights();
  if (!(renderFlags & kKeepAmbient)) info.ApplyAmbient();
  if (!(renderFlags & kKeepSpecular)) d->SetRenderState(D3DRS_SPECULARENABLE, info.specularEnable ? TRUE : FALSE);
  if (!(renderFlags & kKeepFog)) info.ApplyFog();
  D3D_UpdateTransforms();
  ClearSpriteDrawnFlags();

  if (viewport.X != 0 || viewport.Y != 0) d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

  FieldRenderState& state = GetFieldRenderState();
  if (!state.maps.empty()) {
    g_effectView.Update();
    ApplyEffectLights();
    // Registered on every draw, since the shared state has room for one context and another object
    // may have taken it.
    state.hook = FieldObjectDrawHook;
    state.hookContext = this;
    RenderFieldMap(target, &info, &view, nullptr);
    g_effectView.frameFlag = 0;
  } else {
    D3D_SetRenderTarget(nullptr);
    D3D_SetViewport(&viewport);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  }

  SetFlatStates(d);
  D3D_SetViewport(&viewport);
  DrawAfterImage();
}

void CFieldObj::DrawAfterImage() {
  if (!capture_ || !(afterImageAlpha > 0) || !(renderFlags & kCaptured)) return;
  const auto w = static_cast<float>(capture_->imageWidth);
  const auto h = static_cast<float>(capture_->imageHeight);
  float destination[4];
  AfterImageDestination(w, h, afterImageScale, afterImagePivotX, afterImagePivotY, destination);
  const float source[4] = {0, 0, w, h};
  const float a = afterImageAlpha * 255.0f;
  // Limits the opacity to a byte: 0.5 gives 127, and 1.0 or more gives 255, so the shift below
  // cannot overflow.
  const DWORD alpha = a >= 255.0f ? 255u : static_cast<DWORD>(a);
  // The picture times the colour, so that its alpha sets the opacity.
  CTextureStageStateGuard colourOp(D3DTSS_COLOROP, D3DTOP_MODULATE);
  CTextureStageStateGuard colour1(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  CTextureStageStateGuard colour2(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  CTextureStageStateGuard alphaOp(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  CTextureStageStateGuard alpha1(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  CTextureStageStateGuard alpha2(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  capture_->DrawQuad(destination, source, alpha << 24 | 0xFFFFFFu);
  // Each copy is drawn at most once; the after-image then waits for the next successful capture.
  renderFlags &= ~kCaptured;
}

// Draws the outlines ahead of the built-in work of group 13. It returns true in every case, so
// that work still follows.
bool CEffFieldObj::PassHook(int group, DWORD, CFieldMap*) {
  if (group != 13) return true;
  IDirect3DDevice9* d = AppDevice();
  if (!d) return true;
  velmora::graphic::render_state_guard_t fog(D3DRS_FOGENABLE, DWORD{FALSE});
  velmora::graphic::render_state_guard_t src(D3DRS_SRCBLEND, DWORD{D3DBLEND_SRCALPHA});
  velmora::graphic::render_state_guard_t dest(D3DRS_DESTBLEND, DWORD{D3DBLEND_INVSRCALPHA});
  if (g_outlineSource.enabled && g_outlineSource.enabled() && g_outlineSource.rectangles) {
    const std::vector<RECT> rectangles = g_outlineSource.rectangles();
    if (!rectangles.empty()) {
      // Without a texture the lines show their plain vertex colour.
      if (FAILED(D3D_SetTexture(0, nullptr))) LogPrint("%s: %s", "D3D_SetTexture", "failed");
      for (const RECT& r : rectangles) DrawOutline(r);
    }
  }
  return true;
}

int FieldObjectDrawHook(int group, DWORD passId, CFieldMap* map) {
  // Shadow sub-passes get no effects or objects. This return and the next come before the world
  // transform is touched, so they have nothing to put back.
  if (passId & kShadowSubPasses) return 1;
  auto* self = static_cast<CFieldObj*>(GetFieldRenderState().hookContext);
  IDirect3DDevice9* d = AppDevice();
  if (!self || !d) return 1;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  WriteWorld(d, identity);
  // An override that returns false suppresses the built-in drawing of the group, but the world
  // transform is still put back.
  if (self->PassHook(group, passId, map)) {
    switch (group) {
      case 8: DrawLayer(1, 2, false); break;
      case 9: {
        // The starting values stand in for any state the device fails to report.
        DWORD zenable = TRUE, zwrite = TRUE, alphaTest = FALSE, alphaRef = 0;
        d->GetRenderState(D3DRS_ZENABLE, &zenable);
        d->GetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
        d->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
        d->GetRenderState(D3DRS_ALPHAREF, &alphaRef);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        DrawEffects(0, kEveryPass);
        // Object pass 0 runs with depth writes on and a threshold of 96: a pixel with alpha 95 is
        // rejected, one with 96 is kept.
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_ALPHAREF, 96);
        RenderObjects(0);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
        d->SetRenderState(D3DRS_ZENABLE, zenable);
        d->SetRenderState(D3DRS_ZWRITEENABLE, zwrite);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
        d->SetRenderState(D3DRS_ALPHAREF, alphaRef);
        RenderObjects(1);
        if (LayerLive(2) || LayerLive(3)) {
          DrawLayer(2, 1, false);
          DrawLayer(3, 1, false);
        }
        break;
      }
      case 12: DrawLayer(4, 2, true); break;
      case 13:
        RenderObjects(2);
        if (LayerLive(5) || LayerLive(3)) {
          DrawLayer(5, 1, true);
          DrawLayer(3, 1, false);
        }
        break;
      case 14: {
        const auto objects = Objects();
        // Each object finishes pass 3 and its own Draw before the next one starts, so the list
        // order decides what lies on top.
        for (const auto& o : objects) {
          o->Render(3, 1);
          o->Draw();
        }
        DrawLayer(6, 1, false);
        break;
      }
      case 15:
        SetFlatStates(d);
        DrawLayer(8, 1, false);
        break;
      default: break;
    }
  }
  // The drawing above ran with an identity world matrix; the maps' drawing goes on with the
  // application's own.
  WriteWorld(d, g_d3dApp->world);
  return 1;
}

}  // namespace brosselt
