/*
 * Sends the render target, viewport, view and projection to the Direct3D device and keeps copies
 * of the viewport and camera in `g_d3dApp`. D3D_UpdateTransforms works from those copies alone,
 * without calling the device. It therefore has to run after the view, projection or viewport
 * changes, or the derived matrices still describe the earlier camera. D3D_ColorFill stands apart:
 * it draws in pixel coordinates and uses none of the stored matrices.
 */
#include "graphics/d3d_camera.h"

#include <algorithm>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_texture.h"
#include "platform/result_codes.h"

float g_screenQuadDepth = 0.0f;

HRESULT D3D_SetRenderTarget(D3DTexture* texture) {
  if (!g_d3dApp || !g_d3dApp->device) return E_FAIL;
  IDirect3DDevice9* device = g_d3dApp->device;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr;
  if (texture)
    hr = texture->texture ? texture->texture->GetSurfaceLevel(0, &surface) : D3DERR_INVALIDCALL;
  else
    hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
  if (SUCCEEDED(hr)) hr = device->SetRenderTarget(0, surface);
  // Direct3D 9 resets the viewport to the whole surface when a render target is set, so the stored
  // copy is read back. After a failure this reads the viewport still in force.
  device->GetViewport(&g_d3dApp->viewport);
  if (surface) surface->Release();
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetRenderTarget", ResultName(hr));
  return hr;
}

HRESULT D3D_SetTexture(DWORD stage, D3DTexture* texture) {
  if (!g_d3dApp || !g_d3dApp->device) return E_FAIL;
  HRESULT hr = g_d3dApp->device->SetTexture(stage, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  return hr;
}

HRESULT D3D_SetViewport(const D3DVIEWPORT9* viewport) {
  if (!g_d3dApp || !g_d3dApp->device || !viewport) return E_FAIL;
  g_d3dApp->viewport = *viewport;
  return g_d3dApp->device->SetViewport(viewport);
}

RECT D3D_BackBufferRect() {
  if (!g_d3dApp) return RECT{0, 0, 0, 0};
  const D3DPRESENT_PARAMETERS& pp = g_d3dApp->Parameters();
  return RECT{0, 0, static_cast<LONG>(pp.BackBufferWidth), static_cast<LONG>(pp.BackBufferHeight)};
}

D3DVIEWPORT9 D3D_SetViewportToRect(const RECT& view) {
  D3DVIEWPORT9 viewport{};
  viewport.X = static_cast<DWORD>(std::max<LONG>(0, view.left));
  viewport.Y = static_cast<DWORD>(std::max<LONG>(0, view.top));
  viewport.Width = static_cast<DWORD>(std::max<LONG>(0, view.right - view.left));
  viewport.Height = static_cast<DWORD>(std::max<LONG>(0, view.bottom - view.top));
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  D3D_SetViewport(&viewport);
  return viewport;
}

void D3D_SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  if (!g_d3dApp) return;
  g_d3dApp->eye = *eye;
  g_d3dApp->lookAt = *at;
  g_d3dApp->up = *up;
  D3DXMatrixLookAtLH(&g_d3dApp->view, eye, at, up);
  if (g_d3dApp->device) g_d3dApp->device->SetTransform(D3DTS_VIEW, &g_d3dApp->view);
}

void D3D_SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  if (!g_d3dApp) return;
  g_d3dApp->fieldOfView = fieldOfView;
  g_d3dApp->aspect = aspect;
  g_d3dApp->nearPlane = nearPlane;
  g_d3dApp->farPlane = farPlane;
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, fieldOfView, aspect, nearPlane, farPlane);
  // Dividing the whole matrix by _34 makes w equal the view-space depth, while x, y and z after
  // the division by w stay the same because the scale cancels. Zero cannot be divided by, and 1
  // needs no change.
  if (m._34 != 0.0f && m._34 != 1.0f) {
    float s = 1.0f / m._34;
    for (auto& row : m.m)
      for (float& v : row) v *= s;
  }
  g_d3dApp->projection = m;
  if (g_d3dApp->device) g_d3dApp->device->SetTransform(D3DTS_PROJECTION, &m);
}

void D3D_UpdateTransforms() {
  if (!g_d3dApp) return;
  D3DApplication& a = *g_d3dApp;
  D3DXVECTOR3 d = a.lookAt - a.eye;
  D3DXVec3Normalize(&a.viewDirection, &d);
  const D3DXMATRIX& p = a.projection;
  const D3DVIEWPORT9& vp = a.viewport;
  float width = static_cast<float>(vp.Width), height = static_cast<float>(vp.Height);
  // Pixels covered by one unit across at view depth 1. For a plain perspective matrix the fraction
  // reduces to _11: a 90 degree field of view with aspect 1 gives _11 = 1, so a viewport 800 wide
  // gives 400. The projection must be set first, because _34 is a divisor.
  a.pixelScale = ((p._11 + p._21 + p._31 / p._34 + p._41) / (p._14 + p._24 + p._34 / p._34 + p._44)) * width / 2;
  D3DXMATRIX m;
  // Maps -1..1 to pixels with y turned downwards. For 800x600 at the origin, x = -1 gives 0, x = 1
  // gives 800, and y = 1 gives -300 + 300 = 0, the top row.
  m._11 = width / 2;
  m._22 = -height / 2;
  m._33 = vp.MaxZ - vp.MinZ;
  m._41 = static_cast<float>(vp.X) + width / 2;
  m._42 = static_cast<float>(vp.Y) + height / 2;
  m._43 = vp.MinZ;
  m._44 = 1.0f;
  a.viewportMatrix = m;
  a.viewProjection = a.view * a.projection;
  a.screenMatrix = a.viewProjection * a.viewportMatrix;
}

HRESULT D3D_ColorFill(const float* rect, D3DCOLOR colour) {
  if (!g_d3dApp || !g_d3dApp->device) return E_FAIL;
  IDirect3DDevice9* device = g_d3dApp->device;
  float r[4];
  HRESULT hr = D3D_OK;
  if (rect) {
    std::copy(rect, rect + 4, r);
  } else {
    IDirect3DSurface9* back = nullptr;
    D3DSURFACE_DESC desc;
    hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (SUCCEEDED(hr)) {
      hr = back->GetDesc(&desc);
      back->Release();
    }
    if (FAILED(hr)) {
      LogPrint("%s: %s", "D3D_ColorFill", ResultName(hr));
      return hr;
    }
    r[0] = 0, r[1] = 0, r[2] = static_cast<float>(desc.Width), r[3] = static_cast<float>(desc.Height);
  }
  // The field order has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, as the draw call passes only the
  // stride.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  const float z = g_screenQuadDepth;
  Vertex v[4] = {{r[0], r[1], z, 1.0f, colour}, {r[2], r[1], z, 1.0f, colour},
                 {r[0], r[3], z, 1.0f, colour}, {r[2], r[3], z, 1.0f, colour}};
  hr = device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  if (SUCCEEDED(hr)) {
    // A texture left on stage 0 could mix into the flat colour. A failure here is logged but does
    // not stop the draw.
    HRESULT tr = device->SetTexture(0, nullptr);
    if (FAILED(tr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(tr));
    hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_ColorFill", ResultName(hr));
  return hr;
}
