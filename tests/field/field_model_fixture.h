// Shared pieces of the field model tests: hand-written models of flat quads (one material
// each, at given places), a set-up that gives each subset its draw group, layer and flags
// from a table, and the release of every model a test left alive.
#pragma once

#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "field/field_model.h"
#include "graphics/model/model_fixture.h"

struct QuadSpec {
  float x, y, z;   // centre of a unit quad facing -z
  int group = 1;
  int layer = 0;
  std::uint32_t flags = 0x3001;
};

// A text X file with one frame and one mesh: quad i is material i (two faces each).
inline std::string QuadsX(const std::vector<QuadSpec>& quads, const char* frameMatrix = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1") {
  std::string x = "xof 0303txt 0032\nFrame Field {\n FrameTransformMatrix { " + std::string(frameMatrix) +
                  ";; }\n Mesh Ground {\n  " + std::to_string(quads.size() * 4) + ";\n";
  char line[512];
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const QuadSpec& q = quads[i];
    std::snprintf(line, sizeof line, "  %g;%g;%g;, %g;%g;%g;, %g;%g;%g;, %g;%g;%g;%s\n", q.x - 0.5f, q.y - 0.5f, q.z,
                  q.x - 0.5f, q.y + 0.5f, q.z, q.x + 0.5f, q.y + 0.5f, q.z, q.x + 0.5f, q.y - 0.5f, q.z,
                  i + 1 == quads.size() ? ";" : ",");
    x += line;
  }
  x += "  " + std::to_string(quads.size() * 2) + ";\n";
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const std::size_t b = i * 4;
    std::snprintf(line, sizeof line, "  3;%zu,%zu,%zu;, 3;%zu,%zu,%zu;%s\n", b, b + 1, b + 2, b, b + 2, b + 3,
                  i + 1 == quads.size() ? ";" : ",");
    x += line;
  }
  x += "  MeshMaterialList {\n   " + std::to_string(quads.size()) + ";\n   " + std::to_string(quads.size() * 2) + ";\n";
  for (std::size_t i = 0; i < quads.size() * 2; ++i)
    x += "   " + std::to_string(i / 2) + (i + 1 == quads.size() * 2 ? ";;\n" : ",\n");
  for (std::size_t i = 0; i < quads.size(); ++i)
    x += "   Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
  x += "  }\n }\n}\n";
  return x;
}

// The set-up of the tests: subset i takes group, layer and flags of quad i.
struct TableSetup {
  static inline const std::vector<QuadSpec>* table = nullptr;
  static HRESULT Apply(CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s, SModelLoadContext*) {
    const QuadSpec& q = (*table)[static_cast<std::size_t>(s->subset)];
    s->drawGroup = q.group;
    s->layer = q.layer;
    s->flags = q.flags;
    return S_OK;
  }
};

class FieldModelTest : public ModelTest {
 protected:
  void TearDown() override {
    while (!CModel::Models().empty()) delete CModel::Models().front();
    g_modelClock = 0;
    ModelTest::TearDown();
  }

  std::string WriteFile(const std::string& text, const char* name = "field.x") {
    const std::string path = folder_.File(name);
    ScratchFolder::Write(path, text);
    return path;
  }
  // A model of the quads whose subsets take their settings from the table.
  CModel* LoadQuads(const std::vector<QuadSpec>& quads, const char* name = "field.x", bool privateCopy = false) {
    tables_.push_back(quads);
    TableSetup::table = &tables_.back();
    SModelLoadContext context;
    context.setup = TableSetup::Apply;
    auto* model = new CModel;
    EXPECT_EQ(model->Load(WriteFile(QuadsX(quads), name).c_str(), &context, nullptr, privateCopy), S_OK) << Log();
    return model;
  }

  std::list<std::vector<QuadSpec>> tables_;
};
