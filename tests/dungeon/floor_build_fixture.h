// A device and a program folder of its own for building floors: piece models written as
// small quads into mesh/map and mesh/obj, a dungeon field with a map layer, and what the
// build placed read back as model names and cells.
#pragma once

#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../field/field_model_fixture.h"
#include "../graphics/graphics_fixture.h"
#include "core/files/resource_path.h"
#include "core/random.h"
#include "dungeon/base_field.h"
#include "dungeon/dun_field.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "graphics/model/model_services.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

struct PlacedPiece {
  std::string model;  // file name without extension, lower case
  int x = 0, z = 0;   // cell
  bool operator==(const PlacedPiece&) const = default;
};
inline void PrintTo(const PlacedPiece& p, std::ostream* out) { *out << p.model << "@" << p.x << "," << p.z; }

// What the build placed, in placing order.
inline std::vector<PlacedPiece> PlacedPieces() {
  std::vector<PlacedPiece> placed;
  for (CFieldMap* map : FieldPieceList) {
    PlacedPiece p;
    if (map->model && map->model->object) {
      p.model = map->model->object->name;
      const std::size_t dot = p.model.rfind('.');
      if (dot != std::string::npos) p.model.resize(dot);
      for (char& c : p.model) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      p.x = static_cast<int>(std::lround(map->model->offsetMatrix._41 / 5.0f));
      p.z = static_cast<int>(std::lround(map->model->offsetMatrix._43 / -5.0f));
    }
    placed.push_back(p);
  }
  return placed;
}

class FloorBuildTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFailure()) return;
    savedInfo_ = g_FieldMapInfo;
    savedRandom_ = g_Random;
    std::filesystem::create_directories(Game() / "mesh/map");
    std::filesystem::create_directories(Game() / "mesh/obj");
    ASSERT_TRUE(platform::SetProgramFolder(Game().string()));
    SetResourceFolders("PellumorWorks\\Vostrel");
    InstallModelServices();
  }
  void TearDown() override {
    field_.reset();
    g_FieldMapInfo = savedInfo_;
    g_Random = savedRandom_;
    SetModelServices(nullptr);
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
  }

  std::filesystem::path Game() const { return folder_.path() / "game"; }
  void Put(const std::string& relative, const std::string& text) {
    ScratchFolder::Write((Game() / relative).string(), text);
    platform::ClearDiskCaseCache();
  }
  // A one-quad model in the map model folder (or the object folder).
  void Piece(const std::string& name, const char* folder = "mesh/map") {
    Put(std::string(folder) + "/" + name + ".x", QuadsX({{0, 0, 0}}));
  }

  // A new field with a map layer of the grid.
  CDunField& Field(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cells) {
    field_.reset();
    field_ = std::make_unique<CDunField>();
    EXPECT_TRUE(field_->CreateMapLayer(columns, rows, cells));
    return *field_;
  }

  static std::vector<PlacedPiece> Placed() { return PlacedPieces(); }

  std::unique_ptr<CDunField> field_;

 private:
  SFieldMapInfo savedInfo_;
  Xorshift128 savedRandom_{1, 2, 3, 4};
};

inline FieldCell Cell(std::int32_t kind, std::int32_t flags) {
  FieldCell c;
  c.kind = kind;
  c.flags = flags;
  return c;
}
