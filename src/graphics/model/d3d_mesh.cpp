/*
 * Manages a mesh container's lifetime and its per-material records. Construction and destruction
 * enter and remove the container on the live list under the model lock. SetupMaterials fills the
 * records from the loader's materials, and Clone copies them into a new container. The
 * per-material vectors are sized together and share the material index. Pointers in the two
 * texture lists are counted references, which the destructor gives back. The functions at the end
 * find or add elements in a vertex declaration.
 */
#include "graphics/model/d3d_mesh.h"

#include <algorithm>

#include "graphics/model/model_registry.h"
#include "graphics/model/model_services.h"
#include "platform/cp932.h"
#include "platform/result_codes.h"

namespace {

constexpr std::size_t kMaxTextureName = 255;
constexpr std::size_t kMaxTexturePath = 511;

// Where the file-name part of a path starts; separators inside double-byte characters
// (whose trail byte may be a backslash) do not count.
std::size_t FileNameStart(const std::string& path) {
  const char* begin = path.c_str();
  const char* end = begin + path.size();
  std::size_t start = 0;
  for (const char* p = begin; p < end; p = Cp932CharNext(p, end))
    if (*p == '\\' || *p == '/') start = static_cast<std::size_t>(p - begin) + 1;
  // Zero when there is no separator, so the whole string is the name: "tex/a.png" gives 4, "a.png"
  // gives 0. A path ending in a separator gives its size, which leaves an empty name.
  return start;
}

void AddRefAll(const std::vector<D3DTexture*>& textures) {
  for (D3DTexture* t : textures)
    if (t) GetModelServices().AddRefTexture(t);
}

void ReleaseAll(std::vector<D3DTexture*>* textures) {
  for (D3DTexture*& t : *textures) {
    if (t) GetModelServices().ReleaseTexture(t);
    t = nullptr;
  }
}

}  // namespace

D3DMesh::D3DMesh() {
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  LiveMeshes().push_back(this);
}

D3DMesh::~D3DMesh() {
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  ReleaseAll(&textures);
  ReleaseAll(&secondTextures);
  MeshData.pMesh.reset();
  skinSource.reset();
  pSkinInfo.reset();
  auto& live = LiveMeshes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void D3DMesh::Release() {
  // The destructor takes this lock again on the same thread, which works because the mutex is
  // recursive.
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  if (--refCount <= 0) delete this;
}

HRESULT D3DMesh::SetupMaterials(const char* folder, const d3dx::XMaterial* materials, DWORD count) {
  Materials.assign(count, d3dx::XMaterial{});
  materialNames.assign(count, std::nullopt);
  textures.assign(count, nullptr);
  secondTextures.assign(count, nullptr);
  materialFlags.assign(count, 0);
  texturePaths.assign(count, std::string());
  const std::string base = folder && *folder ? folder : folderPath.value_or("");
  // The base is cut after its last separator: "data/x/model.x" gives "data/x/", but "data/x" gives
  // "data/", so a folder must be passed with its trailing separator.
  const std::string baseFolder = base.substr(0, FileNameStart(base));
  for (DWORD i = 0; i < count; ++i) {
    Materials[i].MatD3D = materials[i].MatD3D;
    Materials[i].MatD3D.Ambient = Materials[i].MatD3D.Diffuse;
    if (!materials[i].HasTexture) continue;
    const std::string& given = materials[i].TextureFilename;
    // A folder inside the model's own texture name is dropped; just the file name is looked for
    // beside the base.
    const std::string file = given.substr(FileNameStart(given));
    std::string texture = file;
    const std::size_t hash = file.find('#');
    if (hash != std::string::npos) {
      // "stone#floor.png": texture "stone.png", material name "floor".
      const std::string after = file.substr(hash + 1);
      // The last dot counts, so "a#b.c.png" gives name "b.c" and texture "a.png". Without a dot
      // the name is the whole rest and the texture has no extension. With '#' in front, as in
      // "#floor.png", the material gets a name but no texture.
      const std::size_t dot = after.rfind('.');
      const std::string extension = dot == std::string::npos ? "" : after.substr(dot);
      materialNames[i] = after.substr(0, dot);
      texture = hash == 0 ? "" : file.substr(0, hash) + extension;
    }
    if (texture.empty() || texture.size() > kMaxTextureName) continue;
    const std::string path = baseFolder + texture;
    if (path.size() > kMaxTexturePath) continue;
    // Stored before loading, so the path remains known even when the load gives null.
    texturePaths[i] = path;
    textures[i] = GetModelServices().LoadTexture(path.c_str());
    if (textures[i] && texture[0] == '@') materialFlags[i] = 1;
  }
  return S_OK;
}

D3DMesh* D3DMesh::Clone() const {
  auto* copy = new D3DMesh;
  copy->Name = Name;
  copy->MeshData.Type = MeshData.Type;
  // Both meshes are cloned before the texture lists are copied, so a failure here destroys a copy
  // that holds no texture pointers yet.
  if (MeshData.pMesh &&
      FAILED(MeshData.pMesh->CloneMesh(MeshData.pMesh->GetOptions(), MeshData.pMesh->Declaration(), &copy->MeshData.pMesh))) {
    copy->Release();
    return nullptr;
  }
  if (skinSource && FAILED(skinSource->CloneMesh(skinSource->GetOptions(), skinSource->Declaration(), &copy->skinSource))) {
    copy->Release();
    return nullptr;
  }
  copy->Materials = Materials;
  copy->NumMaterials = NumMaterials;
  copy->Adjacency = Adjacency;
  if (pSkinInfo) copy->pSkinInfo = pSkinInfo->Clone();
  copy->folderPath = folderPath;
  copy->alpha = alpha;
  copy->baseColors = baseColors;
  copy->materialNames = materialNames;
  copy->textures = textures;
  copy->secondTextures = secondTextures;
  // The copied pointers need references of their own, because the copy's destructor releases them
  // independently of the source.
  AddRefAll(copy->textures);
  AddRefAll(copy->secondTextures);
  copy->materialFlags = materialFlags;
  copy->texturePaths = texturePaths;
  copy->attributeRangeCount = attributeRangeCount;
  copy->attributeTable = attributeTable;
  // The bone matrices stay empty, since the source's point into its own frames; D3D_BindBones
  // fills them for the copy's tree.
  return copy;
}

HRESULT D3DMesh::AddVertexElement(std::vector<d3dx::VertexElement>* decl, const d3dx::VertexElement& element) {
  if (decl->empty() || !d3dx::IsDeclEnd(decl->back())) return D3DERR_INVALIDCALL;
  if (d3dx::FindElement(decl->data(), element.Usage, element.UsageIndex)) return S_OK;
  d3dx::VertexElement added = element;
  // The caller's offset is ignored: after a 12-byte position and a 12-byte normal the new element
  // gets offset 24. It overwrites the end marker, and a new marker is appended behind it.
  added.Offset = static_cast<WORD>(d3dx::DeclVertexSize(decl->data()));
  decl->back() = added;
  decl->push_back(D3DDECL_END());
  return S_OK;
}

int D3D_FindVertexElementOffset(const d3dx::VertexElement* decl, BYTE usage, BYTE usageIndex) {
  return decl ? d3dx::FindElementOffset(decl, usage, usageIndex) : -1;
}

int D3D_FindMeshVertexElementOffset(const d3dx::Mesh* mesh, BYTE usage, BYTE usageIndex) {
  return mesh ? d3dx::FindElementOffset(mesh->Declaration(), usage, usageIndex) : -1;
}
