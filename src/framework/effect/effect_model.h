// Procedural grid models of the effects (bands of a sphere, tubes and cones) in device
// vertex and index buffers, the effect that animates and draws one, and the shattering of a
// model into flying triangles.
#pragma once

#include <cstdint>

#include "framework/effect/billboard.h"
#include "framework/effect/effect.h"
#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

// Declared only by name because this header uses nothing but pointers to it.
class D3DTexture;

// Holds one Direct3D buffer with its element count and layout. The destructor drops the holder's
// reference, so a pointer copied out of buffer needs its own AddRef to outlive this object.
template <class T>
class CBuffer {
 public:
  CBuffer(DWORD format, UINT elementSize) : format(format), elementSize(elementSize) {}
  virtual ~CBuffer() {
    if (buffer) buffer->Release();
  }
  // Copying is off because two holders of one pointer would both call Release for a single
  // reference.
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;
  virtual T* Create(UINT count) = 0;
  // Keeps min(old, new) elements; count 0 releases the buffer. False leaves the old one.
  bool Resize(UINT newCount);

  T* buffer = nullptr;
  UINT count = 0;
  DWORD format;
  UINT elementSize;
};

class CBasicVertexBuffer : public CBuffer<IDirect3DVertexBuffer9> {
 public:
  // The element size of 24 bytes has to equal sizeof(GridVertex); the assertion below holds the
  // struct to it.
  CBasicVertexBuffer() : CBuffer(0x142, 24) {}
  IDirect3DVertexBuffer9* Create(UINT count) override;
};

class CBasicIndexBuffer : public CBuffer<IDirect3DIndexBuffer9> {
 public:
  // Two bytes per index reach at most 65535, so one grid can address no more than 65536 vertices.
  CBasicIndexBuffer() : CBuffer(D3DFMT_INDEX16, 2) {}
  IDirect3DIndexBuffer9* Create(UINT count) override;
};

// The member order is the layout inside the vertex buffer: position, colour, then one texture
// coordinate pair.
struct GridVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(GridVertex) == 24);

struct CModelMesh {
  D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;
  CBasicVertexBuffer vertices;
  CBasicIndexBuffer indices;
};

// A model owns its mesh: the destructor deletes it, which in turn releases both buffers. Copying
// is off so that no mesh is deleted twice.
class C3DModel {
 public:
  C3DModel() = default;
  virtual ~C3DModel() { delete mesh; }
  C3DModel(const C3DModel&) = delete;
  C3DModel& operator=(const C3DModel&) = delete;

  bool CreateGrid(unsigned columns, unsigned rows);
  bool CreateSphere(unsigned columns, unsigned rows, float startAngle, float endAngle);
  bool CreateCylinder(unsigned columns, float topRadius, float bottomRadius);
  bool SetColor(D3DCOLOR colour);
  bool SetAlpha(int alpha);
  bool SetColorGradient(easing_t ease, const D3DXCOLOR& top, const D3DXCOLOR& bottom);
  bool SetAlphaGradient(int top, int bottom, easing_t ease);
  bool Draw();
  // The grid has one more line of vertices than cells each way: 8 columns by 4 rows give 9 * 5 =
  // 45.
  UINT VertexCount() const { return (columns + 1) * (rows + 1); }
  // Each cell is two triangles of three indices: 8 columns by 4 rows give 192.
  UINT IndexCount() const { return columns * rows * 6; }

  CModelMesh* mesh = nullptr;
  unsigned columns = 0, rows = 0;
  D3DCOLOR colour = 0xFFFFFFFFu;

 private:
  // Runs `fn(row, vertex)` over every vertex under a lock.
  template <class Fn>
  bool ForEachVertex(Fn fn);
};

// The defaults are neutral: at the origin, unscaled, unrotated and opaque white.
struct SEffectModelParam {
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 scale{1, 1, 1};
  float angle = 0;
  D3DCOLOR top = 0xFFFFFFFFu, bottom = 0xFFFFFFFFu;
  D3DXVECTOR4 window{0, 0, 1, 1};
};

class CEffectModel : public CEffect {
 public:
  using FinishFn = bool (*)(CEffectModel*);
  CEffectModel(const SEffectModelParam& start, int layer, double life);
  ~CEffectModel() override;
  bool Update(double step) override;
  bool Draw() override;
  D3DXMATRIX* GetWorldMatrix(D3DXMATRIX* out) const;
  void SetTexture(D3DTexture* texture);

  SEffectModelParam start;
  double life;
  // Held by value, so the mesh is destroyed together with the effect.
  C3DModel model;
  D3DTexture* texture = nullptr;
  D3DXVECTOR3 current{0, 0, 0};
  D3DXVECTOR3 scale{1, 1, 1};
  D3DXVECTOR3 axis{0, 1, 0};
  float angle = 0;
  D3DCOLOR top, bottom;
  D3DXVECTOR4 window;
  easing_t colourEase, alphaEase;
  std::uint8_t faceCamera = 0, axisMode = 0, cull = 0, depthTest = 1, clip = 0;
  float clipPlane[4] = {0, 0, 0, 0};
  int addressMode = D3DTADDRESS_WRAP;
  FinishFn onFinish = nullptr;
  std::uint32_t user = 0;
  BillboardChannel<D3DXVECTOR3> positionChannel, scaleChannel;
  BillboardChannel<float> angleChannel;
  BillboardChannel<D3DXVECTOR4> windowChannel, topChannel, bottomChannel;
  BillboardChannel<float> alphaChannel;
};

// Breaks the model into triangles flying from its centre on the layer's batcher.
bool ShatterMesh(const char* texture, int layer, const D3DXMATRIX* positionMatrix, const D3DXMATRIX* textureMatrix,
                 double life, C3DModel* model, float speed);
