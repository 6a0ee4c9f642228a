// The process-wide list of field objects, in the order they were added, with lookup by id
// through a one-entry cache, and the sweep that takes out objects marked for removal. The
// list owns its objects; one lives as long as a shared pointer to it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "field/field_object.h"

namespace brosselt {

void AddObject(std::shared_ptr<CObject> object);
// The first object with the id (null when none); a hit of the cached object returns at once,
// a miss empties the cache.
CObject* FindObject(std::int32_t id);
// The list's own shared pointer to exactly this object, or an empty one.
std::shared_ptr<CObject> FindSharedObject(const CObject* object);
// Takes every object with the remove flag out of the list (order kept); how many went.
std::size_t SweepRemovedObjects();
// Empties the list (the scene's end).
void ClearObjects();
const std::vector<std::shared_ptr<CObject>>& Objects();

// Called by an object's destructor: the cache must not keep a pointer to it.
void ForgetObject(const CObject* object);

}  // namespace brosselt
