/*
 * Sets up a batch in a fixed order: read the filters and matrices the device has now, save its
 * states, then switch it to blended, depth-tested quads. Without a device the constructor stops
 * early with identity matrices, and CArticulated::Draw returns at once on the null pointer.
 */
#include "graphics/articulated/draw_context.h"

#include "core/settings.h"
#include "graphics/d3d_application.h"

namespace articulated {

CDrawContext::CDrawContext(bool identityWorld) {
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&product);
  device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device) return;
  DWORD value = 0;
  // A value the device cannot report keeps the default from the header.
  if (SUCCEEDED(device->GetTextureStageState(0, D3DTSS_RESULTARG, &value))) resultArg0 = value;
  if (SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value))) initialMagFilter = value;
  if (SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MINFILTER, &value))) initialMinFilter = value;
  if (SUCCEEDED(device->GetSamplerState(0, D3DSAMP_MIPFILTER, &value))) initialMipFilter = value;
  magFilter = initialMagFilter;
  minFilter = initialMinFilter;
  snap = magFilter < D3DTEXF_LINEAR || minFilter < D3DTEXF_LINEAR;

  device->GetViewport(&viewport);
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  if (!identityWorld) device->GetTransform(D3DTS_WORLD, &world);
  product = view * projection * world;

  // Has to precede the calls below, or the snapshot would hold the batch's own states.
  saver.Save(device);

  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Mip levels are blended only if the setting is on and the device's minifying filter is better
  // than point; otherwise only the top level is sampled.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER,
                          g_Settings.MipMap && initialMinFilter > D3DTEXF_POINT ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

}  // namespace articulated
