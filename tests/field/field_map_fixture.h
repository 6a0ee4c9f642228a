// Field maps on the device for the tests: quads whose materials are named m0, m1, … (so
// that a material extension file can name them), a model service that records each subset
// draw with the states it met and passes the rest to the device, and the draw hook's calls
// in the same record.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../graphics/gpu_test_fixture.h"
#include "core/scratch_folder.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_model_fixture.h"
#include "field/field_render_state.h"
#include "field/material_extend.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/model_services.h"
#include "platform/debug_output.h"

// "M3": the subset of material 3 was drawn; "H5": the hook was called with group 5.
struct FieldEvent {
  std::string what;
  DWORD passId = 0;
  DWORD src = 0, dest = 0, zWrite = 0, cull = 0, alphaTest = 0;
};

class StateRecordingServices : public ModelServices {
 public:
  // Every texture "loads": a 1 x 1 white picture named by its path (unless `noTextures`).
  D3DTexture* LoadTexture(const char* path) override {
    loaded.push_back(path);
    D3DTexture* t = nullptr;
    if (noTextures || FAILED(D3D_CreateTexture(&t, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return nullptr;
    t->texture->AddDirtyRect(nullptr);
    t->SetName(path);
    t->sourcePath = D3D_DuplicateString(path);
    return t;
  }
  void AddRefTexture(D3DTexture* t) override { ++t->refCount; }
  void ReleaseTexture(D3DTexture* t) override { t->Release(); }
  HRESULT SetWorldTransform(const d3dx::Matrix& world) override {
    g_d3dApp->world = world;
    return g_d3dApp->device->SetTransform(D3DTS_WORLD, &world);
  }
  HRESULT SetMaterial(const D3DMATERIAL9& m) override { return g_d3dApp->device->SetMaterial(&m); }
  HRESULT DrawSubset(d3dx::Mesh&, DWORD attribute) override {
    FieldEvent e;
    e.what = "M" + std::to_string(attribute);
    e.passId = GetFieldRenderState().passId;
    IDirect3DDevice9* d = g_d3dApp->device;
    d->GetRenderState(D3DRS_SRCBLEND, &e.src);
    d->GetRenderState(D3DRS_DESTBLEND, &e.dest);
    d->GetRenderState(D3DRS_ZWRITEENABLE, &e.zWrite);
    d->GetRenderState(D3DRS_CULLMODE, &e.cull);
    d->GetRenderState(D3DRS_ALPHATESTENABLE, &e.alphaTest);
    events->push_back(e);
    return S_OK;
  }
  std::vector<FieldEvent>* events = nullptr;
  std::vector<std::string> loaded;
  bool noTextures = false;
};

// Quad i of the model carries material "m<i>" (through the texture name "t#m<i>.png");
// `halfSizes` (when given) widens quad i from its centre by that much instead of 0.5.
inline std::string NamedQuadsX(const std::vector<QuadSpec>& quads, const std::vector<float>& halfSizes = {}) {
  std::string x = QuadsX(quads);
  for (std::size_t i = 0; i < halfSizes.size() && i < quads.size(); ++i) {
    const QuadSpec& q = quads[i];
    char from[400], to[400];
    const float h = halfSizes[i];
    std::snprintf(from, sizeof from, "%g;%g;%g;, %g;%g;%g;, %g;%g;%g;, %g;%g;%g;", q.x - 0.5f, q.y - 0.5f, q.z,
                  q.x - 0.5f, q.y + 0.5f, q.z, q.x + 0.5f, q.y + 0.5f, q.z, q.x + 0.5f, q.y - 0.5f, q.z);
    std::snprintf(to, sizeof to, "%g;%g;%g;, %g;%g;%g;, %g;%g;%g;, %g;%g;%g;", q.x - h, q.y - h, q.z, q.x - h,
                  q.y + h, q.z, q.x + h, q.y + h, q.z, q.x + h, q.y - h, q.z);
    const std::size_t at = x.find(from);
    if (at != std::string::npos) x.replace(at, std::strlen(from), to);
  }
  // Texture coordinates: each quad's corners (0, 1), (0, 0), (1, 0), (1, 1).
  std::string coords = "  MeshTextureCoords {\n   " + std::to_string(quads.size() * 4) + ";\n";
  for (std::size_t i = 0; i < quads.size(); ++i)
    coords += std::string("   0;1;, 0;0;, 1;0;, 1;1;") + (i + 1 == quads.size() ? ";\n" : ",\n");
  coords += "  }\n";
  x.insert(x.find("  MeshMaterialList"), coords);
  const std::string end = "0.0;0.0;0.0;; }";
  std::size_t at = 0;
  for (std::size_t i = 0; i < quads.size(); ++i) {
    at = x.find(end, at) + end.size() - 1;
    const std::string texture = "TextureFilename { \"t#m" + std::to_string(i) + ".png\"; } ";
    x.insert(at, texture);
    at += texture.size() + 1;
  }
  return x;
}

class FieldMapTest : public GpuTest {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    GpuTest::SetUp();
    services_.events = &events_;
    SetModelServices(&services_);
    D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 50.0f);
    D3D_UpdateTransforms();
  }
  void TearDown() override {
    for (CFieldMap* map : maps_) map->Release();
    EXPECT_TRUE(GetFieldRenderState().maps.empty());
    while (!CModel::Models().empty()) delete CModel::Models().front();
    GpuTest::TearDown();
    SetModelServices(nullptr);
    platform::SetDebugOutputEnabled(true);
  }

  // A map of the quads with the extension text beside it (material names m0, m1, …).
  CFieldMap* LoadMap(const std::vector<QuadSpec>& quads, const std::string& extension, const char* name = "map.x",
                     const std::vector<float>& halfSizes = {}) {
    const std::string path = folder_.File(name);
    ScratchFolder::Write(path, NamedQuadsX(quads, halfSizes));
    std::string txt = path.substr(0, path.size() - 1) + "txt";
    ScratchFolder::Write(txt, extension);
    CXFileExtend* extend = LoadXFileExtend(path.c_str());
    auto* map = new CFieldMap;
    maps_.push_back(map);
    EXPECT_NE(map->LoadFromFile(path.c_str(), extend, nullptr, nullptr, false), nullptr);
    delete extend;
    return map;
  }

  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    for (const FieldEvent& e : events_) out.push_back(e.what);
    return out;
  }

  static int RecordingHook(int group, DWORD passId, CFieldMap*) {
    auto* test = static_cast<FieldMapTest*>(GetFieldRenderState().hookContext);
    FieldEvent e;
    e.what = "H" + std::to_string(group);
    e.passId = passId;
    test->events_.push_back(e);
    return test->stopAt_ == group ? 0 : 1;
  }
  void InstallHook(int stopAt = -1) {
    stopAt_ = stopAt;
    GetFieldRenderState().hook = RecordingHook;
    GetFieldRenderState().hookContext = this;
  }

  std::vector<FieldEvent> events_;
  StateRecordingServices services_;
  std::vector<CFieldMap*> maps_;
  ScratchFolder folder_;
  int stopAt_ = -1;
};
