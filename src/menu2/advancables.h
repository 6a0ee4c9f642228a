// The toolkit's per-frame objects (the standard cursor appearances, later the grid menus):
// one process-wide list advanced once a frame. An object added during the pass is advanced
// in the same pass; one removed during it is not called again.
#pragma once

namespace menu2 {

class CAdvancable {
 public:
  virtual void Advance(double dt) = 0;
  virtual ~CAdvancable();
};

// False when the object is already listed (Add) or not listed (Remove).
bool AddAdvancable(CAdvancable* object);
bool RemoveAdvancable(CAdvancable* object);
// Advances every listed object by dt seconds, under the group lock.
void AdvanceAll(double dt);
bool AdvancablesEmpty();

}  // namespace menu2
