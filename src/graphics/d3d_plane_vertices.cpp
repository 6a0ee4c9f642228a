// Plane vertices: the system-memory copy, the vertex buffer that holds them transformed, the
// transform itself, and drawing.
#include <bit>
#include <cfloat>
#include <cstring>
#include <mutex>
#include <new>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_plane.h"

namespace {

constexpr float kPi = std::bit_cast<float>(0x40490FDBu);

// The 28-byte layout of D3DPLANE_FVF_TEX1: position and rhw from byte 0, colour at 16, coordinates
// at 20. CreateVB, RemakeVB_TVertex2 and Transform use these offsets as plain numbers, so a change
// here must be made there too.
struct PlaneVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// Any of these marks makes Draw run Transform first, and Transform clears all three at its end,
// even when the buffer could not be locked.
constexpr DWORD kChangeFlags = D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED | D3DPLANE_ALPHACHANGED;

}  // namespace

void D3DPlaneVertexBytes::assign(const std::uint8_t* first, const std::uint8_t* last) {
  const auto n = static_cast<std::size_t>(last - first);
  if (n <= kInline) {
    heap_.clear();
    if (n) std::memcpy(inline_, first, n);
    size_ = n;
    return;
  }
  // The size stays zero while the vector allocates, so a bad_alloc leaves an empty object and not
  // a count without bytes behind it.
  size_ = 0;
  heap_.assign(first, last);
  size_ = n;
}

// Copies the source to system memory, makes a buffer of the same size and lets Transform(TRUE)
// fill it. The source must not point into the plane's own vertices, because ReleaseVB clears those
// first. On failure the memory copy is dropped again, so the plane ends with neither.
HRESULT D3DPlane::CreateVB(D3DPRIMITIVETYPE type, DWORD newFvf, const void* source, UINT count, DWORD usage,
                           D3DPOOL pool) {
  ReleaseVB();
  const char* tag = "D3DPlane::CreateVB";
  // 28 bytes are 16 for position and rhw, 4 for colour and 8 for one coordinate pair; a second
  // pair makes 36. Zero marks any other format, which is refused.
  UINT stride = newFvf == D3DPLANE_FVF_TEX1 ? 28 : newFvf == D3DPLANE_FVF_TEX2 ? 36 : 0;
  HRESULT hr = S_OK;
  if (!stride) {
    LogPrint("%s: invalid fvf format.", tag);
    hr = E_INVALIDARG;
  } else if (!AppDevice()) {
    hr = E_FAIL;
  } else {
    std::size_t bytes = static_cast<std::size_t>(count) * stride;
    try {
      vertices.assign(static_cast<const std::uint8_t*>(source), static_cast<const std::uint8_t*>(source) + bytes);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = AppDevice()->CreateVertexBuffer(static_cast<UINT>(bytes), usage, newFvf, pool, &vertexBuffer);
  }
  if (FAILED(hr)) {
    vertices.clear();
    LogPrint("%s: %s \"%s\"", tag, ResultName(hr), LogName());
    return hr;
  }
  // These are set before Transform, which walks the vertices by vertexCount and vertexStride.
  flags |= D3DPLANE_VERTEXBUFFER;
  primitiveType = type;
  fvf = newFvf;
  vertexStride = stride;
  vertexCount = count;
  return Transform(TRUE);
}

// Widens each vertex from 28 to 36 bytes and makes the buffer anew; a plane that already has two
// coordinate pairs is left alone. The wide vertices are built in an array of their own, since
// CreateVB clears the old ones before it reads its source.
HRESULT D3DPlane::RemakeVB_TVertex2() {
  HRESULT hr = S_OK;
  if (vertices.empty()) {
    hr = E_FAIL;
  } else if (fvf == D3DPLANE_FVF_TEX2) {
    return S_OK;
  } else {
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(vertexCount) * 36);
    for (UINT i = 0; i < vertexCount; ++i) {
      // Vertex 2, for example, is read from byte 56 and written to byte 72.
      const std::uint8_t* from = vertices.data() + static_cast<std::size_t>(i) * 28;
      std::uint8_t* to = wide.data() + static_cast<std::size_t>(i) * 36;
      std::memcpy(to, from, 28);
      std::memcpy(to + 28, from + 20, 8);  // the second coordinates repeat the first
    }
    D3DVERTEXBUFFER_DESC desc;
    // The old buffer's usage and pool carry over, and must be read here because CreateVB releases
    // that buffer.
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_SYSTEMMEM;
    if (vertexBuffer && SUCCEEDED(vertexBuffer->GetDesc(&desc))) usage = desc.Usage, pool = desc.Pool;
    hr = CreateVB(primitiveType, D3DPLANE_FVF_TEX2, wide.data(), vertexCount, usage, pool);
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::RemakeVB_TVertex2", ResultName(hr), LogName());
  return hr;
}

HRESULT D3DPlane::ReleaseVB() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  vertices.clear();
  transformed.clear();
  flags &= ~D3DPLANE_VERTEXBUFFER;
  return S_OK;
}

// Gives out the untransformed copy, not the buffer's contents, so edits show only once Transform
// runs with D3DPLANE_GEOMETRYCHANGED set or in full. S_FALSE, for a plane without a buffer, passes
// SUCCEEDED and leaves both outputs untouched.
HRESULT D3DPlane::GetVertices(void** out, UINT* count) {
  if (!vertexBuffer) return S_FALSE;
  if (out) *out = vertices.data();
  if (count) *count = vertexCount;
  return S_OK;
}

HRESULT D3DPlane::MakeQuad(float w, float h, float u0, float v0, float u1, float v1, D3DPOOL pool) {
  // Mirroring swaps the left and right coordinates and leaves the corners where they are.
  if (flags & D3DPLANE_MIRRORED) std::swap(u0, u1);
  // The half-pixel shift lines texels up with pixels in Direct3D 9: a width of 64 runs from -0.5
  // to 63.5.
  float x0 = -0.5f, y0 = -0.5f, x1 = w - 0.5f, y1 = h - 0.5f;
  PlaneVertex quad[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, u0, v0},
                         {x1, y0, 0, 1, 0xFFFFFFFFu, u1, v0},
                         {x0, y1, 0, 1, 0xFFFFFFFFu, u0, v1},
                         {x1, y1, 0, 1, 0xFFFFFFFFu, u1, v1}};
  return CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, pool);
}

// Works from the untransformed vertices each time, so repeated moves do not pile up rounding
// errors. A full pass writes everything; otherwise just the flagged parts are rewritten and the
// rest of the buffer keeps its earlier contents.
HRESULT D3DPlane::Transform(BOOL full) {
  D3DXMATRIX m, step;
  // D3DX applies the factors from left to right: the pivot goes to the origin first, so scale and
  // rotation act about it, and the position comes last. With pivot 10, scale 2, no rotation and
  // position 100, x = 15 becomes 5, then 10, then 110.
  D3DXMatrixTranslation(&m, -pivot[0], -pivot[1], 0.0f);
  // A negative scale is done as a half turn, about Y to negate x or about X to negate y, which is
  // why the scaling below takes absolute values.
  if (scale[0] < 0) m *= *D3DXMatrixRotationY(&step, kPi);
  if (scale[1] < 0) m *= *D3DXMatrixRotationX(&step, kPi);
  m *= *D3DXMatrixScaling(&step, std::abs(scale[0]), std::abs(scale[1]), 1.0f);
  m *= *D3DXMatrixRotationZ(&step, rotation);
  m *= *D3DXMatrixTranslation(&step, position[0], position[1], position[2]);

  // Inverted limits let the first vertex set all four; without vertices or after a failed lock
  // they stay inverted.
  bounds[0] = bounds[1] = FLT_MAX;
  bounds[2] = bounds[3] = -FLT_MAX;
  std::uint8_t* locked = nullptr;
  HRESULT hr = vertexBuffer ? vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&locked), 0) : E_FAIL;
  if (SUCCEEDED(hr)) {
    for (UINT i = 0; i < vertexCount; ++i) {
      const std::uint8_t* from = vertices.data() + static_cast<std::size_t>(i) * vertexStride;
      std::uint8_t* to = locked + static_cast<std::size_t>(i) * vertexStride;
      if (full) std::memcpy(to + 12, from + 12, vertexStride - 12);  // rhw, colour, coordinates
      if (full || (flags & D3DPLANE_GEOMETRYCHANGED)) {
        D3DXVECTOR2 p;
        std::memcpy(&p, from, sizeof p);
        D3DXVECTOR4 t;
        D3DXVec2Transform(&t, &p, &m);
        // Twelve bytes take x, y and z but not w, so the vertex keeps its own rhw.
        std::memcpy(to, &t, 12);
      }
      if (flags & D3DPLANE_COLORCHANGED) std::memcpy(to + 16, &colour, 4);
      // Takes just the alpha from the plane and the rest from the source vertex: 0xFF112233 with a
      // plane colour of 0x80FFFFFF gives 0x80112233. With both marks set this runs last and
      // replaces the colour written above.
      if (flags & D3DPLANE_ALPHACHANGED) {
        D3DCOLOR own;
        std::memcpy(&own, from + 16, 4);
        own = (own & 0x00FFFFFFu) | (colour & 0xFF000000u);
        std::memcpy(to + 16, &own, 4);
      }
      // Read back from the buffer, because a pass that changes only colour computes no position.
      float xy[2];
      std::memcpy(xy, to, sizeof xy);
      bounds[0] = std::min(bounds[0], xy[0]);
      bounds[1] = std::min(bounds[1], xy[1]);
      bounds[2] = std::max(bounds[2], xy[0]);
      bounds[3] = std::max(bounds[3], xy[1]);
    }
    // What the buffer now holds, for drawing straight from memory (without it the plane
    // draws from the buffer).
    try {
      // The copy must be made before Unlock, after which the locked pointer is no longer valid.
      transformed.assign(locked, locked + static_cast<std::size_t>(vertexCount) * vertexStride);
    } catch (const std::bad_alloc&) {
      transformed.clear();
    }
    hr = vertexBuffer->Unlock();
  }
  flags &= ~kChangeFlags;
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::Transform", ResultName(hr), LogName());
  return hr;
}

HRESULT D3DPlane::Draw(BOOL setBlend) {
  if (flags & kChangeFlags) Transform(FALSE);
  IDirect3DDevice9* device = AppDevice();
  // Three vertices are the least that make a triangle; below two, the unsigned vertexCount - 2
  // would wrap round. A strip of 4 gives 2 triangles.
  HRESULT hr = device && vertexBuffer && vertexCount >= 3 ? S_OK : D3DERR_INVALIDCALL;
  bool textureFailed = false;
  if (SUCCEEDED(hr)) {
    // The plane's calls hold the device's lock once: their own holds are then nested ones,
    // which cost no atomic operation.
    platform::gpu::DeviceLockGuard lock(device->Lock());
    if (filter) {
      device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    }
    if (setBlend) {
      device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
      device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
    }
    // The vertices go from memory (the buffer's own copy), so that planes drawn one after
    // another with the same states reach the GPU as one draw.
    const bool fromMemory = transformed.size() == static_cast<std::size_t>(vertexCount) * vertexStride;
    hr = fromMemory ? S_OK : device->SetStreamSource(0, vertexBuffer, 0, vertexStride);
    if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
    if (SUCCEEDED(hr)) {
      hr = device->SetTexture(0, texture ? texture->texture : nullptr);
      textureFailed = FAILED(hr);
    }
    if (SUCCEEDED(hr))
      hr = fromMemory ? device->DrawPrimitiveUP(primitiveType, vertexCount - 2, transformed.data(), vertexStride)
                      : device->DrawPrimitive(primitiveType, 0, vertexCount - 2);
  }
  // Logging waits until the device's lock has been let go.
  if (textureFailed) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::Draw", ResultName(hr), LogName());
  return hr;
}

// A callback reports failure by returning zero; a plane without one counts as updated.
HRESULT D3DPlane::Update(double step) {
  if (!updateCallback || updateCallback(this, step, updateContext)) return S_OK;
  LogPrint("%s: %s \"%s\"", "D3DPlane::Update", ResultName(E_FAIL), LogName());
  return E_FAIL;
}
