/*
 * Keeps the objects in one vector of shared pointers and, beside it, a raw pointer to the last
 * object found by id. FindObject fills that pointer and ForgetObject clears it, so an object has
 * to call the latter before its memory goes. Sweeping and clearing both take objects out of the
 * vector first and let their shared pointers go afterwards.
 */
#include "field/object_list.h"

#include <algorithm>
#include <utility>

namespace brosselt {

namespace {

std::vector<std::shared_ptr<CObject>>& List() {
  static std::vector<std::shared_ptr<CObject>> list;
  return list;
}

CObject* g_lookupCache = nullptr;

}  // namespace

void AddObject(std::shared_ptr<CObject> object) {
  if (object) List().push_back(std::move(object));
}

CObject* FindObject(std::int32_t id) {
  if (g_lookupCache && g_lookupCache->id == id) return g_lookupCache;
  g_lookupCache = nullptr;
  for (const auto& object : List())
    if (object->id == id) return g_lookupCache = object.get();
  return nullptr;
}

std::shared_ptr<CObject> FindSharedObject(const CObject* object) {
  if (!object) return {};
  for (const auto& entry : List())
    if (entry.get() == object) return entry;
  return {};
}

std::size_t SweepRemovedObjects() {
  auto& list = List();
  // The removed objects die after the list is whole again: a destructor may look at it.
  std::vector<std::shared_ptr<CObject>> removed;
  // Kept objects move to the front in their old order; the rest are moved out, so the erase drops
  // empty pointers.
  auto keep = std::stable_partition(list.begin(), list.end(),
                                    [](const std::shared_ptr<CObject>& o) { return !o->HasFlag(CObject::kRemove); });
  removed.assign(std::make_move_iterator(keep), std::make_move_iterator(list.end()));
  list.erase(keep, list.end());
  return removed.size();
}

void ClearObjects() {
  std::vector<std::shared_ptr<CObject>> gone;
  gone.swap(List());
}

const std::vector<std::shared_ptr<CObject>>& Objects() { return List(); }

void ForgetObject(const CObject* object) {
  if (g_lookupCache == object) g_lookupCache = nullptr;
}

}  // namespace brosselt
