/*
 * Builds the program's frame and mesh records during a hierarchy load and reads the program's own
 * data templates. A walk over the parsed file gathers material names into one entry per frame,
 * behind a front entry for materials met before any frame, and CreateMeshContainer looks its
 * container up there by name. The walk therefore has to run before the containers are made.
 * Top-level data changes the owning object, while mesh child data renames the materials of a
 * container that already exists.
 */
#include "graphics/model/allocate_hierarchy.h"

#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/d3dx/x_guids.h"
#include "platform/cp932.h"
#include "platform/result_codes.h"

namespace {

constexpr char kMeshMaterialNameTemplate[] =
    "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD nMaterials;\n "
    "array STRING names[nMaterials];\n}";

// Collect ignores objects nested deeper than this, which bounds its recursion.
constexpr int kMaxDepth = 64;

}  // namespace

HRESULT AllocateHierarchy::CreateFrame(const char* name, d3dx::Frame** out) {
  auto* frame = new (std::nothrow) D3DFrame;
  if (!frame) return E_OUTOFMEMORY;
  frame->Name = name ? name : "";
  *out = frame;
  return S_OK;
}

HRESULT AllocateHierarchy::CreateMeshContainer(const char* name, const d3dx::MeshData& meshData,
                                               const d3dx::XMaterial* materials, const void*, DWORD numMaterials,
                                               const DWORD* adjacency, std::shared_ptr<d3dx::SkinInfo> skinInfo,
                                               d3dx::MeshContainer** out) {
  *out = nullptr;
  HRESULT hr = S_OK;
  D3DMesh* c = nullptr;
  if (meshData.Type != d3dx::MESHTYPE_MESH || !meshData.pMesh) {
    hr = E_FAIL;
  } else {
    c = new D3DMesh;
    c->Name = name ? name : "";
    c->NumMaterials = numMaterials;
    // Has to run before the naming steps below, which overwrite only the names they have a
    // replacement for.
    c->SetupMaterials(owner_ && !owner_->path.empty() ? owner_->path.c_str() : nullptr, materials, numMaterials);
    // The entries are found by the container's name, which a mesh named apart from its frame
    // (as exporters name them) does not match: the first entry, the file's top-level
    // materials, then names other materials than the mesh's. It stands in only for a mesh
    // that names none of its materials itself; a material named in the file keeps its name.
    bool namesItsOwn = false;
    for (DWORD i = 0; i < numMaterials; ++i) namesItsOwn = namesItsOwn || !materials[i].Name.empty();
    if (!entries_.empty()) {
      const NameEntry* entry = nullptr;
      // The search starts at 1 because the front entry has an empty frame name, which an unnamed
      // container would match. When several frames share a name, the first one wins.
      for (std::size_t e = 1; e < entries_.size() && !entry; ++e)
        if (Cp932CompareNoCase(entries_[e].frame, c->Name) == 0) entry = &entries_[e];
      if (!entry && !namesItsOwn) entry = &entries_.front();
      // Unnamed materials keep the name their texture name gave them.
      if (entry && entry->names.size() == numMaterials)
        for (DWORD i = 0; i < numMaterials; ++i)
          if (!entry->names[i].empty()) c->materialNames[i] = entry->names[i];
    }
    for (DWORD i = 0; i < numMaterials; ++i)
      if (!materials[i].Name.empty()) c->materialNames[i] = materials[i].Name;
    const DWORD faces = meshData.pMesh->GetNumFaces();
    // There are three neighbours per face, one for each edge, so 12 faces copy 36 values.
    if (adjacency) c->Adjacency.assign(adjacency, adjacency + std::size_t{faces} * 3);
    c->MeshData = meshData;
    if (skinInfo) {
      c->pSkinInfo = std::move(skinInfo);
      // skinSource keeps the mesh as it was loaded, while the clone made below takes its place in
      // MeshData.pMesh.
      c->skinSource = meshData.pMesh;
      // A layout with elements no vertex format spells (tangents from DeclData) is cloned
      // by its declaration.
      const std::shared_ptr<d3dx::Mesh>& source = c->skinSource;
      hr = source->GetFVF() ? source->CloneMeshFVF(source->GetOptions(), source->GetFVF(), &c->MeshData.pMesh)
                            : source->CloneMesh(source->GetOptions(), source->Declaration(), &c->MeshData.pMesh);
      if (SUCCEEDED(hr)) {
        // The first call, without a buffer, only asks for the number of ranges; the table is sized
        // by it before the second call fills it.
        c->MeshData.pMesh->GetAttributeTable(nullptr, &c->attributeRangeCount);
        c->attributeTable.resize(c->attributeRangeCount);
        c->MeshData.pMesh->GetAttributeTable(c->attributeTable.data(), &c->attributeRangeCount);
      }
    }
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "AllocateHierarchy::CreateMeshContainer", ResultName(hr));
    // The half-built container is dropped here, and the caller's pointer stays null from the top
    // of the method. It is null itself when the mesh data was refused.
    if (c) c->Release();
    return hr;
  }
  *out = c;
  return S_OK;
}

HRESULT AllocateHierarchy::DestroyFrame(d3dx::Frame* frame) {
  delete static_cast<D3DFrame*>(frame);
  return S_OK;
}

HRESULT AllocateHierarchy::DestroyMeshContainer(d3dx::MeshContainer* container) {
  if (container) static_cast<D3DMesh*>(container)->Release();
  return S_OK;
}

HRESULT AllocateHierarchy::LoadMaterialNames(const void* bytes, std::size_t size) {
  d3dx::XTemplateSet templates = d3dx::StandardXTemplates();
  std::string error;
  HRESULT hr = d3dx::RegisterXTemplates(&templates, kMeshMaterialNameTemplate, std::strlen(kMeshMaterialNameTemplate),
                                        &error);
  d3dx::XDocument doc;
  if (SUCCEEDED(hr)) hr = d3dx::ParseXFile(bytes, size, templates, &doc, &error);
  // Cleared even when the parse failed, so names from an earlier file cannot reach this one's
  // meshes; only an empty front entry is left then.
  entries_.clear();
  entries_.push_back({"", {}});
  if (SUCCEEDED(hr)) CollectMaterialNames(doc);
  if (FAILED(hr)) LogPrint("%s: %s", "AllocateHierarchy::LoadMaterialNames", ResultName(hr));
  return hr;
}

void AllocateHierarchy::CollectMaterialNames(const d3dx::XDocument& doc) {
  entries_.clear();
  // Collect appends to the last entry without checking that there is one, so the front entry must
  // exist before the walk.
  entries_.push_back({"", {}});
  for (const d3dx::XData* object : doc.topLevel) Collect(*object, 0);
}

// Walks depth first. A frame opens a new entry, and each material is added to the entry opened
// last, so the names keep the order in which the materials are met: frame "Body" with a mesh using
// a and b gives {"Body", {a, b}}. Objects other than frames, meshes, material lists and materials
// end their branch.
void AllocateHierarchy::Collect(const d3dx::XData& object, int depth) {
  if (depth > kMaxDepth) return;
  if (object.Is(d3dx::kTidMaterial)) {
    NameEntry& last = entries_.back();
    last.names.push_back(object.name);
    const std::size_t at = last.names.size() - 1;
    // An unnamed material takes the name at the same position in the front entry: the third one of
    // a frame gets the third name there, provided the front entry has at least three.
    if (object.name.empty() && &last != &entries_.front() && entries_.front().names.size() >= last.names.size())
      last.names[at] = entries_.front().names[at];
    return;
  }
  if (object.Is(d3dx::kTidFrame)) {
    entries_.push_back({object.name, {}});
  } else if (!object.Is(d3dx::kTidMesh) && !object.Is(d3dx::kTidMeshMaterialList)) {
    return;
  }
  // References are only followed to materials: a frame placed by reference is not walked again.
  for (const d3dx::XData::Child& c : object.children)
    if (!c.isReference || c.object->Is(d3dx::kTidMaterial)) Collect(*c.object, depth + 1);
}

HRESULT D3DObjLoadUserData::LoadTopLevelData(const d3dx::XData& data) {
  const std::vector<std::uint8_t>& b = data.bytes;
  if (data.Is(kTidAnimationEventTable)) {
    // The data is a zero-terminated set name followed by the events. For "walk" the terminator is
    // at 4, so the events start at byte 5. Data without a terminator is logged and skipped, and
    // the load goes on.
    const void* zero = std::memchr(b.data(), 0, b.size());
    if (!zero) {
      LogPrint("%s: %s", "D3DObjLoadUserData::LoadTopLevelData", "event table without a set name");
      return S_OK;
    }
    const std::size_t nameLength = static_cast<const std::uint8_t*>(zero) - b.data();
    const std::string setName(reinterpret_cast<const char*>(b.data()), nameLength);
    owner_->AddEventTable(setName.c_str(), b.data() + nameLength + 1, b.size() - nameLength - 1);
  } else if (data.Is(kTidModelBaseTransform)) {
    float v[9];
    // Nine floats take 36 bytes; any bytes after them are ignored.
    if (b.size() < sizeof v) {
      LogPrint("%s: %s", "D3DObjLoadUserData::LoadTopLevelData", "base transform shorter than nine floats");
      return S_OK;
    }
    std::memcpy(v, b.data(), sizeof v);
    constexpr float kRadians = 0.017453292f;
    // Multiplies scale, rotation about Y, X and Z, then translation. The angles are stored in
    // degrees in the order X, Y, Z (v[3] to v[5]), so the indices do not follow the order of the
    // product. Matrix products do not commute, so reordering the factors would place models
    // differently.
    owner_->baseMatrix = d3dx::MatrixMultiply(
        d3dx::MatrixMultiply(d3dx::MatrixMultiply(d3dx::MatrixMultiply(d3dx::MatrixScaling(v[0], v[1], v[2]),
                                                                      d3dx::MatrixRotationY(v[4] * kRadians)),
                                                  d3dx::MatrixRotationX(v[3] * kRadians)),
                             d3dx::MatrixRotationZ(v[5] * kRadians)),
        d3dx::MatrixTranslation(v[6], v[7], v[8]));
  }
  return S_OK;
}

HRESULT D3DObjLoadUserData::LoadMeshChildData(d3dx::MeshContainer* container, const d3dx::XData& data) {
  if (!data.Is(kTidMeshMaterialName)) return S_OK;
  auto* c = static_cast<D3DMesh*>(container);
  const std::vector<std::uint8_t>& b = data.bytes;
  if (b.size() <= 3) {
    LogPrint("%s: %s", "D3DObjLoadUserData::LoadMeshChildData", ResultName(E_FAIL));
    return E_FAIL;
  }
  std::uint32_t count = 0;
  std::memcpy(&count, b.data(), b.size() < 4 ? b.size() : 4);
  // Limits the file's count to the container's materials: with five names and three materials,
  // only the first three are read.
  const std::size_t n = std::min<std::size_t>(count, c->NumMaterials);
  std::size_t at = 4;
  for (std::size_t i = 0; i < n && at < b.size(); ++i) {
    const void* zero = std::memchr(b.data() + at, 0, b.size() - at);
    // An unterminated name ends the reading, and the remaining materials keep the names they
    // already have.
    if (!zero) break;
    const std::size_t end = static_cast<const std::uint8_t*>(zero) - b.data();
    c->materialNames[i] = std::string(reinterpret_cast<const char*>(b.data() + at), end - at);
    // Steps over the terminator to the next name. After the four-byte count, "a" and "bc" start at
    // 4 and 6, and the next name would start at 9.
    at = end + 1;
  }
  return S_OK;
}
