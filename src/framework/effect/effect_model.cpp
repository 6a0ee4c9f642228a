/*
 * Builds grid meshes (spheres and open cylinders), animates them as textured effects and breaks a
 * mesh into flying triangles. CreateGrid makes the buffers and indices; shapes and colours are
 * then written through ForEachVertex. CEffectModel::Update turns the effect's time into current
 * position, scale, angle, texture window and colours, and Draw builds its matrices from those
 * values. ShatterMesh reads a finished mesh and leaves it unchanged. Without a mesh the vertex
 * calls and C3DModel::Draw return false.
 */
#include "framework/effect/effect_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/result_names.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_view.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_texture.h"

// The old buffer is released after the new one is filled, so a failed creation or lock leaves
// buffer and count as they were. Growing from 10 to 25 elements copies 10 and leaves the other 15
// for the caller to write; shrinking keeps the first newCount.
template <class T>
bool CBuffer<T>::Resize(UINT newCount) {
  if (newCount == count) return true;
  if (newCount == 0) {
    if (buffer) buffer->Release();
    buffer = nullptr;
    count = 0;
    return true;
  }
  T* fresh = Create(newCount);
  if (!fresh) return false;
  if (buffer && count) {
    void* from = nullptr;
    void* to = nullptr;
    const UINT bytes = std::min(count, newCount) * elementSize;
    if (FAILED(buffer->Lock(0, 0, &from, D3DLOCK_NOSYSLOCK))) {
      fresh->Release();
      return false;
    }
    if (FAILED(fresh->Lock(0, 0, &to, D3DLOCK_NOSYSLOCK))) {
      buffer->Unlock();
      fresh->Release();
      return false;
    }
    std::memcpy(to, from, bytes);
    fresh->Unlock();
    buffer->Unlock();
  }
  if (buffer) buffer->Release();
  buffer = fresh;
  count = newCount;
  return true;
}

// Resize is defined in this source file, so the two kinds must be instantiated here for other
// files to link to it.
template class CBuffer<IDirect3DVertexBuffer9>;
template class CBuffer<IDirect3DIndexBuffer9>;

IDirect3DVertexBuffer9* CBasicVertexBuffer::Create(UINT n) {
  IDirect3DDevice9* device = velmora::graphic::device();
  IDirect3DVertexBuffer9* out = nullptr;
  if (!device || FAILED(device->CreateVertexBuffer(n * elementSize, 0, format, D3DPOOL_MANAGED, &out))) return nullptr;
  return out;
}

IDirect3DIndexBuffer9* CBasicIndexBuffer::Create(UINT n) {
  IDirect3DDevice9* device = velmora::graphic::device();
  IDirect3DIndexBuffer9* out = nullptr;
  if (!device || FAILED(device->CreateIndexBuffer(n * elementSize, 0, format, D3DPOOL_MANAGED, &out))) return nullptr;
  return out;
}

// ---- C3DModel ----

bool C3DModel::CreateGrid(unsigned c, unsigned r) {
  // The old mesh goes first: after a failure the model has none. The vertices are left unwritten,
  // so the caller must fill them.
  delete mesh;
  mesh = nullptr;
  columns = c;
  rows = r;
  auto* m = new CModelMesh;
  if (!m->vertices.Resize((c + 1) * (r + 1)) || !m->indices.Resize(c * r * 6)) {
    delete m;
    return false;
  }
  void* data = nullptr;
  if (c * r > 0) {
    if (FAILED(m->indices.buffer->Lock(0, 0, &data, 0))) {
      delete m;
      return false;
    }
    auto* idx = static_cast<std::uint16_t*>(data);
    for (unsigned row = 0; row < r; ++row)
      for (unsigned col = 0; col < c; ++col) {
        // With 4 columns, row 1 and column 2 give a = 7 and b = 12, hence triangles 7, 8, 12 and
        // 8, 13, 12. The indices are 16 bits wide, so (c + 1) * (r + 1) must not exceed 65536.
        const auto a = static_cast<std::uint16_t>(row * (c + 1) + col);
        const auto b = static_cast<std::uint16_t>((row + 1) * (c + 1) + col);
        const std::uint16_t tri[6] = {a, static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(a + 1),
                                      static_cast<std::uint16_t>(b + 1), b};
        std::memcpy(idx, tri, sizeof tri);
        idx += 6;
      }
    m->indices.buffer->Unlock();
  }
  mesh = m;
  return true;
}

// Holds the vertex buffer locked while fn visits the vertices, row 0 first. The position formula
// must agree with the indices of CreateGrid.
template <class Fn>
bool C3DModel::ForEachVertex(Fn fn) {
  if (!mesh || !mesh->vertices.buffer) return false;
  void* data = nullptr;
  if (FAILED(mesh->vertices.buffer->Lock(0, 0, &data, 0))) return false;
  auto* v = static_cast<GridVertex*>(data);
  for (unsigned row = 0; row <= rows; ++row)
    for (unsigned col = 0; col <= columns; ++col) fn(row, col, v[row * (columns + 1) + col]);
  mesh->vertices.buffer->Unlock();
  return true;
}

bool C3DModel::CreateSphere(unsigned c, unsigned r, float startAngle, float endAngle) {
  if (c == 0 || r == 0 || !CreateGrid(c, r)) return false;
  const float pi = D3DX_PI;
  return ForEachVertex([&](unsigned row, unsigned col, GridVertex& v) {
    const float d = static_cast<float>(row) / static_cast<float>(r);
    // Angles 0 to pi give a full sphere: row 0 lies at y = 1, the middle row at y = 0 with ring
    // -1, the last at y = -1. The radius is 1; the effect's scale sets the size.
    const float phi = startAngle + pi / 2 + (endAngle - startAngle) * d;
    const float ring = std::cos(phi), y = std::sin(phi);
    const float f = static_cast<float>(col) / static_cast<float>(c);
    // The last column stands where the first does, but with f = 1 instead of 0, so the texture
    // closes around the seam without running backwards.
    const float theta = 2 * pi * f - pi / 2;
    v = {std::cos(theta) * ring, y, std::sin(theta) * ring, colour, f, d};
  });
}

// One row of cells without caps, from y = 1 at the top ring to y = 0 at the bottom; a radius of 0
// at one end makes a cone.
bool C3DModel::CreateCylinder(unsigned c, float topRadius, float bottomRadius) {
  if (c == 0 || !CreateGrid(c, 1)) return false;
  const float pi = D3DX_PI;
  return ForEachVertex([&](unsigned row, unsigned col, GridVertex& v) {
    const float radius = row == 0 ? topRadius : bottomRadius;
    const float f = static_cast<float>(col) / static_cast<float>(c);
    const float theta = 2 * pi * f - pi / 2;
    v = {std::cos(theta) * radius, row == 0 ? 1.0f : 0.0f, std::sin(theta) * radius, colour, f,
         static_cast<float>(row)};
  });
}

bool C3DModel::SetColor(D3DCOLOR c) {
  colour = c;
  return ForEachVertex([&](unsigned, unsigned, GridVertex& v) { v.colour = c; });
}

bool C3DModel::SetAlpha(int alpha) {
  const auto a = static_cast<D3DCOLOR>(std::clamp(alpha, 0, 255)) << 24;
  colour = (colour & 0x00FFFFFFu) | a;
  return ForEachVertex([&](unsigned, unsigned, GridVertex& v) { v.colour = (v.colour & 0x00FFFFFFu) | a; });
}

bool C3DModel::SetColorGradient(easing_t ease, const D3DXCOLOR& top, const D3DXCOLOR& bottom) {
  // Clamps because an easing curve may leave 0 to 1, and rounds to nearest: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<D3DCOLOR>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return ForEachVertex([&](unsigned row, unsigned, GridVertex& v) {
    const double t = rows ? static_cast<double>(row) / rows : 0.0;
    const float e = ease ? ease(t) : static_cast<float>(t);
    v.colour = byte(top.a + e * (bottom.a - top.a)) << 24 | byte(top.r + e * (bottom.r - top.r)) << 16 |
               byte(top.g + e * (bottom.g - top.g)) << 8 | byte(top.b + e * (bottom.b - top.b));
  });
}

bool C3DModel::SetAlphaGradient(int top, int bottom, easing_t ease) {
  return ForEachVertex([&](unsigned row, unsigned, GridVertex& v) {
    const double t = rows ? static_cast<double>(row) / rows : 0.0;
    const float e = ease ? ease(t) : static_cast<float>(t);
    // Truncates toward zero: from 255 to 0 at e = 0.5 the step is -127, leaving 128.
    const int a = std::clamp(top + static_cast<int>(e * static_cast<float>(bottom - top)), 0, 255);
    v.colour = (v.colour & 0x00FFFFFFu) | static_cast<D3DCOLOR>(a) << 24;
  });
}

bool C3DModel::Draw() {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device || !mesh || !mesh->vertices.buffer || !mesh->indices.buffer) return false;
  CRenderStateGuard lighting(D3DRS_LIGHTING, FALSE);  // the grid has no normals
  if (FAILED(device->SetIndices(mesh->indices.buffer))) return false;
  // The stride and vertex format must match GridVertex: 12 bytes of position, 4 of colour and 8 of
  // texture coordinates.
  if (FAILED(device->SetStreamSource(0, mesh->vertices.buffer, 0, 24))) return false;
  if (FAILED(device->SetFVF(0x142))) return false;
  return SUCCEEDED(device->DrawIndexedPrimitive(mesh->primitive, 0, 0, VertexCount(), 0, IndexCount() / 3));
}

// ---- CEffectModel ----

CEffectModel::CEffectModel(const SEffectModelParam& s, int layer_, double life_)
    : CEffect(layer_, 0.0, 5),
      start(s),
      life(life_),
      current(s.position),
      scale(s.scale),
      angle(s.angle),
      top(s.top),
      bottom(s.bottom),
      window(s.window),
      colourEase(velmora::easing::find_curve("t_lerp")),
      alphaEase(velmora::easing::find_curve("t_lerp")) {
  model.colour = s.top;
  position = s.position;
}

CEffectModel::~CEffectModel() { ReleaseHeldTexture(texture); }

void CEffectModel::SetTexture(D3DTexture* t) {
  // Counts the new texture before letting the old one go; setting the same texture again could
  // otherwise drop its last count first.
  if (t) ++t->refCount;
  ReleaseHeldTexture(texture);
  texture = t;
}

namespace {
// Gives red, green, blue, alpha as x, y, z, w, the order in which Update packs them again;
// 0x80FF0000 becomes 1, 0, 0 and about 0.5.
D3DXVECTOR4 Split(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}
}  // namespace

bool CEffectModel::Update(double) {
  // At the end of life onFinish decides: true keeps the effect going, and it is asked again at
  // each update while time is not below life. The channels no longer run, so the last values stay
  // unless onFinish changes them.
  if (life <= time) return onFinish ? onFinish(this) : false;
  positionChannel.Run(&current, &start.position, time, life);
  position = current;
  const D3DXVECTOR3 startScale = start.scale;
  scaleChannel.Run(&scale, &startScale, time, life);
  angleChannel.Run(&angle, &start.angle, time, life);
  windowChannel.Run(&window, &start.window, time, life);
  if (!topChannel.Empty() || !bottomChannel.Empty()) {
    const D3DXVECTOR4 t0 = Split(start.top), b0 = Split(start.bottom);
    D3DXVECTOR4 t = t0, b = b0;
    topChannel.Run(&t, &t0, time, life);
    bottomChannel.Run(&b, &b0, time, life);
    const D3DCOLOR nt = ToD3DColor(t.x, t.y, t.z, t.w), nb = ToD3DColor(b.x, b.y, b.z, b.w);
    // The vertices are rewritten just when a packed colour changes, which spares a buffer lock on
    // the other frames.
    if (nt != top || nb != bottom) {
      top = nt;
      bottom = nb;
      if (nt == nb) model.SetColor(nt);
      else model.SetColorGradient(colourEase, D3DXCOLOR(nt), D3DXCOLOR(nb));
    }
  }
  // Runs after the colours, because these overwrite the vertices' alpha. The factor applies to the
  // start alpha, so it does not build up: 255 at 0.5 gives 127, whatever the frame before showed.
  if (!alphaChannel.Empty()) {
    const float one = 1.0f;
    float factor = one;
    alphaChannel.Run(&factor, &one, time, life);
    const int ta = static_cast<int>((start.top >> 24) * factor), ba = static_cast<int>((start.bottom >> 24) * factor);
    if (ta != static_cast<int>(top >> 24) || ba != static_cast<int>(bottom >> 24)) {
      if (ta == ba) model.SetAlpha(ta);
      else model.SetAlphaGradient(ta, ba, alphaEase);
    }
    top = (top & 0x00FFFFFFu) | static_cast<D3DCOLOR>(std::clamp(ta, 0, 255)) << 24;
    bottom = (bottom & 0x00FFFFFFu) | static_cast<D3DCOLOR>(std::clamp(ba, 0, 255)) << 24;
  }
  return true;
}

D3DXMATRIX* CEffectModel::GetWorldMatrix(D3DXMATRIX* out) const {
  D3DXQUATERNION q, turn;
  // With axisMode the model spins about its own y axis, and that axis is then turned onto `axis`;
  // otherwise it rotates about `axis` directly. The first quaternion of the multiplication is
  // applied first, so the order matters.
  if (axisMode) {
    D3DXQUATERNION spin;
    const D3DXVECTOR3 y(0, 1, 0);
    D3DXQuaternionRotationAxis(&spin, &y, angle);
    const D3DXMATRIX m = TurnYOnto(axis);
    D3DXQuaternionRotationMatrix(&turn, &m);
    D3DXQuaternionMultiply(&q, &spin, &turn);
  } else {
    D3DXQuaternionRotationAxis(&q, &axis, angle);
  }
  if (faceCamera) {
    const D3DXVECTOR3 away = -g_effectView.direction;
    const D3DXMATRIX m = TurnYOnto(away);
    D3DXQuaternionRotationMatrix(&turn, &m);
    D3DXQuaternionMultiply(&q, &q, &turn);
  }
  return D3DXMatrixTransformation(out, nullptr, nullptr, &scale, nullptr, &q, &current);
}

bool CEffectModel::Draw() {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device) return true;
  D3DXMATRIX world;
  GetWorldMatrix(&world);
  velmora::graphic::write_transform(D3DTS_WORLD, world);
  D3DXMATRIX savedTexture;
  const bool haveTexture = SUCCEEDED(device->GetTransform(D3DTS_TEXTURE0, &savedTexture));
  D3DXMATRIX tex;
  D3DXMatrixIdentity(&tex);
  // Maps texture coordinates into the window: 0.25 to 0.5 in x gives u * 0.25 + 0.25. For
  // two-component coordinates the offset belongs in the third row.
  tex._11 = window.z - window.x;
  tex._22 = window.w - window.y;
  tex._31 = window.x;
  tex._32 = window.y;
  CTextureStageStateGuard flags(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTransform(D3DTS_TEXTURE0, &tex);
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  {
    CRenderStateGuard cullMode(D3DRS_CULLMODE, cull ? D3DCULL_CCW : D3DCULL_NONE);
    CRenderStateGuard z(D3DRS_ZENABLE, depthTest ? D3DZB_TRUE : D3DZB_FALSE);
    CSamplerStateGuard u(D3DSAMP_ADDRESSU, static_cast<DWORD>(addressMode));
    CSamplerStateGuard v(D3DSAMP_ADDRESSV, static_cast<DWORD>(addressMode));
    float savedPlane[4] = {0, 0, 0, 0};
    const bool havePlane = clip && SUCCEEDED(device->GetClipPlane(0, savedPlane));
    if (clip) device->SetClipPlane(0, clipPlane);
    {
      // Enables plane 0 alone or, without clip, no plane at all, so planes set by others do not
      // cut the model. The guard ends before the saved plane is put back.
      CRenderStateGuard planes(D3DRS_CLIPPLANEENABLE, clip ? 1u : 0u);
      model.Draw();
    }
    if (havePlane) device->SetClipPlane(0, savedPlane);
  }
  if (haveTexture) device->SetTransform(D3DTS_TEXTURE0, &savedTexture);
  return true;
}

// ---- ShatterMesh ----

bool ShatterMesh(const char* textureName, int layer, const D3DXMATRIX* positionMatrix,
                 const D3DXMATRIX* textureMatrix, double life, C3DModel* model, float speed) {
  if (!model || !model->mesh || !model->mesh->vertices.buffer || !model->mesh->indices.buffer) return false;
  void* vdata = nullptr;
  void* idata = nullptr;
  if (FAILED(model->mesh->vertices.buffer->Lock(0, 0, &vdata, 0))) return false;
  if (FAILED(model->mesh->indices.buffer->Lock(0, 0, &idata, 0))) {
    model->mesh->vertices.buffer->Unlock();
    return false;
  }
  const UINT vertexCount = model->VertexCount(), indexCount = model->IndexCount();
  std::vector<GridVertex> v(static_cast<const GridVertex*>(vdata), static_cast<const GridVertex*>(vdata) + vertexCount);
  const auto* idx = static_cast<const std::uint16_t*>(idata);
  D3DXVECTOR3 centre(0, 0, 0);
  for (GridVertex& g : v) {
    D3DXVECTOR3 p(g.x, g.y, g.z);
    if (positionMatrix) D3DXVec3TransformCoord(&p, &p, positionMatrix);
    g.x = p.x, g.y = p.y, g.z = p.z;
    if (textureMatrix) {
      D3DXVECTOR2 t(g.u, g.v);
      // This call takes the offset from the fourth matrix row, unlike the third row used in
      // CEffectModel::Draw.
      D3DXVec2TransformCoord(&t, &t, textureMatrix);
      g.u = t.x, g.v = t.y;
    }
    centre += p;
  }
  if (!v.empty()) centre = centre * (1.0f / static_cast<float>(v.size()));
  D3DTexture* texture = nullptr;
  if (textureName && *textureName) LoadEffectTexture(&texture, textureName);
  const easing_t sqrtCurve = velmora::easing::find_curve("t_sqrt");
  const easing_t lerpCurve = velmora::easing::find_curve("t_lerp");
  for (UINT i = 0; i + 2 < indexCount; i += 3) {
    const GridVertex* c[3] = {&v[idx[i]], &v[idx[i + 1]], &v[idx[i + 2]]};
    D3DXVECTOR3 mid(0, 0, 0);
    D3DXVECTOR2 uvMid(0, 0);
    for (const GridVertex* g : c) {
      mid += D3DXVECTOR3(g->x, g->y, g->z);
      uvMid += D3DXVECTOR2(g->u, g->v);
    }
    // Corners are kept relative to the midpoint, so a piece turns about its own centre: x values
    // 0, 3 and 0 give mid 1 and offsets -1, 2, -1.
    mid = mid * (1.0f / 3);
    uvMid = uvMid * (1.0f / 3);
    D3DXVECTOR3 corners[3];
    D3DXVECTOR2 uv[3];
    D3DCOLOR colours[3];
    for (int k = 0; k < 3; ++k) {
      corners[k] = D3DXVECTOR3(c[k]->x, c[k]->y, c[k]->z) - mid;
      uv[k] = D3DXVECTOR2(c[k]->u, c[k]->v) - uvMid;
      colours[k] = c[k]->colour;
    }
    const float u1 = RandomUnitF();
    SBillboardParam p(0, mid, D3DXVECTOR2(1, 1), 0xFFFFFFFFu, D3DXVECTOR4(uvMid.x, uvMid.y, uvMid.x, uvMid.y));
    // Lives spread from 0.7 to 1.3 times life, so the pieces do not vanish together.
    auto* t = new CTriangle((0.7 + 0.6 * u1) * life, p, layer, corners, uv, colours);
    t->SetTexture(texture);
    D3DXVECTOR3 dir = mid - centre;
    // A piece whose midpoint is the centre has no direction; it keeps the zero vector and stays in
    // place.
    if (D3DXVec3Length(&dir) > 0) D3DXVec3Normalize(&dir, &dir);
    const float u2 = RandomUnitF();
    t->positionChannel.tween = TweenVec3Rate;
    t->positionChannel.ease = sqrtCurve;
    t->positionChannel.p1 = dir * ((0.7f + 0.6f * u2) * speed);
    const float u3 = RandomUnitF();
    t->angleChannel.tween = TweenFloatRate;
    t->angleChannel.ease = lerpCurve;
    t->angleChannel.p1 = 2 * D3DX_PI * u3 - D3DX_PI;
    t->alphaChannel.tween = TweenFloatEnvelope;
    t->alphaChannel.ease = lerpCurve;
    t->alphaChannel.p1 = 0.0f;
    t->alphaChannel.p2 = 0.7f;
    CBillboard::AddToVertexMgr(t);
  }
  ReleaseHeldTexture(texture);
  model->mesh->indices.buffer->Unlock();
  model->mesh->vertices.buffer->Unlock();
  return true;
}
