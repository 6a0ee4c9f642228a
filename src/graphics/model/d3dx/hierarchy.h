// The frame hierarchy a model file loads into: frames with their transformation, first
// child, next sibling and mesh containers; and the two interfaces through which the loader
// lets its caller build its own frame and container records and read custom data objects.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "graphics/model/d3dx/animation_controller.h"
#include "graphics/model/d3dx/mesh.h"
#include "graphics/model/d3dx/skin_info.h"
#include "graphics/model/d3dx/x_document.h"

namespace d3dx {

// A material of a file: its colours, when it has one its texture file name, and the name of
// its data object (inline or referenced; empty when unnamed).
struct XMaterial {
  D3DMATERIAL9 MatD3D;
  std::string TextureFilename;
  bool HasTexture = false;
  std::string Name;
};

enum MeshDataType : DWORD { MESHTYPE_MESH = 1, MESHTYPE_PMESH = 2, MESHTYPE_PATCHMESH = 3 };

struct MeshData {
  MeshDataType Type = MESHTYPE_MESH;
  std::shared_ptr<Mesh> pMesh;
};

struct MeshContainer {
  virtual ~MeshContainer() = default;
  std::string Name;
  d3dx::MeshData MeshData;
  std::vector<XMaterial> Materials;
  DWORD NumMaterials = 0;
  std::vector<DWORD> Adjacency;  // three per face
  std::shared_ptr<SkinInfo> pSkinInfo;
  MeshContainer* pNextMeshContainer = nullptr;
};

struct Frame {
  virtual ~Frame() = default;
  std::string Name;
  Matrix TransformationMatrix = MatrixIdentity();
  MeshContainer* pMeshContainer = nullptr;
  Frame* pFrameSibling = nullptr;
  Frame* pFrameFirstChild = nullptr;
};

class AllocateHierarchyInterface {
 public:
  virtual ~AllocateHierarchyInterface() = default;
  virtual HRESULT CreateFrame(const char* name, Frame** out) = 0;
  virtual HRESULT CreateMeshContainer(const char* name, const MeshData& meshData, const XMaterial* materials,
                                      const void* effectInstances, DWORD numMaterials, const DWORD* adjacency,
                                      std::shared_ptr<SkinInfo> skinInfo, MeshContainer** out) = 0;
  virtual HRESULT DestroyFrame(Frame* frame) = 0;
  virtual HRESULT DestroyMeshContainer(MeshContainer* container) = 0;
};

class LoadUserDataInterface {
 public:
  virtual ~LoadUserDataInterface() = default;
  virtual HRESULT LoadTopLevelData(const XData& data) = 0;
  virtual HRESULT LoadFrameChildData(Frame* frame, const XData& data) = 0;
  virtual HRESULT LoadMeshChildData(MeshContainer* container, const XData& data) = 0;
};

// Reads an X file from memory into a frame hierarchy (frames and containers made by
// `allocate`) and, when the file has animation sets, a controller with two tracks whose
// outputs are the named frames' transformations; track 0 plays the first set. Failures
// return the error and, through LogPrint, one line saying where the file is wrong.
HRESULT LoadMeshHierarchyFromXInMemory(const void* data, std::size_t size, DWORD options,
                                       AllocateHierarchyInterface* allocate, LoadUserDataInterface* userData,
                                       Frame** root, std::shared_ptr<AnimationController>* controller);
// The same from a file already read with ParseXFile and StandardXTemplates().
HRESULT LoadMeshHierarchyFromXDocument(const XDocument& doc, DWORD options, AllocateHierarchyInterface* allocate,
                                       LoadUserDataInterface* userData, Frame** root,
                                       std::shared_ptr<AnimationController>* controller);

// Destroys the frames and containers of a hierarchy through `allocate`.
HRESULT FrameDestroy(Frame* root, AllocateHierarchyInterface* allocate);
// The first frame with that name, depth first (children before siblings); null when none.
Frame* FrameFind(Frame* root, const char* name);
// Registers every named frame's transformation as an output of the controller.
HRESULT FrameRegisterNamedMatrices(Frame* root, AnimationController* controller);
// Number of frames in the hierarchy.
UINT FrameCount(const Frame* root);

}  // namespace d3dx
