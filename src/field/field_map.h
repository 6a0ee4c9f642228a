// A field map: one loaded 3D field (ground, walls, water and props of a floor, a town or a
// battle stage) held as one field model whose subsets carry field material settings. Maps
// are shared by plain pointers and a count that only the render thread touches; every live
// map stands in the shared field-render state's list (field_render_state.h).
#pragma once

#include <string>

#include "platform/gpu/d3dx_math.h"

class CModel;
class CXFileExtend;

class CFieldMap {
 public:
  // Count 1, no model. The first map made while none is alive resets the shared state.
  CFieldMap();
  // Releases the model and leaves the list; the last map releases the shared device objects.
  virtual ~CFieldMap();
  CFieldMap(const CFieldMap&) = delete;
  CFieldMap& operator=(const CFieldMap&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference and destroys the map at zero; the new count.
  int Release();

  // Loads the model at `path` (replacing the current one) with the material extension
  // `extend` (or none); the first map of a file adds its subsets' features and water to the
  // shared state. The new model, or null when the load failed (the map then has none).
  CModel* LoadFromFile(const char* path, CXFileExtend* extend, void* value, const D3DXMATRIX* matrix,
                       bool privateCopy);

  // Whether the map's model was loaded from a file of that name (folders and case ignored).
  bool HasModelFile(const char* file) const;

  int refCount = 1;
  CModel* model = nullptr;
  std::string name;

 private:
  // Counts the model's files in the shared state's table (add) or takes them out again.
  void CountModelFiles(bool add);

  // The file-name parts of the model's name and path, kept from the load.
  std::string nameFile_, pathFile_;
};

// The key of a model file in the shared state's table: the file-name part with its single-byte
// letters in lower case.
std::string ModelFileKey(const char* path);

// The first live map whose model was loaded from `file` (letter case ignored), or null.
CFieldMap* FindFieldMapByModelFile(const char* file);
// Drops a reference to a map, which may be null.
void ReleaseFieldMap(CFieldMap* map);
