// Device-state scopes for menu drawing: every guard reads a state when it is made, sets a
// new value only when that read succeeded, and writes the remembered value back when it
// goes, so that drawing a menu leaves the device exactly as it found it. Guards made in
// one scope are undone in the reverse order of their construction.
#pragma once

#include "platform/gpu/d3d9_device.h"

namespace menu2 {

// The device every guard works on (null without one: every guard then does nothing).
IDirect3DDevice9* ScopeDevice();

class CRenderStateGuard {
 public:
  explicit CRenderStateGuard(D3DRENDERSTATETYPE state);
  CRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value);
  ~CRenderStateGuard();
  CRenderStateGuard(const CRenderStateGuard&) = delete;
  CRenderStateGuard& operator=(const CRenderStateGuard&) = delete;
  // Sets the state while the guard holds a saved value.
  void Set(DWORD value) const;
  bool Saved() const { return saved_; }

 private:
  D3DRENDERSTATETYPE state_;
  DWORD value_ = 0;
  bool saved_ = false;
};

// Sampler 0.
class CSamplerStateGuard {
 public:
  explicit CSamplerStateGuard(D3DSAMPLERSTATETYPE type);
  CSamplerStateGuard(D3DSAMPLERSTATETYPE type, DWORD value);
  ~CSamplerStateGuard();
  CSamplerStateGuard(const CSamplerStateGuard&) = delete;
  CSamplerStateGuard& operator=(const CSamplerStateGuard&) = delete;

 private:
  D3DSAMPLERSTATETYPE type_;
  DWORD value_ = 0;
  bool saved_ = false;
};

// Stream source 0: saved, then set to none.
class CStreamSourceGuard {
 public:
  CStreamSourceGuard();
  ~CStreamSourceGuard();
  CStreamSourceGuard(const CStreamSourceGuard&) = delete;
  CStreamSourceGuard& operator=(const CStreamSourceGuard&) = delete;

 private:
  IDirect3DVertexBuffer9* buffer_ = nullptr;
  UINT offset_ = 0, stride_ = 0;
  bool saved_ = false;
};

// The index buffer: saved, then set to none.
class CIndexGuard {
 public:
  CIndexGuard();
  ~CIndexGuard();
  CIndexGuard(const CIndexGuard&) = delete;
  CIndexGuard& operator=(const CIndexGuard&) = delete;

 private:
  IDirect3DIndexBuffer9* buffer_ = nullptr;
  bool saved_ = false;
};

// The texture of stage 0: saved only.
class CTextureGuard {
 public:
  CTextureGuard();
  ~CTextureGuard();
  CTextureGuard(const CTextureGuard&) = delete;
  CTextureGuard& operator=(const CTextureGuard&) = delete;

 private:
  IDirect3DTexture9* texture_ = nullptr;
  bool saved_ = false;
};

// The vertex format: saved only.
class CFvfGuard {
 public:
  CFvfGuard();
  ~CFvfGuard();
  CFvfGuard(const CFvfGuard&) = delete;
  CFvfGuard& operator=(const CFvfGuard&) = delete;

 private:
  DWORD fvf_ = 0;
  bool saved_ = false;
};

// Sampler 0 MINFILTER and MAGFILTER set to one filter (1 point, 2 linear).
class CFilterScope {
 public:
  explicit CFilterScope(DWORD filter);

 private:
  CSamplerStateGuard min_;
  CSamplerStateGuard mag_;
};

// Everything a 2D menu draw changes: no culling of its clockwise quads, no lighting, depth
// test always passing without writes, source-alpha blending, no alpha test, wrapping
// addresses, point or linear filtering, no stream source or index buffer; the stage 0
// texture and the vertex format are only saved.
class C2DDrawScope {
 public:
  explicit C2DDrawScope(bool linear);

 private:
  CRenderStateGuard cull_, lighting_, zenable_, zwrite_, zfunc_, srcblend_, destblend_, blendop_, blend_,
      alphatest_, alphafunc_;
  CSamplerStateGuard addressU_, addressV_;
  CFilterScope filter_;
  CStreamSourceGuard stream_;
  CIndexGuard indices_;
  CTextureGuard texture_;
  CFvfGuard fvf_;
};

// The graphics layer's depth of screen-space quads, written back on exit.
class CScreenDepthGuard {
 public:
  CScreenDepthGuard();
  ~CScreenDepthGuard();
  CScreenDepthGuard(const CScreenDepthGuard&) = delete;
  CScreenDepthGuard& operator=(const CScreenDepthGuard&) = delete;

 private:
  float saved_;
};

// The texture-size divisor, written back on exit (1 when it was 0).
class CTextureDivisorGuard {
 public:
  CTextureDivisorGuard();
  ~CTextureDivisorGuard();
  CTextureDivisorGuard(const CTextureDivisorGuard&) = delete;
  CTextureDivisorGuard& operator=(const CTextureDivisorGuard&) = delete;

 private:
  UINT saved_;
};

}  // namespace menu2
