// What sprite data needs of the texture layer and the sound device: loading and releasing
// the pictures of a sprite file, creating, playing and releasing its sound effects. The
// engine's implementation calls the device and the sound device; tests install their own
// so that sprite files load and play without either.
#pragma once

#include "platform/win_types.h"

class D3DTexture;
class DSSound;

class SpriteResources {
 public:
  virtual ~SpriteResources() = default;
  // A shared texture of the picture at `path` without a mip chain; null on failure (the
  // texture layer logs why).
  virtual D3DTexture* LoadTexture(const char* path) = 0;
  virtual void ReleaseTexture(D3DTexture* texture) = 0;
  // The sound effect of a "(name)" item, or null.
  virtual DSSound* CreateSound(const char* name) = 0;
  virtual void ReleaseSound(DSSound* sound) = 0;
  // Plays the sound once from its position at `volume` (hundredths of a decibel).
  virtual void PlaySound(DSSound* sound, LONG volume) = 0;
};

// The implementation in use: the engine's unless a test installed another (null restores it).
SpriteResources& GetSpriteResources();
void SetSpriteResources(SpriteResources* resources);
