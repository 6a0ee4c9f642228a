// A step's watch on its sprite: the sprite's destructor marks every watch of the steps
// running on it, so a step whose callback deleted the sprite stops without touching it.
#pragma once

#include "graphics/sprite/sprite.h"

class SpriteDeathWatch {
 public:
  explicit SpriteDeathWatch(ISprite* sprite) : outer(sprite->watch_), sprite_(sprite) { sprite->watch_ = this; }
  ~SpriteDeathWatch() {
    if (!deleted) sprite_->watch_ = outer;
  }
  SpriteDeathWatch(const SpriteDeathWatch&) = delete;
  SpriteDeathWatch& operator=(const SpriteDeathWatch&) = delete;

  bool deleted = false;
  SpriteDeathWatch* outer;

 private:
  ISprite* sprite_;
};
