/*
 * Holds the model lock and the live lists as function-local statics, each built on first use.
 */
#include "graphics/model/model_registry.h"

std::recursive_mutex& ModelLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::vector<D3DMesh*>& LiveMeshes() {
  static std::vector<D3DMesh*> meshes;
  return meshes;
}

std::vector<D3DObject*>& LiveObjects() {
  static std::vector<D3DObject*> objects;
  return objects;
}
