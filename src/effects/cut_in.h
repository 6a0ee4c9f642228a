// The cut-in: a full-screen flourish in which a character picture sweeps across the screen in
// front of two bands of scrolling speed lines and a coloured glow, leaves a trail of fading
// afterimages, flashes white and leaves. It runs in update group 2 (it and its pieces are
// made while the group flag is set) and is handed back to its caller.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/effect/billboard.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_view.h"

class D3DTexture;

namespace efEffect {

class CCutIn : public CEffect {
 public:
  static constexpr int kTrailLength = 10;
  static constexpr int kSegments = 4;  // slide in, drift, exit, hold

  // Picture number 1 to 6 ("visual\vcut%02d%c" of number - 1 and side 'a' or 'b'; other
  // numbers load their own file with the last row of settings); side 1 is side b.
  CCutIn(int number, int side, float visibility, bool mirrored);
  ~CCutIn() override;
  bool Update(double step) override;
  bool Draw() override;

  // The whole timeline in seconds.
  double Duration() const;
  bool HasPicture() const { return picture != nullptr; }

  float screenScale = 1;
  float pictureScaleX = 1.2f, pictureScaleY = 1.2f;
  float offsetX = 0, offsetY = 0;
  float tint[4] = {1, 1, 1, 1};
  float visibility = 1;
  std::uint8_t mirrored = 0;
  CEffectResources resources;  // holds the picture
  D3DTexture* picture = nullptr;  // the picture for drawing: one reference of its own
  std::unique_ptr<CBillboard> bands[2];
  double trailPeriod = 1.0 / 15;
  int trailLength = kTrailLength;
  std::array<D3DXVECTOR3, kTrailLength> trailPositions{};
  std::array<D3DXVECTOR2, kTrailLength> trailScales{};
  D3DXVECTOR3 current{0, 0, 0};
  D3DXVECTOR2 bandOffset{0, 0};
  float flash = 0, fade = 0;
  // Segment i runs from key i to key i + 1; a segment without a curve holds and then ends.
  double durations[kSegments] = {};
  easing_t eases[kSegments] = {};
  D3DXVECTOR3 keyPositions[kSegments + 1] = {};
  D3DXVECTOR3 keyBandOffsets[kSegments + 1] = {};
  float keyFlash[kSegments + 1] = {};
  float keyFade[kSegments + 1] = {};

 private:
  void DrawPicture(const D3DXVECTOR2& centre, int entry) const;
};

// Effect 2508: a cut-in of picture `param1`, side `param2`, mirrored when `direction` < 0;
// handed back to the caller.
CEffect* CreateCutIn(const EffectRequest& request);

}  // namespace efEffect
