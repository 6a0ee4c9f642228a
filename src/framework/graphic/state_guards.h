// Scoped device-state changes: each guard reads the current value, sets the new one only
// when the read succeeded, and writes the remembered value back when it goes out of scope.
// A guard whose read failed touches nothing in either direction.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

// The effect code's guards: 0x7FFFFFFF in the state marks that nothing was remembered.
class CRenderStateGuard {
 public:
  CRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value);
  ~CRenderStateGuard();
  CRenderStateGuard(const CRenderStateGuard&) = delete;
  CRenderStateGuard& operator=(const CRenderStateGuard&) = delete;

 private:
  int state_;
  DWORD saved_ = 0;
};

// Sampler 0 only.
class CSamplerStateGuard {
 public:
  CSamplerStateGuard(D3DSAMPLERSTATETYPE state, DWORD value);
  ~CSamplerStateGuard();
  CSamplerStateGuard(const CSamplerStateGuard&) = delete;
  CSamplerStateGuard& operator=(const CSamplerStateGuard&) = delete;

 private:
  DWORD sampler_ = 0;
  int state_;
  DWORD saved_ = 0;
};

// Stage 0 only.
class CTextureStageStateGuard {
 public:
  CTextureStageStateGuard(D3DTEXTURESTAGESTATETYPE state, DWORD value);
  ~CTextureStageStateGuard();
  CTextureStageStateGuard(const CTextureStageStateGuard&) = delete;
  CTextureStageStateGuard& operator=(const CTextureStageStateGuard&) = delete;

 private:
  DWORD stage_ = 0;
  int state_;
  DWORD saved_ = 0;
};

namespace velmora::graphic {

constexpr int kNothingRemembered = 0x7FFFFFFF;

class render_state_guard_t {
 public:
  render_state_guard_t(D3DRENDERSTATETYPE state, DWORD value);
  // The byte-valued form (switches).
  render_state_guard_t(D3DRENDERSTATETYPE state, std::uint8_t value)
      : render_state_guard_t(state, static_cast<DWORD>(value)) {}
  ~render_state_guard_t();
  render_state_guard_t(const render_state_guard_t&) = delete;
  render_state_guard_t& operator=(const render_state_guard_t&) = delete;
  bool remembered() const { return remembered_; }

 private:
  D3DRENDERSTATETYPE state_;
  DWORD saved_ = 0;
  bool remembered_ = false;
};

class sampler_state_guard_t {
 public:
  sampler_state_guard_t(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value);
  ~sampler_state_guard_t();
  sampler_state_guard_t(const sampler_state_guard_t&) = delete;
  sampler_state_guard_t& operator=(const sampler_state_guard_t&) = delete;

 private:
  DWORD sampler_;
  D3DSAMPLERSTATETYPE state_;
  DWORD saved_ = 0;
  bool remembered_ = false;
};

class texture_guard_t {
 public:
  texture_guard_t(DWORD stage, IDirect3DTexture9* texture);
  ~texture_guard_t();
  texture_guard_t(const texture_guard_t&) = delete;
  texture_guard_t& operator=(const texture_guard_t&) = delete;

 private:
  DWORD stage_;
  IDirect3DTexture9* saved_ = nullptr;  // one counted reference
  bool remembered_ = false;
};

class fvf_guard_t {
 public:
  explicit fvf_guard_t(DWORD fvf);
  ~fvf_guard_t();
  fvf_guard_t(const fvf_guard_t&) = delete;
  fvf_guard_t& operator=(const fvf_guard_t&) = delete;

 private:
  DWORD saved_ = 0;
  bool remembered_ = false;
};

// Sets the transform to identity for the scope (device and the wrapper's copy).
class transform_guard_t {
 public:
  explicit transform_guard_t(D3DTRANSFORMSTATETYPE kind);
  ~transform_guard_t();
  transform_guard_t(const transform_guard_t&) = delete;
  transform_guard_t& operator=(const transform_guard_t&) = delete;

 private:
  D3DTRANSFORMSTATETYPE kind_;
  std::shared_ptr<D3DXMATRIX> saved_;
  bool remembered_ = false;
};

// Sampler 0 MIN and MAG filter := filter, z writes and the z test off, z function
// less-equal, for drawing flat on the screen.
class screen_draw_guard_t {
 public:
  explicit screen_draw_guard_t(DWORD filter);
  screen_draw_guard_t(const screen_draw_guard_t&) = delete;
  screen_draw_guard_t& operator=(const screen_draw_guard_t&) = delete;

 private:
  // Destroyed in reverse: ZFUNC, ZENABLE, ZWRITEENABLE, MAGFILTER, MINFILTER.
  sampler_state_guard_t min_;
  sampler_state_guard_t mag_;
  render_state_guard_t zwrite_;
  render_state_guard_t zenable_;
  render_state_guard_t zfunc_;
};

class light_guard_t {
 public:
  light_guard_t(DWORD index, const D3DLIGHT9& light);
  ~light_guard_t();
  light_guard_t(const light_guard_t&) = delete;
  light_guard_t& operator=(const light_guard_t&) = delete;

 private:
  DWORD index_;
  D3DLIGHT9 saved_;
  bool remembered_ = false;
};

class light_enable_guard_t {
 public:
  light_enable_guard_t(DWORD index, BOOL enable);
  ~light_enable_guard_t();
  light_enable_guard_t(const light_enable_guard_t&) = delete;
  light_enable_guard_t& operator=(const light_enable_guard_t&) = delete;

 private:
  DWORD index_;
  BOOL saved_ = FALSE;
  bool remembered_ = false;
};

class viewport_guard_t {
 public:
  explicit viewport_guard_t(const D3DVIEWPORT9& viewport);
  ~viewport_guard_t();
  viewport_guard_t(const viewport_guard_t&) = delete;
  viewport_guard_t& operator=(const viewport_guard_t&) = delete;

 private:
  D3DVIEWPORT9 saved_;
  bool remembered_ = false;
};

}  // namespace velmora::graphic
