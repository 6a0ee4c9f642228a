// `articulated::CDrawContext`: one batch of articulated models drawn on the device. It snapshots
// the states it changes, prepares the device for pre-transformed textured quads, and remembers
// the blend, filters, address mode and multiply stage across models so that states change only
// when a part needs different ones. Lives on the owner's stack for one batch (frame thread).
#pragma once

#include "graphics/articulated/device_state_saver.h"
#include "graphics/articulated/pose_types.h"
#include "platform/gpu/d3dx_math.h"

namespace articulated {

class CDrawContext {
 public:
  // Battle units pass false (the device's world matrix is used), dungeon units true.
  explicit CDrawContext(bool identityWorld);
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  // Writes the saved states back (also done when the context is destroyed).
  void Restore() { saver.Restore(); }

  IDirect3DDevice9* device = nullptr;  // null: there is nothing to draw on
  DWORD resultArg0 = D3DTA_CURRENT;
  DWORD initialMagFilter = D3DTEXF_POINT, initialMinFilter = D3DTEXF_POINT, initialMipFilter = D3DTEXF_NONE;
  bool snap = true;
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX view, projection, world, product;
  CDeviceStateSaver saver;
  Blend currentBlend = Blend_Unset;
  int multiplyStage = -1;  // -1 undetermined, else whether stage 1 multiplies
  DWORD addressMode = 0x7FFFFFFF;
  DWORD magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT;
  Blend hookBlend = Blend_Unset;
};

}  // namespace articulated
