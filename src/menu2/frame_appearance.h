// Window frames: the abstract frame around a content rectangle (whose top-left corner is
// the drawing context's origin) and the standard nine-slice frame drawn from the frame
// part images "frame0" (background, tiled at the frame's scale), "frame1" (side edges),
// "frame2" (top and bottom edges) and "frame3" (corners, one per quadrant) with the edge
// sizes and background insets of the frame definition "mainFrame".
#pragma once

#include <cstdint>

#include "menu2/appearance.h"

namespace menu2 {

class CFrameAppearance : public CAppearance {
 public:
  // The scale starts at the view scale of the window.
  CFrameAppearance(float width, float height);
  virtual void SetScale(float scale);
  virtual void SetAlpha(float alpha);
  // (0, 0, width, height) placed by the context.
  virtual SRectF GetContentRect(const SDrawContext& context) const;
  // The rectangle the frame's background covers.
  virtual SRectF GetOuterRect(const SDrawContext& context) const = 0;
  virtual void SetSize(float width, float height);

  float Width() const { return width_; }
  float Height() const { return height_; }
  float Scale() const { return scale_; }
  float Alpha() const { return alpha_; }

 protected:
  float width_, height_;
  float scale_;
  float alpha_ = 1;
};

constexpr std::int32_t kFrameNotSet = INT32_MIN;

class CStandardFrameAppearance : public CFrameAppearance {
 public:
  CStandardFrameAppearance(float width, float height);

  // Overrides of the definition's values (kFrameNotSet: take the definition's).
  void SetEdgeSize(std::int32_t width, std::int32_t height);
  void SetInsets(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

  SRectF GetOuterRect(const SDrawContext& context) const override;

  // How far the background reaches beyond the content rectangle on each side.
  struct Extension {
    float left, top, right, bottom;
  };
  Extension OuterExtension() const;
  // Quads built for part 0..3 (background, side edges, top and bottom edges, corners).
  UINT QuadCount(int part) const { return parts_[part].quads; }
  const SPosition* Positions(int part) const { return parts_[part].positions; }

 protected:
  void Build() override;
  void Draw(const SDrawContext& context) override;

 private:
  struct Part {
    UINT quads = 0;
    TexturePtr texture;
    SPosition positions[16]{};
    STexturedVertex vertices[16]{};
  };
  // The edge size of step 1: override, else the definition's non-zero value, else not set.
  std::int32_t EdgeWidthSetting() const;
  std::int32_t EdgeHeightSetting() const;
  void AddQuad(Part& part, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
  void DrawPart(const SDrawContext& context, Part& part);

  std::int32_t edgeWidth_ = kFrameNotSet, edgeHeight_ = kFrameNotSet;
  std::int32_t insets_[4] = {kFrameNotSet, kFrameNotSet, kFrameNotSet, kFrameNotSet};
  Part parts_[4];
};

}  // namespace menu2
