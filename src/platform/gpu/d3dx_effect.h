// Effects in the shape the graphics code is written for (techniques, passes, parameters
// by name or handle), built from our own effect files (see effect_source.h) as GLSL
// programs that the device draws with in place of its fixed-function emulation.
//
// Parameters are the active uniforms of the passes' programs. Values are kept by the
// effect and sent to the program of the current pass at BeginPass and CommitChanges,
// together with the device's viewport as "u_viewport". Matrices are sent as given, so a
// shader multiplies "M * v" for the row-vector product v × M of the maths module. A
// texture given to a sampler parameter is bound to that sampler's stage at BeginPass and
// CommitChanges; the stage's previous texture comes back at End.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

// A technique or parameter: the handle an effect returned, or its name.
using D3DXHANDLE = const char*;

constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x800;
constexpr DWORD D3DXSHADER_SKIPVALIDATION = 0x2;
constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;

// Text handed back by effect creation (the compilation errors).
class ID3DXBuffer {
 public:
  explicit ID3DXBuffer(std::string text) : text_(std::move(text)) {}
  ULONG Release();
  void* GetBufferPointer() { return text_.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(text_.size() + 1); }

 private:
  std::string text_;
};

namespace platform::gpu {
// Calls `draw` inside pass `pass` of technique number `technique` of an effect made from
// `text` (a spare effect of that text when there is one), then keeps the effect's programs as
// a spare for `keep_frames` presented frames, for the next effect made from that text. False
// when the effect cannot be made or has no such pass. Render thread.
bool DrawUnderEffectPass(IDirect3DDevice9* device, const std::string& text, std::uint32_t technique,
                         std::uint32_t pass, std::uint64_t keep_frames, const std::function<void()>& draw);
}  // namespace platform::gpu

class ID3DXEffect {
 public:
  ULONG AddRef();
  ULONG Release();

  D3DXHANDLE GetTechniqueByName(const char* name);
  // `parent` must be null (parameters have no members here).
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name);
  D3DXHANDLE GetCurrentTechnique();
  HRESULT SetTechnique(D3DXHANDLE technique);

  HRESULT Begin(UINT* passes, DWORD flags);
  HRESULT BeginPass(UINT pass);
  HRESULT CommitChanges();
  HRESULT EndPass();
  HRESULT End();

  HRESULT SetFloat(D3DXHANDLE parameter, float value);
  HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count);
  HRESULT SetInt(D3DXHANDLE parameter, INT value);
  HRESULT SetBool(D3DXHANDLE parameter, BOOL value);
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* value);
  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* value);
  // Raw bytes, read as floats (or integers for integer parameters).
  HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes);
  HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture);
  HRESULT GetFloat(D3DXHANDLE parameter, float* value);

  // GL programs survive what a device reset loses; kept for the reset order.
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }

  struct Impl;

 private:
  friend HRESULT D3DXCreateEffect(IDirect3DDevice9*, const void*, UINT, const void*, void*, DWORD, void*,
                                  ID3DXEffect**, ID3DXBuffer**);
  friend bool platform::gpu::DrawUnderEffectPass(IDirect3DDevice9*, const std::string&, std::uint32_t,
                                                 std::uint32_t, std::uint64_t, const std::function<void()>&);
  ID3DXEffect();
  ~ID3DXEffect();
  std::unique_ptr<Impl> impl_;
  int refs_ = 1;
};

// Builds an effect from the text of an effect file on the device's render thread. On
// failure *errors (when given) receives the parse and GLSL compiler messages.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const void* defines, void* include,
                         DWORD flags, void* pool, ID3DXEffect** effect, ID3DXBuffer** errors);
