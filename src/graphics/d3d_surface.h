// Stand-alone device surfaces (render targets, depth-stencil buffers, off-screen surfaces)
// that remember their description, so that a default-pool surface given up before a device
// reset is made again, empty, after it. The shadow map's depth buffer ("SHADOWDEPTH") is one.
#pragma once

#include <vector>

#include "graphics/d3d_application.h"

class D3DSurface {
 public:
  // Joins the surface list with a count of 1.
  D3DSurface();
  ~D3DSurface();
  D3DSurface(const D3DSurface&) = delete;
  D3DSurface& operator=(const D3DSurface&) = delete;

  int Release();
  HRESULT SetName(const char* newName);
  // A D16 depth-stencil buffer without multisampling, discarded at every Present.
  HRESULT CreateDepthStencilSurface(UINT width, UINT height);
  // Makes a missing surface again from its description; the contents are not restored.
  HRESULT Restore();

  int refCount = 1;
  char* name = nullptr;
  IDirect3DSurface9* surface = nullptr;
  D3DSURFACE_DESC description;
  int renderTargetLockable = -1;  // -1: not a render target
  int depthStencilDiscard = -1;   // -1: not a depth-stencil buffer
};

// The new surface in `out`, or null when it could not be made.
HRESULT D3D_CreateDepthStencilSurface(UINT width, UINT height, D3DSurface** out);
std::vector<D3DSurface*> D3D_SurfaceList();
