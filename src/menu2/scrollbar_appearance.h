// Scroll bars: a thumb of two caps and a stretched body from the upper half of the frame
// part image "frame4", laid along a bar of a given length (vertical, or turned a quarter
// for a horizontal bar), with hit rectangles for the thumb, the whole bar and the parts
// before and after the thumb.
#pragma once

#include "menu2/appearance.h"

namespace menu2 {

class CScrollBarAppearance : public CAppearance {
 public:
  CScrollBarAppearance(float length, int orientation);
  virtual float Slot3() const { return 1.0f; }
  virtual SRectF GetThumbRect(const SDrawContext& context) = 0;
  virtual SRectF GetBarRect(const SDrawContext& context) = 0;
  virtual SRectF GetRectBefore(const SDrawContext& context) = 0;
  virtual SRectF GetRectAfter(const SDrawContext& context) = 0;
  bool HitThumb(POINT point, const SDrawContext& context) { return Inside(GetThumbRect(context), point); }
  bool HitBar(POINT point, const SDrawContext& context) { return Inside(GetBarRect(context), point); }
  bool HitBefore(POINT point, const SDrawContext& context) { return Inside(GetRectBefore(context), point); }
  bool HitAfter(POINT point, const SDrawContext& context) { return Inside(GetRectAfter(context), point); }

  // The grid menu's fixed range 0..1000 (the position is clamped into it).
  void SetRange1000();
  void SetPosition(int position);
  void SetPage(float page);
  void SetLength(float length) { Store(length_, length); }
  float Length() const { return length_; }
  int Position() const { return position_; }
  float Page() const { return page_; }

 protected:
  static bool Inside(const SRectF& r, POINT p);
  int orientation_;  // 1 horizontal, anything else vertical
  float length_;
  int minimum_ = 0, maximum_ = 100;
  float page_ = 0;
  int position_ = 0;
  bool orientationDirty_ = true;
};

class CStandardScrollBarAppearance : public CScrollBarAppearance {
 public:
  CStandardScrollBarAppearance(float length, int orientation, float x, float y, float marginLeft, float marginTop,
                               float marginRight, float marginBottom);

  SRectF GetThumbRect(const SDrawContext& context) override;
  SRectF GetBarRect(const SDrawContext& context) override;
  SRectF GetRectBefore(const SDrawContext& context) override;
  SRectF GetRectAfter(const SDrawContext& context) override;

  // The thumb's offset along the bar.
  float ThumbOffset() const;
  // How wide the bar is across: half the width of its picture.
  float Thickness() const {
    float tw, th;
    ImageSize(&tw, &th);
    return tw / 2;
  }
  UINT QuadCount() const { return quads_; }
  const SPosition* Positions() const { return positions_; }
  const STexturedVertex* Vertices() const { return vertices_; }

 protected:
  void Build() override;
  void Draw(const SDrawContext& context) override;

 private:
  void ImageSize(float* tw, float* th) const;
  const D3DXMATRIX& Orientation();
  SRectF Placed(float x0, float y0, float x1, float y1, const SDrawContext& context);

  float x_, y_;
  float margins_[4];
  TexturePtr texture_;
  D3DXMATRIX orientationMatrix_;
  UINT quads_ = 0;
  SPosition positions_[12]{};
  STexturedVertex vertices_[12]{};
};

}  // namespace menu2
