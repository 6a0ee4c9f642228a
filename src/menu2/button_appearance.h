// Arrow buttons: three images of one arrow picture, one per state (0 normal, 1 and 2 the
// same arrow shifted), taken from the frame part images "frame4" (up and down arrows in its
// lower quarters) and "frame5" (left and right arrows in its halves).
#pragma once

#include "menu2/appearance.h"

namespace menu2 {

class CButtonAppearance : public CAppearance {
 public:
  virtual SRectF GetRect(const SDrawContext& context) const = 0;
  virtual bool HitTest(POINT point, const SDrawContext& context) const = 0;
};

class CStandardButtonAppearance : public CButtonAppearance {
 public:
  CStandardButtonAppearance();
  // 0 up, 1 left, 2 down, 3 right; an index above 3 or a missing picture changes nothing.
  void SetArrow(int index);
  void SetState(int state);
  int State() const { return state_; }
  const CImageAppearance& Image(int state) const { return images_[state]; }

  // State 0's image: (x, y, x + source width, y + source height) placed by the context.
  SRectF GetRect(const SDrawContext& context) const override;
  bool HitTest(POINT point, const SDrawContext& context) const override;

 protected:
  void Build() override {}
  void Draw(const SDrawContext& context) override;

 private:
  int state_ = 0;
  CImageAppearance images_[3];
};

}  // namespace menu2
