// Ribbons built in screen space each frame so that they face the camera with a constant
// apparent width: jagged bolts regenerated at an interval (fading, or seen through a
// travelling window), trails of up to 129 ageing points, and the thunder ball that spawns
// fading bolts and flickering sparks round a point.
#pragma once

#include <vector>

#include "framework/effect/effect.h"
#include "platform/gpu/d3dx_math.h"

class CBillboard;
class D3DTexture;

constexpr int kBoltPoints = 33;
constexpr int kBeamPoints = 129;

class CEffectThunder : public CEffect {
 public:
  CEffectThunder(const D3DXVECTOR3& start, const D3DXVECTOR3& middle, const D3DXVECTOR3& end, float width,
                 float jitter, float interval);
  ~CEffectThunder() override;
  bool Generate();
  bool Update(double step) override;
  bool Draw() override;

  int cachedSegments = -1;
  D3DXVECTOR3 basePoints[kBoltPoints];
  D3DXVECTOR3 boltPoints[kBoltPoints];
  D3DTexture* texture = nullptr;
  D3DXVECTOR3 start, middle, end;
  float width = 0;
  float jitter = 0;
  int segments = 0;
  float interval = 0;
  D3DCOLOR colour = 0xFFFFA0FFu;
  float uLeft = 0, vStart = 0, uRight = 0.25f, vEnd = 0.25f;
  int first = 0, last = 0;
  int taperedTips = 0;
  D3DCOLOR tipColour = 0xFF603EFAu;
  int depthTest = 1;
  // The glow pass: under the bolt, a ribbon kGlowWidth times as wide in the body colour at
  // kGlowAlpha of its alpha, so that the bolt shines into the air round it. Off until a
  // maker switches it on.
  int glowPass = 0;
  static constexpr float kGlowWidth = 3.0f;
  static constexpr float kGlowAlpha = 0.35f;
  // Strips drawn by the last Draw, glow included (tests).
  int lastStrips = 0;
};

class CLightningVolt : public CEffectThunder {
 public:
  using CEffectThunder::CEffectThunder;
  bool Update(double step) override;
  double life = 0;
};

class CLightningRun : public CEffectThunder {
 public:
  using CEffectThunder::CEffectThunder;
  bool Update(double step) override;
  double life = 0;
  float tail = 0;
};

// A bolt from ground + (0, height, 0) down to the ground; null when it cannot be made.
CLightningVolt* CreateLightningVolt(double life, const D3DXVECTOR3& ground, float height, float width);

class CEffectBeam : public CEffect {
 public:
  CEffectBeam(D3DCOLOR colour, bool fade, double pointLife, float width, float scroll);
  ~CEffectBeam() override;
  void AddPoint(const D3DXVECTOR3& p);
  void MoveHead(const D3DXVECTOR3& p);
  bool Update(double step) override;
  bool Draw() override;
  // Takes ownership of a quad drawn with the trail.
  void Attach(CBillboard* primitive) { primitives.push_back(primitive); }
  int Count() const { return newest + 1; }

  bool expired = true;
  int newest = -1;
  double age[kBeamPoints] = {};
  double birth[kBeamPoints] = {};
  D3DXVECTOR3 points[kBeamPoints];
  float coordinate[kBeamPoints] = {};
  D3DCOLOR colour;
  std::vector<CBillboard*> primitives;
  D3DTexture* texture = nullptr;
  float v0 = 0, v1 = 1;
  float width;
  double pointLife;
  float scroll;
  bool fade;
  bool depthTest = true;
  int lastStrips = 0;

 private:
  float Coordinate(int index, const D3DXVECTOR3& p) const;
};

class CThunderBall : public CEffect {
 public:
  CThunderBall(const D3DXVECTOR3& position, bool blue, double duration, float radius, float widthFactor);
  bool Update(double step) override;

  double duration;
  float radius;
  float widthFactor;
  float scale;
  int bolts = 0;
  int sparks = 1;
  bool blue;
};
