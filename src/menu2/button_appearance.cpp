/*
 * Shows one arrow picture through three images, one per button state, that differ only in
 * position. SetArrow prepares all three, SetState selects one and Draw renders it. The rectangle
 * and hit test use the first image whatever the state.
 */
#include "menu2/button_appearance.h"

namespace menu2 {

CStandardButtonAppearance::CStandardButtonAppearance() = default;

// An index outside 0 to 3 or a missing picture leaves the current arrow in place.
void CStandardButtonAppearance::SetArrow(int index) {
  if (index < 0 || index > 3) return;
  TexturePtr picture = GetFramePart(index == 0 || index == 2 ? 4 : 5);
  if (!picture || !picture->texture) return;
  const float tw = static_cast<float>(picture->sourceWidth), th = static_cast<float>(picture->sourceHeight);
  float left, top;
  if (index == 0 || index == 2) {
    left = index == 0 ? tw / 2 + 1 : 1;
    top = th / 2 + 1;
  } else {
    left = index == 1 ? 1 : tw / 2 + 1;
    top = 1;
  }
  // Stays one pixel inside the chosen half: at a width of 32 the columns run from 1 to 15 or from
  // 17 to 31.
  const float right = left + tw / 2 - 2, bottom = th - 1;
  const float w = right - left, h = bottom - top;
  // Each image is centred on the origin, then shifted by its state: a width of 14 starts at -7, -6
  // or -8.
  const float shift[3][2] = {{0, 0}, {1, 2}, {-1, -2}};
  for (int i = 0; i < 3; ++i) {
    images_[i].SetImage(picture);
    images_[i].SetSourceRect(left, top, right, bottom);
    images_[i].SetPosition(-w / 2 + shift[i][0], -h / 2 + shift[i][1]);
  }
}

// Other values are ignored, which keeps state_ a valid index into images_.
void CStandardButtonAppearance::SetState(int state) {
  if (state >= 0 && state <= 2) Store(state_, state);
}

void CStandardButtonAppearance::Draw(const SDrawContext& context) { images_[state_].Render(context); }

SRectF CStandardButtonAppearance::GetRect(const SDrawContext& context) const {
  // Measuring the unshifted image keeps the clickable area still when the state changes.
  const CImageAppearance& image = images_[0];
  const SRectF& s = image.SourceRect();
  return context.TransformRect(
      {image.X(), image.Y(), image.X() + (s.right - s.left), image.Y() + (s.bottom - s.top)});
}

bool CStandardButtonAppearance::HitTest(POINT point, const SDrawContext& context) const {
  const SRectF r = GetRect(context);
  const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
  // Right and bottom edges are excluded, so buttons that share an edge are not both hit.
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

}  // namespace menu2
