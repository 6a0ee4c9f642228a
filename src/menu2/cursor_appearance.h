// The cursor: an untextured rectangle drawn additively in the colour of its state, its alpha
// pulsing with |cos(2 t)| since the last restart unless it is steady. The standard cursor
// counts its time as one of the toolkit's per-frame objects.
#pragma once

#include "menu2/advancables.h"
#include "menu2/appearance.h"

namespace menu2 {

class CCursorAppearance : public CAppearance {
 public:
  virtual void Restart() {}
};

class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
 public:
  CStandardCursorAppearance(float width, float height);
  ~CStandardCursorAppearance() override;

  void Restart() override;
  void Advance(double dt) override { time_ += dt; }

  void SetSize(float width, float height);
  void SetSteady(bool steady) { steady_ = steady; }
  void SetState(int state);
  void SetColour(int state, D3DCOLOR colour);
  double Time() const { return time_; }
  const D3DCOLOR* VertexColours() const { return colours_; }

 protected:
  void Build() override;
  void Draw(const SDrawContext& context) override;

 private:
  float width_, height_;
  bool steady_ = false;
  int state_ = 0;
  // Added over the cell under the white caption, so dark blue keeps the caption readable at
  // the pulse's peak (the text-list menus' cursor bar is the same blue): full strength on
  // the focused menu of the top group, fainter and steady on the others.
  D3DCOLOR stateColours_[4] = {0xFF0000A0u, 0x800000A0u, 0x400000A0u, 0x400000A0u};
  double time_ = 0;
  SPosition positions_[4]{};
  D3DCOLOR colours_[4] = {};
  SPlainVertex vertices_[4]{};
};

}  // namespace menu2
