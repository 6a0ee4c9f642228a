/*
 * Builds and draws a window frame that stretches around a content rectangle. The setters store
 * size, scale and overrides, Build turns them into quads for the four parts, and Draw submits the
 * background first and the borders over it. An edge size comes from the override, else the frame
 * definition, else half of a picture. Build and GetOuterRect both rely on OuterExtension, so the
 * reported rectangle and the drawn background follow the same rule.
 */
#include "menu2/frame_appearance.h"

#include <cmath>

#include "core/view.h"
#include "menu2/frame_definition.h"
#include "menu2/render_scopes.h"

namespace menu2 {
namespace {

// One picture holds both opposite borders, one in each half, so a border is half the picture. An
// odd size loses its last pixel, and a missing picture counts as 0.
int HalfWidth(const TexturePtr& t) { return t ? static_cast<int>(t->sourceWidth) / 2 : 0; }
int HalfHeight(const TexturePtr& t) { return t ? static_cast<int>(t->sourceHeight) / 2 : 0; }

}  // namespace

// The view scale is read once here; a frame that outlives a change of view needs SetScale.
CFrameAppearance::CFrameAppearance(float width, float height)
    : width_(width), height_(height), scale_(static_cast<float>(CurrentView().scale)) {}

void CFrameAppearance::SetScale(float scale) { Store(scale_, scale); }
void CFrameAppearance::SetAlpha(float alpha) { Store(alpha_, alpha); }

void CFrameAppearance::SetSize(float width, float height) {
  Store(width_, width);
  Store(height_, height);
}

SRectF CFrameAppearance::GetContentRect(const SDrawContext& context) const {
  return context.TransformRect({0, 0, width_, height_});
}

CStandardFrameAppearance::CStandardFrameAppearance(float width, float height) : CFrameAppearance(width, height) {
  for (int i = 0; i < 4; ++i) parts_[i].texture = GetFramePart(i);
}

void CStandardFrameAppearance::SetEdgeSize(std::int32_t width, std::int32_t height) {
  Store(edgeWidth_, width);
  Store(edgeHeight_, height);
}

void CStandardFrameAppearance::SetInsets(std::int32_t left, std::int32_t top, std::int32_t right,
                                         std::int32_t bottom) {
  Store(insets_[0], left);
  Store(insets_[1], top);
  Store(insets_[2], right);
  Store(insets_[3], bottom);
}

// A zero in the definition means not set, while an override of 0 is kept as a real size of zero.
std::int32_t CStandardFrameAppearance::EdgeWidthSetting() const {
  if (edgeWidth_ != kFrameNotSet) return edgeWidth_;
  const std::int32_t d = FrameDefinition().edgeWidth;
  return d != 0 ? d : kFrameNotSet;
}

std::int32_t CStandardFrameAppearance::EdgeHeightSetting() const {
  if (edgeHeight_ != kFrameNotSet) return edgeHeight_;
  const std::int32_t d = FrameDefinition().edgeHeight;
  return d != 0 ? d : kFrameNotSet;
}

CStandardFrameAppearance::Extension CStandardFrameAppearance::OuterExtension() const {
  std::int32_t cw = EdgeWidthSetting(), ch = EdgeHeightSetting();
  // The corner picture decides first, and the edge picture of that axis stands in when there is
  // none.
  if (cw == kFrameNotSet) cw = parts_[3].texture ? HalfWidth(parts_[3].texture) : HalfWidth(parts_[1].texture);
  if (ch == kFrameNotSet) ch = parts_[3].texture ? HalfHeight(parts_[3].texture) : HalfHeight(parts_[2].texture);
  const SFrameDefinition& d = FrameDefinition();
  const std::int32_t given[4] = {d.insetLeft, d.insetTop, d.insetRight, d.insetBottom};
  float inset[4];
  for (int i = 0; i < 4; ++i)
    inset[i] = static_cast<float>(insets_[i] != kFrameNotSet ? insets_[i] : given[i]);
  const float s = scale_;
  // Insets are measured inward from the outer border, in unscaled pixels. With an edge of 16, an
  // inset of 4 and scale 2, the background reaches 24 pixels beyond the content on the right and
  // 23 on the left, where one pixel is taken off.
  return {(static_cast<float>(cw) - inset[0]) * s - 1, (static_cast<float>(ch) - inset[1]) * s - 1,
          (static_cast<float>(cw) - inset[2]) * s, (static_cast<float>(ch) - inset[3]) * s};
}

SRectF CStandardFrameAppearance::GetOuterRect(const SDrawContext& context) const {
  const Extension e = OuterExtension();
  return context.TransformRect({-e.left, -e.top, width_ + e.right, height_ + e.bottom});
}

// Appends one quad, corners clockwise from the top left. A part has room for four quads, which the
// corners use up, so Build must reset the counts before it adds any. The placed coordinates stay
// zero here; the unplaced ones go into positions.
void CStandardFrameAppearance::AddQuad(Part& part, float x0, float y0, float x1, float y1, float u0, float v0,
                                       float u1, float v1) {
  SPosition* p = part.positions + part.quads * 4;
  STexturedVertex* v = part.vertices + part.quads * 4;
  p[0] = {x0, y0, 0};
  p[1] = {x1, y0, 0};
  p[2] = {x1, y1, 0};
  p[3] = {x0, y1, 0};
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, 1, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  ++part.quads;
}

void CStandardFrameAppearance::Build() {
  // Start a and size: from round(a) - 0.5 to round(round(a) + size) - 0.5.
  auto from = [](float a) { return static_cast<float>(RoundHalfUp(a)) - 0.5f; };
  // Rounding the start before adding the size keeps the pixel width independent of the start's
  // fraction. Start 2.3 and size 5.4 run from 1.5 to 6.5, five pixels; rounding the plain sum 7.7
  // would give six.
  auto to = [](float a, float size) { return PixelCentre(static_cast<float>(RoundHalfUp(a)) + size); };
  const float W = std::round(width_), H = std::round(height_);
  const float s = scale_;
  const Extension e = OuterExtension();
  for (Part& p : parts_) p.quads = 0;

  if (Part& p = parts_[0]; p.texture && p.texture->texture) {
    const float w = W + e.left + e.right, h = H + e.top + e.bottom;
    const float tw = static_cast<float>(p.texture->textureWidth), th = static_cast<float>(p.texture->textureHeight);
    // Texture coordinates above 1 tile the picture: a width of 300 with a 64-pixel texture at
    // scale 2 gives 2.34 repeats. This needs the wrap addressing that Draw sets.
    if (w > 0 && h > 0) AddQuad(p, from(-e.left), from(-e.top), to(-e.left, w), to(-e.top, h), 0, 0, w / (tw * s), h / (th * s));
  }
  const std::int32_t cwSetting = EdgeWidthSetting(), chSetting = EdgeHeightSetting();
  if (Part& p = parts_[1]; p.texture && p.texture->texture && H > 0) {
    const float tw = static_cast<float>(p.texture->textureWidth), th = static_cast<float>(p.texture->textureHeight);
    const float c = cwSetting != kFrameNotSet ? static_cast<float>(cwSetting) : static_cast<float>(HalfWidth(p.texture));
    // E is the thickness on screen and U the share of the texture it shows: 16 pixels of a
    // 64-pixel texture at scale 2 give 32 and 0.25. The right edge takes the last U of the
    // picture. Along its length the picture repeats unscaled.
    const float E = c * s, U = c / tw;
    // The edge starts at 0.5, not -0.5, because the cast in RoundHalfUp cuts toward zero: a corner
    // starting at -16 is rounded to -15 and, 16 long, ends at 0.5. Starting earlier would overlap
    // it by a pixel.
    const float y0 = static_cast<float>(RoundHalfUp(0)) + 0.5f, y1 = PixelCentre(H);
    AddQuad(p, from(-E), y0, to(-E, E), y1, 0, 0, U, H / th);
    AddQuad(p, from(W), y0, to(W, E), y1, 1 - U, 0, 1, H / th);
  }
  // The same as the side edges with the axes exchanged: V cuts the thickness and the picture
  // repeats along the width.
  if (Part& p = parts_[2]; p.texture && p.texture->texture && W > 0) {
    const float tw = static_cast<float>(p.texture->textureWidth), th = static_cast<float>(p.texture->textureHeight);
    const float c = chSetting != kFrameNotSet ? static_cast<float>(chSetting) : static_cast<float>(HalfHeight(p.texture));
    const float E = c * s, V = c / th;
    const float x0 = static_cast<float>(RoundHalfUp(0)) + 0.5f, x1 = PixelCentre(W);
    AddQuad(p, x0, from(-E), x1, to(-E, E), 0, 0, W / tw, V);
    AddQuad(p, x0, from(H), x1, to(H, E), 0, 1 - V, W / tw, 1);
  }
  if (Part& p = parts_[3]; p.texture && p.texture->texture) {
    const float tw = static_cast<float>(p.texture->textureWidth), th = static_cast<float>(p.texture->textureHeight);
    const float bw = cwSetting != kFrameNotSet ? static_cast<float>(cwSetting) : static_cast<float>(HalfWidth(p.texture));
    const float bh = chSetting != kFrameNotSet ? static_cast<float>(chSetting) : static_cast<float>(HalfHeight(p.texture));
    // Each corner shows its own quadrant of the picture, so U and V measure in from the nearest
    // texture border and nothing repeats.
    const float dw = bw * s, dh = bh * s, U = bw / tw, V = bh / th;
    AddQuad(p, from(-dw), from(-dh), to(-dw, dw), to(-dh, dh), 0, 0, U, V);
    AddQuad(p, from(W), from(-dh), to(W, dw), to(-dh, dh), 1 - U, 0, 1, V);
    AddQuad(p, from(-dw), from(H), to(-dw, dw), to(H, dh), 0, 1 - V, U, 1);
    AddQuad(p, from(W), from(H), to(W, dw), to(H, dh), 1 - U, 1 - V, 1, 1);
  }
}

void CStandardFrameAppearance::DrawPart(const SDrawContext& context, Part& part) {
  DrawTexturedQuads(context, part.texture.get(), part.positions, part.vertices, part.quads);
}

void CStandardFrameAppearance::Draw(const SDrawContext& context) {
  IDirect3DDevice9* device = ScopeDevice();
  if (!device) return;
  CSamplerStateGuard addressU(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  CSamplerStateGuard addressV(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetFVF(kTexturedFvf);
  // Fading works on a copy, so the caller's context keeps its alpha.
  SDrawContext faded = context;
  if (alpha_ != 1) faded.alpha = context.alpha * alpha_;
  DrawPart(faded, parts_[0]);
  // Set after the background, which is drawn with the filter already in force. Borders shown at
  // exactly 1:1 use point sampling to stay sharp; another scale is smoothed. Frame scale 2 in a
  // context of scale 0.5 counts as 1:1.
  CFilterScope filter(scale_ * context.scale != 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  DrawPart(faded, parts_[1]);
  DrawPart(faded, parts_[2]);
  DrawPart(faded, parts_[3]);
}

}  // namespace menu2
