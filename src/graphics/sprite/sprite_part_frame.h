// How one part of a sprite sits around the sprite's anchor in 3D drawing and shadows: its
// anchors (where the sprite's origin lies in the part, as fractions of its size from the
// part's centre), its roll, its texture coordinates and its size in world units, with the
// sprite's mirroring applied.
#pragma once

#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"

struct SpritePartFrame {
  float a0 = 0, a2 = 0;  // horizontal and vertical anchors
  float roll = 0;
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  float width = 0, height = 0;    // world units, with the sprite's scale x and y
  bool transformed = false;       // rotated or scaled part
};

// False for a part without area.
inline bool FrameSpritePart(const ISprite& s, const SpritePart& part, const D3DTexture* texture,
                            SpritePartFrame* f) {
  const float w = static_cast<float>(part.source.right - part.source.left);
  const float h = static_cast<float>(part.source.bottom - part.source.top);
  if (w == 0 || h == 0) return false;
  const float tw = texture && texture->textureWidth ? static_cast<float>(texture->textureWidth) : w;
  const float th = texture && texture->textureHeight ? static_cast<float>(texture->textureHeight) : h;
  f->a0 = -part.offsetX / w - 0.5f;
  f->a2 = -part.offsetY / h - 0.5f;
  f->roll = s.angle - part.rotation[2];
  f->u0 = part.source.left / tw;
  f->u1 = part.source.right / tw;
  f->v0 = part.source.top / th;
  f->v1 = part.source.bottom / th;
  if (s.flags & kSpriteMirrorX) {
    f->a0 = -f->a0;
    std::swap(f->u0, f->u1);
    f->roll = -f->roll;
  }
  if (s.flags & kSpriteMirrorY) {
    f->a2 = -f->a2;
    std::swap(f->v0, f->v1);
    f->roll = -f->roll;
  }
  f->width = w / s.pixelsPerUnit * s.scale[0];
  f->height = h / s.pixelsPerUnit * s.scale[1];
  f->transformed = f->roll != 0 || part.rotation[0] != 0 || part.rotation[1] != 0 || part.scale[0] != 1 ||
                   part.scale[1] != 1;
  return true;
}
