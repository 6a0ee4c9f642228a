// The process-wide list of one kind of device object (effects, surfaces, planes, fonts), in
// creation order: objects add themselves when made and take themselves out when destroyed,
// under their kind's lock. Also the reference release they share.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "graphics/d3d_application.h"
#include "graphics/d3d_object_lists.h"

template <class T, std::recursive_mutex& (*Lock)() = D3D_GraphicsLock>
class D3DObjectRegistry {
 public:
  static void Add(T* object) {
    std::lock_guard lock(Lock());
    Items().push_back(object);
  }
  static void Remove(T* object) {
    std::lock_guard lock(Lock());
    auto& items = Items();
    auto found = std::find(items.begin(), items.end(), object);
    if (found == items.end()) return;
    // A scan in progress over the list keeps its place when an earlier object goes.
    if (std::size_t* cursor = ScanCursor(); cursor && static_cast<std::size_t>(found - items.begin()) < *cursor)
      --*cursor;
    items.erase(found);
  }
  static std::vector<T*> Snapshot() {
    std::lock_guard lock(Lock());
    return Items();
  }
  // Teardown: drops one reference of the first object at a time until none is left, so
  // every object goes whatever its count.
  static void ReleaseAll() {
    std::lock_guard lock(Lock());
    while (!Items().empty()) Items().front()->Release();
  }
  // The position of a scan that visits the list while the objects it calls may add and
  // remove objects (see D3D_UpdatePlanes); null when no scan runs. Callers hold the lock.
  static std::size_t*& ScanCursor() {
    static std::size_t* cursor = nullptr;
    return cursor;
  }
  // The list itself; callers hold the lock.
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
};

// Drops one reference; destroys the object at zero and returns the new count.
template <class T>
int D3D_ReleaseReference(T* object) {
  int left = --object->refCount;
  if (left > 0) return left;
  delete object;
  return 0;
}

// Installs a kind's reset and teardown hooks the first time an object of it is made.
inline void D3D_RegisterObjectHooks(D3DObjectKind kind, const D3DObjectListHooks& hooks) {
  static std::once_flag once[static_cast<int>(D3DObjectKind::Count)];
  std::call_once(once[static_cast<int>(kind)], [&] { D3D_SetObjectListHooks(kind, hooks); });
}
