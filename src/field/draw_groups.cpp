/*
 * Builds a scrolling texture transform for one stage of a field material and sets it on the
 * device, and also sets the filters of a range of samplers. TextureScrollMatrix is pure
 * arithmetic, so its result depends only on its arguments; the two setters do nothing when there
 * is no device.
 */
#include "field/draw_groups.h"

#include <cmath>

#include "graphics/d3d_application.h"

D3DXMATRIX TextureScrollMatrix(DWORD stage, const FieldScroll& scroll, double t, bool animated) {
  // With a period the clock becomes a cosine, so the offset swings between plus and minus the
  // speed: at half the period k is -1.
  const double k = scroll.period == 0 ? t
                                      : std::cos(2.0 * 3.141592653589793 * std::fmod(t, scroll.period) / scroll.period);
  // Keeps only the signed fraction, so the float stays precise as the clock grows: 0.3 x 5 = 1.5
  // gives 0.5, and -1.5 gives -0.5.
  const double u = scroll.speedU * k - std::trunc(scroll.speedU * k);
  const double v = scroll.speedV * k - std::trunc(scroll.speedV * k);
  D3DXMATRIX m;
  if (stage == 0) {
    D3DXMatrixIdentity(&m);
  } else {
    // The second layer is scaled and slightly turned so that it doesn't line up with the first.
    // The offset is written after this product, so it is neither scaled nor turned.
    D3DXMATRIX scale, turn;
    if (animated)
      D3DXMatrixScaling(&scale, 0.98f, 0.98f, 0.0f);
    else
      D3DXMatrixScaling(&scale, 0.6f, 0.5f, 0.0f);
    D3DXMatrixRotationZ(&turn, 0.062831856f);
    D3DXMatrixMultiply(&m, &scale, &turn);
  }
  // A two-component texture transform takes its offset from the third row.
  m.m[2][0] = static_cast<float>(u);
  m.m[2][1] = static_cast<float>(v);
  return m;
}

void SetTextureScroll(DWORD stage, const FieldScroll& scroll, double t, bool animated) {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return;
  const D3DXMATRIX m = TextureScrollMatrix(stage, scroll, t, animated);
  device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
  device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

void SetSamplerFilters(DWORD first, DWORD last, DWORD minFilter, DWORD magFilter, DWORD anisotropy) {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return;
  for (DWORD s = first; s <= last; ++s) {
    device->SetSamplerState(s, D3DSAMP_MINFILTER, minFilter);
    device->SetSamplerState(s, D3DSAMP_MAGFILTER, magFilter);
    device->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, anisotropy);
  }
}
