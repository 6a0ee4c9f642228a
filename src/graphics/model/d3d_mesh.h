// A mesh container of a model: the loader's container with the program's per-material
// records (names, textures, flags), the alpha applied to the vertex colours, and for a
// skinned mesh the bind-pose source, the attribute table and the bone matrices it is
// skinned with. Every container is on the live list from construction to destruction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphics/model/d3dx/hierarchy.h"

class D3DTexture;
struct D3DFrame;
struct SModelSubsetInfo;  // the field model's record of one subset

struct D3DMesh : d3dx::MeshContainer {
  D3DMesh();
  ~D3DMesh() override;
  D3DMesh(const D3DMesh&) = delete;
  D3DMesh& operator=(const D3DMesh&) = delete;

  int refCount = 1;
  std::optional<std::string> folderPath;
  std::uint32_t alpha = 255;
  std::vector<std::uint32_t> baseColors;
  std::vector<std::optional<std::string>> materialNames;
  std::vector<D3DTexture*> textures;
  std::vector<D3DTexture*> secondTextures;
  std::vector<int> materialFlags;
  // Per material, the path its texture was looked for at (empty: none). The field model looks
  // up material settings by its file name and finds second layers and frames beside it.
  std::vector<std::string> texturePaths;
  std::shared_ptr<d3dx::Mesh> skinSource;
  DWORD attributeRangeCount = 0;
  std::vector<d3dx::AttributeRange> attributeTable;
  std::vector<const d3dx::Matrix*> boneMatrices;
  // Kept here for the field model, which fills them: one record per subset, shared by every
  // model that uses the container, and how many models use them. Copies start without.
  std::shared_ptr<std::vector<SModelSubsetInfo>> subsetInfo;
  int subsetInfoUses = 0;

  // Drops one reference; the container is destroyed at zero.
  void Release();

  // Copies the loader's materials (ambient = diffuse), splits "texture#name.ext" texture
  // names into texture and material name, and loads the textures from beside `folder`
  // (else beside the container's folder path), keeping each texture's path.
  HRESULT SetupMaterials(const char* folder, const d3dx::XMaterial* materials, DWORD count);
  // A deep copy registered as a new container; textures are shared. Null on failure.
  D3DMesh* Clone() const;

  // Draws the subsets whose material flag equals key (all for key -1).
  static HRESULT Draw(D3DMesh* container, int key);
  static HRESULT SetWorld(const D3DFrame* frame, const D3DMesh* container);
  static HRESULT SetAlpha(D3DMesh* container, int alpha);
  // Skins one container with the given palette (grown as needed).
  static HRESULT Skin(D3DMesh* container, std::vector<d3dx::Matrix>* palette);
  // The mesh skinning writes, or null when the container cannot be skinned.
  static d3dx::Mesh* SkinTarget(D3DMesh* container);
  // Skins `count` vertices from `first` into the locked bytes of the container's SkinTarget.
  static HRESULT SkinPart(D3DMesh* container, std::vector<d3dx::Matrix>* palette, void* target, DWORD first,
                          DWORD count);
  // Flushes the workers, then skins the container at once on this thread.
  static HRESULT UpdateSkin(D3DMesh* container);
  // The flush: returns when every queued container has been skinned.
  static void WaitForSkinning();
  // Appends an element at the end of the vertex unless one with its usage is present.
  static HRESULT AddVertexElement(std::vector<d3dx::VertexElement>* decl, const d3dx::VertexElement& element);
};

int D3D_FindVertexElementOffset(const d3dx::VertexElement* decl, BYTE usage, BYTE usageIndex);
int D3D_FindMeshVertexElementOffset(const d3dx::Mesh* mesh, BYTE usage, BYTE usageIndex);
