// What the model loader plugs into the hierarchy loader: the program's frame and container
// records (AllocateHierarchy), the material-name pre-pass, and the reader of the program's
// own data templates (D3DObjLoadUserData).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/model/d3d_frame.h"
#include "graphics/model/d3d_mesh.h"

class D3DObject;

// The program's template for naming a mesh's materials, registered for the pre-pass.
inline constexpr GUID kTidMeshMaterialName =
    GUID{0xDC475F64, 0xB932, 0x4F21, {0x95, 0xD2, 0x92, 0x54, 0xB8, 0xD0, 0x15, 0x7D}};
// Top-level templates that model files declare themselves.
inline constexpr GUID kTidAnimationEventTable =
    GUID{0x46787183, 0xA277, 0x4CCB, {0xB4, 0xFB, 0xFA, 0x4E, 0xCA, 0x56, 0x76, 0xF6}};
inline constexpr GUID kTidModelBaseTransform =
    GUID{0xDC2BED6E, 0x02A4, 0x41C5, {0x98, 0xE9, 0xA3, 0x82, 0x69, 0xDE, 0x04, 0x59}};

class AllocateHierarchy final : public d3dx::AllocateHierarchyInterface {
 public:
  // The owner gives the texture folder (its path); null for destruction only.
  explicit AllocateHierarchy(D3DObject* owner) : owner_(owner) {}

  HRESULT CreateFrame(const char* name, d3dx::Frame** out) override;
  HRESULT CreateMeshContainer(const char* name, const d3dx::MeshData& meshData, const d3dx::XMaterial* materials,
                              const void* effectInstances, DWORD numMaterials, const DWORD* adjacency,
                              std::shared_ptr<d3dx::SkinInfo> skinInfo, d3dx::MeshContainer** out) override;
  HRESULT DestroyFrame(d3dx::Frame* frame) override;
  HRESULT DestroyMeshContainer(d3dx::MeshContainer* container) override;

  // The pre-pass: the names of the materials under each frame, read before the real load.
  HRESULT LoadMaterialNames(const void* bytes, std::size_t size);
  // The same names from the file already read for the load.
  void CollectMaterialNames(const d3dx::XDocument& doc);

  struct NameEntry {
    std::string frame;
    std::vector<std::string> names;
  };
  const std::vector<NameEntry>& nameEntries() const { return entries_; }

 private:
  void Collect(const d3dx::XData& object, int depth);

  D3DObject* owner_;
  std::vector<NameEntry> entries_;
};

class D3DObjLoadUserData final : public d3dx::LoadUserDataInterface {
 public:
  explicit D3DObjLoadUserData(D3DObject* owner) : owner_(owner) {}
  // Event tables and the base transform; anything else is ignored. Always succeeds.
  HRESULT LoadTopLevelData(const d3dx::XData& data) override;
  HRESULT LoadFrameChildData(d3dx::Frame* frame, const d3dx::XData& data) override { return S_OK; }
  // "MeshMaterialName" children name the container's materials.
  HRESULT LoadMeshChildData(d3dx::MeshContainer* container, const d3dx::XData& data) override;

 private:
  D3DObject* owner_;
};
