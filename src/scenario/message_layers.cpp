// The message window's text layer: one render-target texture whose upper half holds the
// outline image of the text and whose lower half holds the coloured glyphs, shown through
// three planes: the drop shadow and the outline darken the screen, the glyphs are added.
#include <algorithm>
#include <string>

#include "core/globals.h"
#include "core/view.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "scenario/message_window.h"

namespace {

constexpr DWORD kSquareOnly = 0x20;  // the device takes square textures only

// Gives the smallest power of two that is not below v: 440 becomes 512, 512 stays, and 0 gives 1.
UINT PowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Nulling the pointer makes a second call harmless and lets the `!w.layer` tests see that the
// object is gone.
template <class T>
void ReleaseHeld(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

void ReleaseLayers(MessageWindow& w) {
  ReleaseHeld(w.shadow);
  ReleaseHeld(w.mask);
  ReleaseHeld(w.word);
  ReleaseHeld(w.layer);
}

// Returns null on failure, after releasing a plane that was partly made. The position is written
// straight into the plane, so the geometry flag has to be raised by hand.
D3DPlane* MakePlane(D3DTexture* layer, const RECT& part, const std::string& name, float x, float y, DWORD source,
                    DWORD destination) {
  D3DPlane* plane = nullptr;
  if (FAILED(D3D_CreateTexturePlane(layer, &plane, &part))) {
    if (plane) plane->Release();
    return nullptr;
  }
  plane->SetName(name.c_str());
  plane->position[0] = x;
  plane->position[1] = y;
  plane->flags |= D3DPLANE_GEOMETRYCHANGED;
  plane->sourceBlend = source;
  plane->destinationBlend = destination;
  return plane;
}

// Makes the texture and its three planes for one window; the anchors must already be computed,
// since the layer reaches from the higher text anchor to the bottom of the back buffer. With a
// 1280x720 back buffer, a view no wider and top 500, l is 220 and the texture 1280x440, or
// 2048x512 on a device that needs powers of two.
bool CreateLayers(int index) {
  MessageWindow& w = GetMessageWindow(index);
  const int clientWidth = static_cast<int>(g_presentParams.BackBufferWidth);
  const int clientHeight = static_cast<int>(g_presentParams.BackBufferHeight);
  const RECT view = CurrentView().rect;
  const int top = std::min(w.anchor[1].y, w.anchor[2].y);
  const int l = clientHeight - top;
  if (l <= 0 || clientWidth <= 0) return false;
  UINT width = static_cast<UINT>(std::max<LONG>(view.right - view.left, clientWidth)), height = 2u * l;
  const DWORD caps = g_d3dApp->caps.TextureCaps;
  if (caps & D3DPTEXTURECAPS_POW2) width = PowerOfTwo(width), height = PowerOfTwo(height);
  if (caps & kSquareOnly) width = height = std::max(width, height);
  D3DTexture* layer = nullptr;
  if (FAILED(D3D_CreateTexture(&layer, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT))) {
    ReleaseHeld(layer);
    // The second attempt names no format, for devices that refuse R5G6B5 as a render target.
    if (FAILED(D3D_CreateTexture(&layer, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) {
      ReleaseHeld(layer);
      return false;
    }
  }
  const std::string name = index == 0 ? "MSG" : "UpperMSG";
  layer->SetName(name.c_str());
  // Black is neutral for all three planes: the darkening blend multiplies the screen by one minus
  // black, and the glyph plane adds nothing.
  layer->ColorFill(nullptr, 0xFF000000u);
  w.layer = layer;
  w.layerHeight = l;
  // The halves are cut by l and not by the texture's rounded height, so the spare rows and columns
  // are never shown. For l = 220 they are rows 0 to 219 and 220 to 439.
  const RECT upper{0, 0, clientWidth, l}, lower{0, l, clientWidth, 2 * l};
  const float left = static_cast<float>(view.left), t = static_cast<float>(top);
  // Shadow and outline show the same upper half, the shadow two pixels further right and down.
  w.shadow = MakePlane(layer, upper, name + " SHADOW", left + 2, t + 2, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
  w.mask = MakePlane(layer, upper, name + " MASK", left, t, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
  w.word = MakePlane(layer, lower, name + " WORD", left, t, D3DBLEND_ONE, D3DBLEND_ONE);
  // All or nothing: a partial set is released, so a held layer implies that its three planes
  // exist.
  if (!w.shadow || !w.mask || !w.word) {
    ReleaseLayers(w);
    return false;
  }
  return true;
}

}  // namespace

// Call this before drawing glyphs. On success the layer stays the render target and the states
// below stay set; nothing here restores the earlier ones, so that is left to the caller.
bool SetupMessageLayers() {
  if (!g_d3dApp || !g_d3dApp->HasDevice()) return false;
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  // The layer's planes stand at the window's text anchors: a page laid out before the window
  // was first drawn (a load's silent replay) computes its geometry first.
  if (!w.layer && !w.frame) SetupMessageFrame();
  if (!w.layer && !CreateLayers(index)) return false;
  if (FAILED(D3D_SetRenderTarget(w.layer))) return false;
  IDirect3DDevice9* d = g_d3dApp->device;
  // Point sampling copies glyph texels without blending neighbours.
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // Glyph caches are written at their top level only: no lower level may be sampled.
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Whatever the frame drew last may have left other stages or a blend operation behind.
  d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // Multiplying the glyph texture by the diffuse colour is what tints it; stage 1 is disabled
  // further down to end the chain there.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  return true;
}

// The record of shown text is emptied even when no layer exists, so it stays in step with the
// page.
void ClearMessageLayer() {
  MessageWindow& w = CurrentMessageWindow();
  w.drawnText.clear();
  if (w.layer) w.layer->ColorFill(nullptr, 0xFF000000u);
}

// Draws one piece of text twice, into the outline half and the glyph half. It draws into whatever
// render target is set, so SetupMessageLayers must have succeeded first. The text is recorded
// before the early return, so drawnText also grows when nothing can be drawn.
void DrawMessageGlyph(int x, int y, D3DFont* font, std::uint32_t colour, const char* text) {
  MessageWindow& w = CurrentMessageWindow();
  w.drawnText += text;
  if (!w.frame) SetupMessageFrame();
  if (!font || !w.layer || !g_d3dApp || !g_d3dApp->HasDevice()) return;
  IDirect3DDevice9* d = g_d3dApp->device;
  DWORD alphaRef = 0;
  d->GetRenderState(D3DRS_ALPHAREF, &alphaRef);
  d->SetRenderState(D3DRS_ALPHAREF, 1);
  // Four copies, shifted by up to one pixel left and up, thicken the glyph into its outline.
  static const D3DXVECTOR2 kOutline[4] = {{0, 0}, {-1, -1}, {-1, 0}, {0, -1}};
  static const D3DXVECTOR2 kOnce[1] = {{0, 0}};
  const DWORD flags = font->flags;
  const D3DCOLOR old = font->colour;
  // The added flags and the grey hold for the outline pass only; the glyph pass runs with the
  // font's own flags and the caller's colour. The font outlives this call, so its flags and colour
  // are put back.
  font->flags = flags | D3DFONT_NOCOLORTAGS | D3DFONT_NOICONS;
  font->colour = 0xFFC0C0C0u;
  font->Draw(x, y, kOutline, 4, text);
  font->flags = flags;
  font->colour = colour;
  // The same place in the lower half: y = 10 with a layerHeight of 220 draws at 230, which the
  // word plane shows exactly over the outline.
  font->Draw(x, y + w.layerHeight, kOnce, 1, text);
  font->colour = old;
  d->SetRenderState(D3DRS_ALPHAREF, alphaRef);
}
