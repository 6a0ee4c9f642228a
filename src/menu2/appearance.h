// Appearances: drawable pieces of a widget's look (frames, images, buttons, scroll bars,
// cursors) kept apart from the widget's logic. Each builds its screen-space vertices only
// when something changed (the dirty flag) and places them by the drawing context when drawn,
// inside the 2D drawing scope of render_scopes.h.
#pragma once

#include "menu2/draw_context.h"
#include "menu2/menu_textures.h"

namespace menu2 {

class CAppearance {
 public:
  CAppearance();
  virtual ~CAppearance();
  CAppearance(const CAppearance&) = delete;
  CAppearance& operator=(const CAppearance&) = delete;

  // Rebuilds when dirty, then draws.
  void Render(const SDrawContext& context);
  int SerialId() const { return serial_; }
  bool Dirty() const { return dirty_; }

 protected:
  virtual void Build() = 0;
  virtual void Draw(const SDrawContext& context) = 0;
  // Setters mark the appearance dirty only when the stored value changes.
  template <class T>
  void Store(T& field, const T& value) {
    if (field != value) {
      field = value;
      dirty_ = true;
    }
  }
  void MarkDirty() { dirty_ = true; }

 private:
  int serial_;
  bool dirty_ = true;
};

// Indices 0, 1, 2, 2, 3, 0 for each quad (+4 per further quad), for up to 4 quads.
const WORD* QuadIndices();

// Sets the texture of stage 0, the textured format, places the 4 x quads positions by the
// context with its alpha on white and draws them as an indexed triangle list.
void DrawTexturedQuads(const SDrawContext& context, D3DTexture* texture, const SPosition* positions,
                       STexturedVertex* vertices, UINT quads);

// One textured quad showing a rectangle of a texture at 1:1 size.
class CImageAppearance : public CAppearance {
 public:
  explicit CImageAppearance(float x = 0, float y = 0);
  // A texture without a device texture empties the image.
  void SetImage(const TexturePtr& texture);
  // In image pixels; clears the whole-image flag.
  void SetSourceRect(float left, float top, float right, float bottom);
  void SetPosition(float x, float y);
  const SRectF& SourceRect() const { return source_; }
  float X() const { return x_; }
  float Y() const { return y_; }
  bool HasImage() const { return texture_ && texture_->texture; }

 protected:
  void Build() override;
  void Draw(const SDrawContext& context) override;

 private:
  TexturePtr texture_;
  bool whole_ = true;
  SRectF source_{0, 0, 0, 0};
  float uScale_ = 1, vScale_ = 1;
  float x_, y_;
  SPosition positions_[4]{};
  STexturedVertex vertices_[4]{};
};

}  // namespace menu2
