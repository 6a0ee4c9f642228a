// Clipping while a grid menu draws its cells: the scissor rectangle where the device has
// the scissor test, else a viewport over the rectangle (depth range 0..1); everything is
// put back by Restore.
#pragma once

#include "platform/gpu/d3d9_device.h"

namespace menu2 {

class CClipGuard {
 public:
  CClipGuard() = default;
  CClipGuard(const CClipGuard&) = delete;
  CClipGuard& operator=(const CClipGuard&) = delete;
  ~CClipGuard() { Restore(); }

  void Save();
  // True when drawing is now clipped to the rectangle.
  bool Apply(const RECT& rect);
  void Restore();

  bool scissorSaved = false, viewportSaved = false;
  bool scissorApplied = false, viewportApplied = false;
  DWORD savedEnable = FALSE;
  RECT savedRect{};
  D3DVIEWPORT9 savedViewport{};
};

}  // namespace menu2
