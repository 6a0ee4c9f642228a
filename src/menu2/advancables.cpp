/*
 * Keeps one process-wide list of objects and calls Advance on its entries from front to back,
 * under the group lock.
 */
#include "menu2/advancables.h"

#include "menu2/base_container.h"

namespace menu2 {
namespace {

using CAdvancables = CBaseContainer<CAdvancable*, no_operate_t>;

CAdvancables& Advancables() {
  static CAdvancables list;
  return list;
}

}  // namespace

// Leaves the list on destruction, so a later pass cannot reach a deleted object; an unlisted one
// is simply not found.
CAdvancable::~CAdvancable() { RemoveAdvancable(this); }

bool AddAdvancable(CAdvancable* object) { return Advancables().Insert(object); }

bool RemoveAdvancable(CAdvancable* object) { return Advancables().Erase(object); }

bool AdvancablesEmpty() {
  // Empty takes no lock itself, unlike Insert, Erase and Walk.
  std::lock_guard lock(GroupLock());
  return Advancables().Empty();
}

void AdvanceAll(double dt) {
  Advancables().Walk(true, [dt](CAdvancable* a) {
    a->Advance(dt);
    return false;
  });
}

}  // namespace menu2
