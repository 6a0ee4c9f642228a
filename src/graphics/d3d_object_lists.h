// How the device-bound objects of the rest of the graphics layer (effects, surfaces,
// planes, fonts, models) take part in a device reset and in teardown. Each kind
// registers its hooks once; D3DApplication calls them, under the graphics lock, in the
// fixed order of the reset and the teardown.
#pragma once

#include "platform/win_types.h"

enum class D3DObjectKind { Effects, Surfaces, Planes, Fonts, Models, Count };

struct D3DObjectListHooks {
  // Before the device reset: effects lose their device state, default-pool surfaces and
  // planes release their device resources.
  void (*lose)() = nullptr;
  // After a successful device reset; a failure stops the restoring.
  HRESULT (*restore)() = nullptr;
  // Teardown: releases every object of the kind whatever its count.
  void (*releaseAll)() = nullptr;
};

void D3D_SetObjectListHooks(D3DObjectKind kind, const D3DObjectListHooks& hooks);
const D3DObjectListHooks& D3D_ObjectListHooks(D3DObjectKind kind);
