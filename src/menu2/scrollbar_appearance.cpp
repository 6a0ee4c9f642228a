/*
 * Turns a range, a position and a page share into up to three textured quads and four hit
 * rectangles. Build lays the thumb out along a vertical bar, turns the points when the orientation
 * is 1 and leaves them in fixed arrays, which Draw hands on unchanged. The hit rectangles are
 * worked out afresh on each call from the same ThumbOffset and Orientation, then put through the
 * drawing context, so a pointer is tested against the current position. Their margins count in
 * halves of the picture's size.
 */
#include "menu2/scrollbar_appearance.h"

#include <algorithm>
#include <cmath>

namespace menu2 {

CScrollBarAppearance::CScrollBarAppearance(float length, int orientation)
    : orientation_(orientation), length_(length) {}

// Left and top edges count, right and bottom ones do not, so a point on the edge shared by the
// thumb and the part before it hits the thumb only.
bool CScrollBarAppearance::Inside(const SRectF& r, POINT p) {
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

// The bounds are stored first because the clamp reads them. The position is not rescaled: 40 of
// 100 becomes 40 of 1000.
void CScrollBarAppearance::SetRange1000() {
  Store(minimum_, 0);
  Store(maximum_, 1000);
  Store(position_, std::clamp(position_, minimum_, maximum_));
}

void CScrollBarAppearance::SetPosition(int position) { Store(position_, std::clamp(position, minimum_, maximum_)); }

// The page is the thumb's share of the bar: 0.25 on a length of 200 makes a body of 50.
void CScrollBarAppearance::SetPage(float page) { Store(page_, std::clamp(page, 0.0f, 1.0f)); }

CStandardScrollBarAppearance::CStandardScrollBarAppearance(float length, int orientation, float x, float y,
                                                           float marginLeft, float marginTop, float marginRight,
                                                           float marginBottom)
    : CScrollBarAppearance(length, orientation),
      x_(x),
      y_(y),
      margins_{marginLeft, marginTop, marginRight, marginBottom},
      texture_(GetFramePart(4)) {}

void CStandardScrollBarAppearance::ImageSize(float* tw, float* th) const {
  if (texture_ && texture_->texture) {
    *tw = static_cast<float>(texture_->sourceWidth);
    *th = static_cast<float>(texture_->sourceHeight);
  } else {
    *tw = *th = 16;
  }
}

// The thumb travels only the length it does not fill: length 200, page 0.25, range 0..1000 and
// position 500 give 500 * 150 / 1000 = 75. An empty range would divide by zero, hence the early 0.
float CStandardScrollBarAppearance::ThumbOffset() const {
  if (maximum_ == minimum_) return 0;
  return static_cast<float>(position_ - minimum_) * (length_ - page_ * length_) /
         static_cast<float>(maximum_ - minimum_);
}

const D3DXMATRIX& CStandardScrollBarAppearance::Orientation() {
  if (orientationDirty_) {
    orientationDirty_ = false;
    if (orientation_ == 1) {
      // This turn sends (x, y) to (y, -x), so a bar running down runs to the right. It is about
      // the origin, so the bar's own position is turned with it.
      D3DXMatrixRotationZ(&orientationMatrix_, -D3DX_PI / 2);
    } else {
      D3DXMatrixIdentity(&orientationMatrix_);
    }
  }
  return orientationMatrix_;
}

void CStandardScrollBarAppearance::Build() {
  // Cleared before the picture is checked, so that without one Draw finds nothing to draw.
  quads_ = 0;
  if (!texture_ || !texture_->texture) return;
  float tw, th;
  ImageSize(&tw, &th);
  const float t = ThumbOffset();
  // Half the picture's width is drawn, shifted left by a quarter: 32 wide gives 16 pixels, from 8
  // left of x_ to 8 right.
  const float ox = x_ - std::trunc(tw / 4), oy = y_;
  const float width = tw / 2;
  // A quad at `offset` along the bar of `height`, texture rectangle as origin and size.
  auto add = [&](float offset, float height, float u, float v, float du, float dv) {
    const float x0 = PixelCentre(ox), x1 = PixelCentre(ox + width);
    const float y0 = PixelCentre(oy + offset), y1 = PixelCentre(oy + offset + height);
    SPosition* p = positions_ + quads_ * 4;
    STexturedVertex* vx = vertices_ + quads_ * 4;
    p[0] = {x0, y0, 0};
    p[1] = {x1, y0, 0};
    p[2] = {x1, y1, 0};
    p[3] = {x0, y1, 0};
    const float uv[4][2] = {{u, v}, {u + du, v}, {u + du, v + dv}, {u, v + dv}};
    for (int i = 0; i < 4; ++i) vx[i] = {0, 0, 0, 1, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    ++quads_;
  };
  float o = 0;
  if (page_ * length_ > 0) {
    o = std::trunc(page_ * length_ + 0.5f);
    // The body samples from row 1 and stays inside the upper half: at height 32 at most 13 + 1
    // rows, ending at row 15. A longer body stretches them.
    if (o > 0)
      add(t, o, 0.5f, 1 / th, 0.5f, std::min(o / th, std::trunc(th / 2 - 2.5f) / th) + 1 / th);
    else
      o = 0;
  }
  // The caps lie outside the body, a quarter picture each, so at offset 0 the first one starts
  // before the bar does.
  add(t - th / 4, th / 4, 0, 0, 0.5f, 0.25f);
  add(t + o, th / 4, 0, 0.25f, 0.5f, 0.25f);
  const D3DXMATRIX& m = Orientation();
  for (UINT i = 0; i < quads_ * 4; ++i) {
    D3DXVECTOR3 a(positions_[i].x, positions_[i].y, 0), r;
    D3DXVec3TransformCoord(&r, &a, &m);
    positions_[i] = {r.x, r.y, 0};
  }
}

void CStandardScrollBarAppearance::Draw(const SDrawContext& context) {
  if (quads_ == 0 || context.alpha <= 0 || !texture_ || !texture_->texture) return;
  DrawTexturedQuads(context, texture_.get(), positions_, vertices_, quads_);
}

SRectF CStandardScrollBarAppearance::Placed(float x0, float y0, float x1, float y1, const SDrawContext& context) {
  const D3DXMATRIX& m = Orientation();
  // The bar's own frame starts at its position, as the quads it draws do: the thumb is hit
  // where it is seen.
  D3DXVECTOR3 a(x_ + x0, y_ + y0, 0), b(x_ + x1, y_ + y1, 0), ra, rb;
  D3DXVec3TransformCoord(&ra, &a, &m);
  D3DXVec3TransformCoord(&rb, &b, &m);
  SRectF r = context.TransformRect({ra.x, ra.y, rb.x, rb.y});
  // The quarter turn negates one axis and swaps the edges; unsorted, Inside would reject every
  // point.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

SRectF CStandardScrollBarAppearance::GetThumbRect(const SDrawContext& context) {
  float tw, th;
  ImageSize(&tw, &th);
  const float a = tw / 2, b = th / 2, t = ThumbOffset();
  return Placed(-margins_[0] * a, t - margins_[1] * b, margins_[2] * a, t + page_ * length_ + margins_[3] * b,
                context);
}

SRectF CStandardScrollBarAppearance::GetBarRect(const SDrawContext& context) {
  float tw, th;
  ImageSize(&tw, &th);
  const float a = tw / 2, b = th / 2;
  return Placed(-margins_[0] * a, -margins_[1] * b, margins_[2] * a, length_ + margins_[3] * b, context);
}

SRectF CStandardScrollBarAppearance::GetRectBefore(const SDrawContext& context) {
  float tw, th;
  ImageSize(&tw, &th);
  const float a = tw / 2, b = th / 2, t = ThumbOffset();
  // Ends exactly where the thumb's rectangle begins; with the thumb at the start it is empty and
  // nothing hits it.
  return Placed(-margins_[0] * a, -margins_[1] * b, margins_[2] * a, t - margins_[1] * b, context);
}

SRectF CStandardScrollBarAppearance::GetRectAfter(const SDrawContext& context) {
  float tw, th;
  ImageSize(&tw, &th);
  const float a = tw / 2, b = th / 2, t = ThumbOffset();
  return Placed(-margins_[0] * a, t + page_ * length_ + margins_[3] * b, margins_[2] * a,
                length_ + margins_[3] * b, context);
}

}  // namespace menu2
