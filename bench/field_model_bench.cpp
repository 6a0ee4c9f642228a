// The field model's draw walks over a field of many models: every model culled against the
// camera, its subsets matched by group, layer and mask, and drawn (by the null services) in
// list order or sorted far to near. Subsets per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "field/field_model.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"

namespace {

constexpr int kQuads = 16;   // subsets per model, half in group 1 and half in group 2
constexpr int kModels = 256;

// One mesh of kQuads unit quads in a row, one material each.
std::string RowModel() {
  std::string x = "xof 0303txt 0032\nFrame Row {\nMesh Row {\n" + std::to_string(kQuads * 4) + ";\n";
  char text[200];
  for (int q = 0; q < kQuads; ++q) {
    const float left = static_cast<float>(q);
    std::snprintf(text, sizeof text, "%g;0;0;, %g;1;0;, %g;1;0;, %g;0;0;%s\n", left, left, left + 1, left + 1,
                  q + 1 < kQuads ? "," : ";");
    x += text;
  }
  x += std::to_string(kQuads * 2) + ";\n";
  for (int q = 0; q < kQuads; ++q) {
    const int b = q * 4;
    std::snprintf(text, sizeof text, "3;%d,%d,%d;, 3;%d,%d,%d;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                  q + 1 < kQuads ? "," : ";");
    x += text;
  }
  x += "MeshMaterialList { " + std::to_string(kQuads) + "; " + std::to_string(kQuads * 2) + ";\n";
  for (int f = 0; f < kQuads * 2; ++f) x += std::to_string(f / 2) + (f + 1 < kQuads * 2 ? ",\n" : ";;\n");
  for (int q = 0; q < kQuads; ++q) x += "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
  return x + "}\n}\n}\n";
}

HRESULT HalfAndHalf(CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s, SModelLoadContext*) {
  s->drawGroup = 1 + s->subset % 2;
  s->layer = s->subset % 4 / 2;
  s->flags = 0x3001;
  return S_OK;
}

// A field of models on a grid in front of a camera, half of them outside the view.
class Field {
 public:
  Field() {
    saved_ = g_d3dApp;
    g_d3dApp = &app_;
    app_.presentParams.BackBufferWidth = 1024;
    app_.presentParams.BackBufferHeight = 576;
    app_.viewport.Width = 1024;
    app_.viewport.Height = 576;
    D3DXVECTOR3 eye(0, 20, -40), at(0, 0, 40), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 4, 16.0f / 9, 1.0f, 200.0f);
    D3D_UpdateTransforms();
    path_ = (std::filesystem::temp_directory_path() / ("vostrel_field_bench_" + std::to_string(getpid()) + ".x")).string();
    std::ofstream(path_) << RowModel();
    SModelLoadContext context;
    context.setup = HalfAndHalf;
    for (int i = 0; i < kModels; ++i) {
      auto* model = new CModel;
      if (FAILED(model->Load(path_.c_str(), &context, nullptr, false))) std::fprintf(stderr, "no model\n");
      D3DXMATRIX place;
      D3DXMatrixTranslation(&place, static_cast<float>(i % 16) * 20 - 160, 0, static_cast<float>(i / 16) * 10);
      model->SetMatrix(place);
      models_.push_back(model);
    }
  }
  ~Field() {
    for (CModel* m : models_) m->Release();
    std::filesystem::remove(path_);
    g_d3dApp = saved_;
  }

 private:
  D3DApplication app_;
  D3DApplication* saved_ = nullptr;
  std::string path_;
  std::vector<CModel*> models_;
};

void BM_FieldDrawGroup(benchmark::State& state) {
  Field field;
  for (auto _ : state) benchmark::DoNotOptimize(CModel::DrawGroup(1, kAllLayers, 9, nullptr));
  state.SetItemsProcessed(state.iterations() * kModels * kQuads / 2);
}
BENCHMARK(BM_FieldDrawGroup)->Unit(benchmark::kMicrosecond);

void BM_FieldDrawGroupSorted(benchmark::State& state) {
  Field field;
  for (auto _ : state) benchmark::DoNotOptimize(CModel::DrawGroupSorted(false, 2, kAllLayers, 9, nullptr));
  state.SetItemsProcessed(state.iterations() * kModels * kQuads / 2);
}
BENCHMARK(BM_FieldDrawGroupSorted)->Unit(benchmark::kMicrosecond);

}  // namespace
