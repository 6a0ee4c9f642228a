/*
 * Splits drawing into a cached step and a per-frame step. Render calls Build only when a setter
 * has marked the appearance dirty, then calls Draw each time. For an image, Build computes
 * untransformed corners and texture coordinates, and Draw has the context place those corners and
 * supply the current alpha. Moving or fading through the context therefore needs no rebuild.
 */
#include "menu2/appearance.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "core/log.h"
#include "core/result_names.h"
#include "menu2/render_scopes.h"
#include "menu2/serial_ids.h"

namespace menu2 {

CAppearance::CAppearance() : serial_(AcquireSerialId()) {}
CAppearance::~CAppearance() { ReleaseSerialId(); }

void CAppearance::Render(const SDrawContext& context) {
  if (dirty_) {
    // Cleared before Build, so a change marked during Build survives and causes another rebuild on
    // the next Render.
    dirty_ = false;
    Build();
  }
  Draw(context);
}

// Builds the table once, on first use. Each quad is two triangles sharing the diagonal from corner
// 0 to corner 2; the second quad's indices are 4, 5, 6, 6, 7, 4.
const WORD* QuadIndices() {
  static const auto indices = [] {
    std::array<WORD, 24> a{};
    for (WORD q = 0; q < 4; ++q) {
      const WORD base = static_cast<WORD>(q * 4);
      const WORD quad[6] = {0, 1, 2, 2, 3, 0};
      for (int i = 0; i < 6; ++i) a[q * 6 + i] = static_cast<WORD>(base + quad[i]);
    }
    return a;
  }();
  return indices.data();
}

// The index table limits quads to 4. The caller fills in the texture coordinates beforehand and
// provides 4 positions and 4 vertices per quad; the colours in vertices are overwritten.
void DrawTexturedQuads(const SDrawContext& context, D3DTexture* texture, const SPosition* positions,
                       STexturedVertex* vertices, UINT quads) {
  IDirect3DDevice9* device = ScopeDevice();
  if (!device || quads == 0 || context.alpha <= 0 || !texture || !texture->texture) return;
  device->SetTexture(0, texture->texture);
  device->SetFVF(kTexturedFvf);
  context.TransformPoints(positions, vertices, sizeof(STexturedVertex), quads * 4);
  const D3DCOLOR colour = context.AlphaColour();
  for (UINT i = 0; i < quads * 4; ++i) vertices[i].colour = colour;
  HRESULT hr = device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, QuadIndices(),
                                              D3DFMT_INDEX16, vertices, sizeof(STexturedVertex));
  if (FAILED(hr)) LogPrint("%s: %s", "DrawIndexedPrimitiveUP", ResultName(hr));
}

CImageAppearance::CImageAppearance(float x, float y) : x_(x), y_(y) {}

// An unusable texture resets everything, including a rectangle set earlier, so SetSourceRect has
// to follow the SetImage that brings a usable picture.
void CImageAppearance::SetImage(const TexturePtr& texture) {
  if (texture && texture->texture && texture->sourceWidth && texture->sourceHeight && texture->textureWidth &&
      texture->textureHeight) {
    texture_ = texture;
    // Texture coordinates per pixel of the picture, whatever size it was loaded at.
    const float w = static_cast<float>(texture->sourceWidth), h = static_cast<float>(texture->sourceHeight);
    // A picture 200 pixels wide, loaded as 100 texels in a texture of 128, gives 100 / 128 / 200 =
    // 0.00390625 per pixel, so its right edge at 200 maps to 0.78125.
    uScale_ = std::max((static_cast<float>(texture->imageWidth) / static_cast<float>(texture->textureWidth)) / w,
                       FLT_MIN);
    vScale_ = std::max(
        (static_cast<float>(texture->imageHeight) / static_cast<float>(texture->textureHeight)) / h, FLT_MIN);
    // While no explicit rectangle is set, the source follows the size of each new picture.
    if (whole_) source_ = {0, 0, w, h};
  } else {
    texture_.reset();
    source_ = {0, 0, 0, 0};
    uScale_ = vScale_ = 1;
    whole_ = true;
  }
  MarkDirty();
}

void CImageAppearance::SetSourceRect(float left, float top, float right, float bottom) {
  whole_ = false;
  const SRectF r{left, top, right, bottom};
  if (r.left != source_.left || r.top != source_.top || r.right != source_.right || r.bottom != source_.bottom) {
    source_ = r;
    MarkDirty();
  }
}

void CImageAppearance::SetPosition(float x, float y) {
  Store(x_, x);
  Store(y_, y);
}

void CImageAppearance::Build() {
  // Old vertices may remain here; Draw makes the same test and does not use them.
  if (!HasImage()) return;
  const int rx = RoundHalfUp(x_), ry = RoundHalfUp(y_);
  // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift lines texels up
  // with pixels: a position of 10 starts at 9.5. Without it, filtering would blur the picture.
  const float x0 = static_cast<float>(rx) - 0.5f, y0 = static_cast<float>(ry) - 0.5f;
  const float x1 = PixelCentre((source_.right - source_.left) + static_cast<float>(rx));
  const float y1 = PixelCentre((source_.bottom - source_.top) + static_cast<float>(ry));
  positions_[0] = {x0, y0, 0};
  positions_[1] = {x1, y0, 0};
  positions_[2] = {x1, y1, 0};
  positions_[3] = {x0, y1, 0};
  const float u0 = uScale_ * source_.left, v0 = vScale_ * source_.top;
  const float u1 = uScale_ * source_.right, v1 = vScale_ * source_.bottom;
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  // Only the texture coordinates matter beyond this point; Draw has the context place the corners
  // and replaces the white.
  for (int i = 0; i < 4; ++i) vertices_[i] = {0, 0, 0, 1, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
}

void CImageAppearance::Draw(const SDrawContext& context) {
  IDirect3DDevice9* device = ScopeDevice();
  if (!device || !HasImage() || context.alpha <= 0) return;
  device->SetFVF(kTexturedFvf);
  device->SetTexture(0, texture_->texture);
  context.TransformPoints(positions_, vertices_, sizeof(STexturedVertex), 4);
  const D3DCOLOR colour = context.AlphaColour();
  for (auto& v : vertices_) v.colour = colour;
  // The corners run round the quad, so the fan yields triangles 0, 1, 2 and 0, 2, 3.
  HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices_, sizeof(STexturedVertex));
  if (FAILED(hr)) LogPrint("%s: %s", "DrawPrimitiveUP", ResultName(hr));
}

}  // namespace menu2
