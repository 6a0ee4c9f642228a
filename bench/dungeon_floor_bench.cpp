// One frame of a dungeon floor at the program's 1024 x 576: a 16 x 16 and a 64 x 64 grid of
// pieces (floor tiles, walls round the edge and pillars inside, three distinct models, one
// field map per cell as the floor building places them) seen by the dungeon camera, updated
// and drawn through the dungeon field. Counters: the GL draw calls of a frame and the pieces
// placed; the draws should follow what the camera sees, not the size of the floor.
// Also the floor building itself on a 64 x 64 grid, cold (no piece model loaded before) and
// warm (every piece model still held by an earlier floor's map). Counters: pieces placed,
// distinct model files and distinct loaded models (equal when each file loads once).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/files/resource_path.h"
#include "core/random.h"
#include "dungeon/dun_field.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "graphics/model/model_services.h"
#include "graphics/model/d3d_object.h"
#include "offscreen_device.h"
#include "platform/files/base_folders.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_reference_quads.h"

namespace {

// A box from (−hx, 0, −hz) to (hx, h, hz) with one material, faces wound for the default
// culling (clockwise seen from outside).
std::string BoxX(float hx, float h, float hz, const char* colour) {
  struct V {
    float x, y, z, nx, ny, nz;
  };
  const float x0 = -hx, x1 = hx, z0 = -hz, z1 = hz, y0 = 0, y1 = h;
  const V v[24] = {
      {x0, y1, z0, 0, 1, 0},  {x0, y1, z1, 0, 1, 0},  {x1, y1, z1, 0, 1, 0},  {x1, y1, z0, 0, 1, 0},   // top
      {x0, y0, z0, 0, 0, -1}, {x0, y1, z0, 0, 0, -1}, {x1, y1, z0, 0, 0, -1}, {x1, y0, z0, 0, 0, -1},  // front
      {x1, y0, z1, 0, 0, 1},  {x1, y1, z1, 0, 0, 1},  {x0, y1, z1, 0, 0, 1},  {x0, y0, z1, 0, 0, 1},   // back
      {x0, y0, z1, -1, 0, 0}, {x0, y1, z1, -1, 0, 0}, {x0, y1, z0, -1, 0, 0}, {x0, y0, z0, -1, 0, 0},  // left
      {x1, y0, z0, 1, 0, 0},  {x1, y1, z0, 1, 0, 0},  {x1, y1, z1, 1, 0, 0},  {x1, y0, z1, 1, 0, 0},   // right
      {x0, y0, z1, 0, -1, 0}, {x0, y0, z0, 0, -1, 0}, {x1, y0, z0, 0, -1, 0}, {x1, y0, z1, 0, -1, 0},  // bottom
  };
  std::string x = "xof 0303txt 0032\nFrame Piece {\n FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
  x += " Mesh Box {\n  24;\n";
  char line[160];
  for (int i = 0; i < 24; ++i) {
    std::snprintf(line, sizeof line, "  %g;%g;%g;%s\n", v[i].x, v[i].y, v[i].z, i == 23 ? ";" : ",");
    x += line;
  }
  x += "  12;\n";
  for (int f = 0; f < 6; ++f) {
    const int b = f * 4;
    std::snprintf(line, sizeof line, "  3;%d,%d,%d;, 3;%d,%d,%d;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                  f == 5 ? ";" : ",");
    x += line;
  }
  x += "  MeshNormals {\n   24;\n";
  for (int i = 0; i < 24; ++i) {
    std::snprintf(line, sizeof line, "   %g;%g;%g;%s\n", v[i].nx, v[i].ny, v[i].nz, i == 23 ? ";" : ",");
    x += line;
  }
  x += "   12;\n";
  for (int f = 0; f < 6; ++f) {
    const int b = f * 4;
    std::snprintf(line, sizeof line, "   3;%d,%d,%d;, 3;%d,%d,%d;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                  f == 5 ? ";" : ",");
    x += line;
  }
  x += "  }\n  MeshMaterialList {\n   1;\n   12;\n";
  for (int i = 0; i < 12; ++i) x += std::string("   0") + (i == 11 ? ";;\n" : ",\n");
  x += std::string("   Material { ") + colour + ";; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n  }\n }\n}\n";
  return x;
}

// A folder removed with everything in it when the program ends.
struct TemporaryFolder {
  std::filesystem::path path;
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The three piece models in a folder of their own; empty when they cannot be written.
std::filesystem::path PieceFolder() {
  static TemporaryFolder written;
  static const std::filesystem::path folder = [] {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vostrel_floor_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    written.path = dir;
    const struct {
      const char* name;
      std::string text;
    } pieces[] = {{"floor.x", BoxX(2.5f, 0.2f, 2.5f, "0.6;0.55;0.5;1.0")},
                  {"wall.x", BoxX(2.5f, 6.0f, 2.5f, "0.5;0.5;0.6;1.0")},
                  {"pillar.x", BoxX(0.8f, 5.0f, 0.8f, "0.7;0.6;0.4;1.0")}};
    for (const auto& p : pieces) {
      std::ofstream out(dir / p.name, std::ios::binary);
      out << p.text;
      if (!out) return std::filesystem::path();
    }
    return dir;
  }();
  return folder;
}

// Places the pieces of a side x side floor as the floor building does: a map per cell at
// (5x, 0, −5y); the field's piece list holds them.
bool PlaceFloor(int side) {
  const std::filesystem::path dir = PieceFolder();
  if (dir.empty()) return false;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      const bool pillar = !edge && x % 4 == 2 && y % 4 == 2;
      const std::string path = (dir / (edge ? "wall.x" : pillar ? "pillar.x" : "floor.x")).string();
      D3DXMATRIX at;
      D3DXMatrixTranslation(&at, x * 5.0f, 0.0f, y * -5.0f);
      auto* map = new CFieldMap;
      if (!map->LoadFromFile(path.c_str(), nullptr, nullptr, &at, false)) {
        map->Release();
        return false;
      }
      FieldPieceList.push_back(map);
      if (pillar) {  // a floor tile under the pillar too
        auto* floor = new CFieldMap;
        if (!floor->LoadFromFile((dir / "floor.x").string().c_str(), nullptr, nullptr, &at, false)) {
          floor->Release();
          return false;
        }
        FieldPieceList.push_back(floor);
      }
    }
  }
  return true;
}

void BM_DungeonFloorFrame(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no GL device");
    return;
  }
  InstallModelServices();
  const int side = static_cast<int>(state.range(0));
  {
    CDunField field;
    field.LoadEnvironment(nullptr);  // the defaults
    if (!PlaceFloor(side)) {
      state.SkipWithError("the floor pieces do not load");
      return;
    }
    SFieldMapInfo& info = CurrentFieldInfo();
    info.lightEnable[0] = 1;
    info.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    info.lights[0].Diffuse = {1, 1, 1, 1};
    info.lights[0].Direction = {0.3f, -1.0f, 0.4f};
    info.ambient = 0xFF404040;
    // The same view on both floors: the dungeon's camera at its nearest distance and steepest
    // angle (the default limits) over the middle of the first 16 x 16 cells.
    const float middle = 15 * 2.5f;
    field.SetCameraAll({middle, 0.0f, -middle, 0.4f, 0.698f, 80.0f}, 0);
    std::uint64_t draws = 0;
    for (auto _ : state) {
      const std::uint64_t before = platform::gpu::g_glDrawCount;
      field.Update(1.0 / 60.0);
      field.Draw(nullptr);
      platform::gpu::FinishGl();
      draws += platform::gpu::g_glDrawCount - before;
    }
    state.counters["draw_calls"] = static_cast<double>(draws) / static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(FieldPieceList.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DungeonFloorFrame)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// A program folder with the piece set "bench": three floor variants, two variants of every
// wall shape, water, and the slide floor's special piece; empty when it cannot be written.
std::filesystem::path PieceSetFolder() {
  static TemporaryFolder written;
  static const std::filesystem::path folder = [] {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vostrel_floor_build_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(dir / "mesh/map", ec);
    std::filesystem::create_directories(dir / "mesh/obj", ec);
    written.path = dir;
    std::vector<std::pair<std::string, std::string>> files;
    for (int piece = 1; piece <= 14; ++piece) {
      for (const char letter : {'a', 'b', 'c'}) {
        if (piece != 5 && letter == 'c') continue;
        char name[32];
        std::snprintf(name, sizeof name, "mesh/map/bench_%02d%c.x", piece, letter);
        files.emplace_back(name, piece == 5 ? BoxX(2.5f, 0.2f, 2.5f, "0.6;0.55;0.5;1.0")
                                            : BoxX(2.5f, 6.0f, 2.5f, "0.5;0.5;0.6;1.0"));
      }
    }
    files.emplace_back("mesh/map/bench_water01a.x", BoxX(7.5f, 0.1f, 7.5f, "0.2;0.3;0.8;1.0"));
    files.emplace_back("mesh/map/bench_rmap.txt", "5 6 1 1\r\n14 1 1\r\n");
    files.emplace_back("mesh/obj/sp00.x", BoxX(2.5f, 0.1f, 2.5f, "0.8;0.8;0.8;1.0"));
    for (const auto& [name, text] : files) {
      std::ofstream out(dir / name, std::ios::binary);
      out << text;
      if (!out) return std::filesystem::path();
    }
    return dir;
  }();
  return folder;
}

// A 64 x 64 floor: walls round the edge and as pillars every fourth cell, slide floors in a
// ring, every floor cell walkable.
std::vector<FieldCell> BenchFloor(int side) {
  std::vector<FieldCell> cells(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      FieldCell& c = cells[static_cast<std::size_t>(y) * side + x];
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      const bool pillar = x % 4 == 2 && y % 4 == 2;
      c.kind = edge || pillar ? 2 : (x == side / 2 && y % 8 == 5 ? 5 : 3);
      c.flags = c.kind == 2 ? 0 : 1;
    }
  }
  return cells;
}

void BM_DungeonFloorBuild(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no GL device");
    return;
  }
  const std::filesystem::path dir = PieceSetFolder();
  if (dir.empty() || !platform::SetProgramFolder(dir.string())) {
    state.SkipWithError("the piece set cannot be written");
    return;
  }
  SetResourceFolders("PellumorWorks\\Vostrel");
  InstallModelServices();
  const bool warm = state.range(0) != 0;
  const int side = 64;
  const std::vector<FieldCell> cells = BenchFloor(side);
  std::vector<CFieldMap*> held;  // warm: one map per piece model outlives each floor
  {
    CDunField field;
    if (warm) {
      field.CreateMapLayer(side, side, cells);
      field.LoadFloor("bench", nullptr, nullptr);
      std::set<D3DObject*> seen;
      for (CFieldMap* map : FieldPieceList)
        if (map->model && seen.insert(map->model->object).second) {
          map->AddRef();
          held.push_back(map);
        }
    }
    std::set<std::string> files;
    std::set<D3DObject*> objects;
    for (auto _ : state) {
      g_Random = Xorshift128(1, 2, 3, 4);
      field.CreateMapLayer(side, side, cells);  // drops the previous floor first
      field.LoadFloor("bench", nullptr, nullptr);
    }
    for (CFieldMap* map : FieldPieceList) {
      if (!map->model || !map->model->object) continue;
      files.insert(map->model->object->name);
      objects.insert(map->model->object);
    }
    state.counters["pieces"] = static_cast<double>(FieldPieceList.size());
    state.counters["model_files"] = static_cast<double>(files.size());
    state.counters["loaded_models"] = static_cast<double>(objects.size());
  }
  for (CFieldMap* map : held) map->Release();
  platform::SetProgramFolder("");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DungeonFloorBuild)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
