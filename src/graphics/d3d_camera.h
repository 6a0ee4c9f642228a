// The global camera, viewport and render-target operations of the graphics layer, each
// keeping a copy of what it set in the application object so that later code can read
// the current camera without asking the device; and the flat-colour screen fill.
#pragma once

#include "graphics/d3d_application.h"

class D3DTexture;

// The z of every pre-transformed vertex of the screen fills and texture quads.
extern float g_screenQuadDepth;

// Null selects the back buffer. The stored viewport is refreshed from the device afterwards.
HRESULT D3D_SetRenderTarget(D3DTexture* texture);
HRESULT D3D_SetTexture(DWORD stage, D3DTexture* texture);
HRESULT D3D_SetViewport(const D3DVIEWPORT9* viewport);
// The whole back buffer (empty without a device).
RECT D3D_BackBufferRect();
// Sets the viewport to the rectangle (negative corners clipped to 0, depth 0..1); the viewport set.
D3DVIEWPORT9 D3D_SetViewportToRect(const RECT& view);
void D3D_SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
void D3D_SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane);
// Derives the view direction, pixel scale, viewport, view-projection and screen matrices.
void D3D_UpdateTransforms();
// {left, top, right, bottom}; null fills the whole back buffer. Render states are the caller's.
HRESULT D3D_ColorFill(const float* rect, D3DCOLOR colour);
